// SPDX-License-Identifier: GPL-3.0-or-later
// archive.cpp: minizip over the linked archive bytes.
#include "assets/archive.h"

#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Serves the members of a zip held in memory by giving minizip file callbacks that move a small
// cursor over the bytes. archive_open passes the callback table to unzOpen2, which has ffres_open
// create the cursor; it lasts until archive_close. Lookups select the handle's current member, so
// each reader locates its member before querying or opening it. A member is then either copied
// into a new buffer or, when stored uncompressed, pointed to in place.
const char* const ARCHIVE_RESOURCE_TYPE = "ZIP";
const char* const ARCHIVE_RESOURCE_NAME = "DATA";

// minizip 1.1 on Linux reads 0 as case-sensitive; 2 asks for ASCII case folding.
static const int ARCHIVE_CASE_INSENSITIVE = 2;
// No member comes near this; a larger claim is a damaged archive, not data.
static const uLong ARCHIVE_MEMBER_LIMIT = 64ul << 20;

// minizip calls these by position, so the order must follow the fields of zlib_filefunc_def.
zlib_filefunc_def ffresFileFuncs = {ffres_open, ffres_read,  ffres_write,     ffres_tell,
                                    ffres_seek, ffres_close, ffres_testerror, nullptr};

// The filename is used as the resource name. A null return makes unzOpen2 fail, which archive_open
// turns into the fatal report.
voidpf ffres_open(voidpf, const char* filename, int)
{
    size_t size = 0;
    const unsigned char* data = platform_resource(ARCHIVE_RESOURCE_TYPE, filename, &size);
    if (!data)
        return nullptr;
    MemFile* file = static_cast<MemFile*>(std::malloc(sizeof(MemFile)));
    if (!file)
        return nullptr;
    file->data = data;
    file->length = uint32_t(size);
    file->position = 0;
    return file;
}

uLong ffres_read(voidpf, voidpf stream, void* buf, uLong size)
{
    MemFile* file = static_cast<MemFile*>(stream);
    // A seek may have put the position before the start: read nothing there.
    if (file->position < 0 || uint32_t(file->position) >= file->length)
        return 0;
    uLong left = file->length - uint32_t(file->position);
    // Reads are cut at the end: with length 100 and position 90, a request for 32 bytes copies 10,
    // and the next one returns 0.
    uLong n = size < left ? size : left;
    std::memcpy(buf, file->data + file->position, n);
    file->position += int32_t(n);
    return n;
}

uLong ffres_write(voidpf, voidpf, const void*, uLong)
{
    platform_message_box("Fatal: ffres: write", "write not supported");
    return 0;
}

long ffres_tell(voidpf, voidpf stream)
{
    return static_cast<MemFile*>(stream)->position;
}

long ffres_seek(voidpf, voidpf stream, uLong offset, int origin)
{
    MemFile* file = static_cast<MemFile*>(stream);
    // Unsigned arithmetic: a wild offset wraps instead of overflowing; reads clip.
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        file->position = int32_t(uint32_t(offset));
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        // A backward step arrives as a huge unsigned offset and wraps to the right place: position
        // 10 plus 0xFFFFFFFC gives 6.
        file->position = int32_t(uint32_t(file->position) + uint32_t(offset));
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        file->position = int32_t(file->length);
        break;
    default:
        break;
    }
    // Success even for a position out of range; minizip learns of it from the empty read that
    // follows.
    return 0;
}

int ffres_close(voidpf, voidpf stream)
{
    // Frees the cursor alone; the archive's bytes are not owned, so in-place pointers outlive the
    // handle.
    std::free(stream);
    return 0;
}

int ffres_testerror(voidpf, voidpf)
{
    return 0;
}

unzFile archive_open()
{
    unzFile archive = unzOpen2(ARCHIVE_RESOURCE_NAME, &ffresFileFuncs);
    if (!archive)
        archive_fatal("resource not found", nullptr);
    return archive;
}

char* archive_read_file(unzFile archive, const char* name, unsigned long* lengthOut)
{
    if (unzLocateFile(archive, name, ARCHIVE_CASE_INSENSITIVE) != UNZ_OK)
        return nullptr;
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;
    uLong size = info.uncompressed_size;
    // The limit also keeps size + 1 from wrapping and the cast to unsigned below exact.
    if (size > ARCHIVE_MEMBER_LIMIT)
        return nullptr;
    // Zeroed, so a member that fails to inflate still hands on defined bytes.
    char* buffer = static_cast<char*>(std::calloc(size + 1, 1));
    if (!buffer)
        return nullptr;
    if (lengthOut)
        *lengthOut = size;
    if (unzOpenCurrentFile(archive) == UNZ_OK) {
        unzReadCurrentFile(archive, buffer, unsigned(size));
        unzCloseCurrentFile(archive);
    }
    buffer[size] = 0;
    return buffer;
}

char* archive_read_required(unzFile archive, const char* name, unsigned long* lengthOut)
{
    char* bytes = archive_read_file(archive, name, lengthOut);
    if (!bytes)
        archive_fatal("file not found", name);
    return bytes;
}

const unsigned char* archive_member_in_place(unzFile archive, const char* name,
                                             unsigned long* lengthOut)
{
    size_t archiveSize = 0;
    const unsigned char* base =
        platform_resource(ARCHIVE_RESOURCE_TYPE, ARCHIVE_RESOURCE_NAME, &archiveSize);
    if (!base || unzLocateFile(archive, name, ARCHIVE_CASE_INSENSITIVE) != UNZ_OK)
        return nullptr;
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;
    // Method 0 means stored. Opening the member makes minizip get past the local header, which the
    // position query below depends on.
    if (info.compression_method != 0 || info.compressed_size != info.uncompressed_size ||
        unzOpenCurrentFile(archive) != UNZ_OK)
        return nullptr;
    // Where the member's bytes start, past its local header.
    ZPOS64_T offset = unzGetCurrentFileZStreamPos64(archive);
    unzCloseCurrentFile(archive);
    // The first test keeps the subtraction from wrapping. In an archive of 1000 bytes, a 200-byte
    // member at offset 900 is refused, since only 100 remain.
    if (offset > archiveSize || info.uncompressed_size > archiveSize - offset)
        return nullptr;
    *lengthOut = info.uncompressed_size;
    return base + offset;
}

void archive_close(unzFile archive)
{
    unzClose(archive);
}

void archive_fatal(const char* errorText, const char* fileName)
{
    char text[1024];
    int used =
        std::snprintf(text, sizeof text,
                      "Corrupted EXE file, re-download please!\n\nInternal error: %s", errorText);
    // snprintf returns the length it wanted, so a cut message gives used >= 1024; appending then
    // would start outside the buffer.
    if (fileName && used >= 0 && size_t(used) < sizeof text)
        std::snprintf(text + used, sizeof text - used, "\nFile: %s", fileName);
    platform_message_box("Fatal", text);
    std::exit(1);
}
