// SPDX-License-Identifier: GPL-3.0-or-later
// zippack.cpp: packs files into a ZIP with every member at the top level, deflated,
// except pictures and sounds, which are compressed already: those are stored, so
// the game reads them in place instead of inflating them.
// Usage: zippack OUT.zip FILE...   Names are sorted and dates fixed, so the same
// files always give the same archive.
#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static bool read_whole(const std::string& path, std::vector<char>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

static std::string base_name(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static bool ends_with(const std::string& s, const char* tail)
{
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

static bool add_member(zipFile zip, const std::string& path)
{
    std::vector<char> bytes;
    if (!read_whole(path, bytes)) {
        std::fprintf(stderr, "zippack: cannot read %s\n", path.c_str());
        return false;
    }
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    info.tmz_date.tm_year = 2026;
    info.tmz_date.tm_mday = 1;
    std::string name = base_name(path);
    bool stored = ends_with(name, ".png") || ends_with(name, ".ogg");
    if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            stored ? 0 : Z_DEFLATED, stored ? 0 : Z_BEST_COMPRESSION) != ZIP_OK)
        return false;
    int written = bytes.empty() ? ZIP_OK : zipWriteInFileInZip(zip, bytes.data(), bytes.size());
    return zipCloseFileInZip(zip) == ZIP_OK && written == ZIP_OK;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zippack OUT.zip FILE...\n");
        return 2;
    }
    std::vector<std::string> files(argv + 2, argv + argc);
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return base_name(a) < base_name(b);
    });
    zipFile zip = zipOpen(argv[1], APPEND_STATUS_CREATE);
    if (!zip) {
        std::fprintf(stderr, "zippack: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (const std::string& f : files)
        ok = add_member(zip, f) && ok;
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    return ok ? 0 : 1;
}
