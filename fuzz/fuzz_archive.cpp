// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_archive.cpp: opening a damaged archive and reading every member of it.
#include "assets/archive.h"
#include "platform.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform_resource_override(data, size);
    // archive_open would end the process on a bad archive; open it the same way.
    unzFile archive = unzOpen2(ARCHIVE_RESOURCE_NAME, &ffresFileFuncs);
    if (!archive)
        return 0;
    std::vector<std::vector<char>> names;
    for (int r = unzGoToFirstFile(archive); r == UNZ_OK && names.size() < 64;
         r = unzGoToNextFile(archive)) {
        char name[256] = {};
        unz_file_info info;
        if (unzGetCurrentFileInfo(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) ==
            UNZ_OK)
            names.emplace_back(name, name + sizeof name);
    }
    for (const std::vector<char>& name : names) {
        unsigned long length = 0;
        std::free(archive_read_file(archive, name.data(), &length));
    }
    archive_close(archive);
    return 0;
}
