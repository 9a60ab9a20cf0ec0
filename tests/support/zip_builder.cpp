// SPDX-License-Identifier: GPL-3.0-or-later
// zip_builder.cpp: minizip's writer over a temporary file, read back into memory.
#include "support/zip_builder.h"

#include "assets/archive.h"

#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Builds test archives by letting minizip write a temporary file, whose bytes are then loaded into
// memory and the file deleted. In zip_build one flag gathers the result of every step, so a failed
// member still leads through the closing calls and the deletion before an empty result is
// returned. zip_linked_members goes the other way and lists an opened archive's names and
// contents.
static std::vector<unsigned char> read_and_remove(const char* path)
{
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path, "rb");
    if (f) {
        unsigned char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    std::remove(path);
    return bytes;
}

std::vector<unsigned char> zip_build(const std::vector<ZipMember>& members, bool deflate)
{
    char path[] = "/tmp/zorvane-zip-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return {};
    // mkstemp has created the file, which holds the name; minizip opens it again by path, so this
    // descriptor is not needed.
    close(fd);
    zipFile zip = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zip) {
        std::remove(path);
        return {};
    }
    bool ok = true;
    for (const ZipMember& m : members) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof info);
        ok = ok && zipOpenNewFileInZip(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       deflate ? Z_DEFLATED : 0,
                                       deflate ? Z_DEFAULT_COMPRESSION : 0) == ZIP_OK;
        if (ok && !m.bytes.empty())
            ok = zipWriteInFileInZip(zip, m.bytes.data(), unsigned(m.bytes.size())) == ZIP_OK;
        // The close stands left of && so that it runs even after a failure; with ok first it would
        // be skipped.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    std::vector<unsigned char> bytes = read_and_remove(path);
    return ok ? bytes : std::vector<unsigned char>{};
}

std::vector<ZipMember> zip_linked_members()
{
    std::vector<ZipMember> members;
    unzFile archive = archive_open();
    for (int r = unzGoToFirstFile(archive); r == UNZ_OK; r = unzGoToNextFile(archive)) {
        char name[256];
        unz_file_info info;
        unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        members.push_back({name, ""});
    }
    // Contents are read by name only after the walk has ended, so the reads cannot move the
    // position unzGoToNextFile goes on from.
    for (ZipMember& m : members) {
        unsigned long length = 0;
        char* bytes = archive_read_file(archive, m.name.c_str(), &length);
        m.bytes.assign(bytes, length);
        std::free(bytes);
    }
    archive_close(archive);
    return members;
}
