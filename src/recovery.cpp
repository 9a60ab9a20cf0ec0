// SPDX-License-Identifier: GPL-3.0-or-later
// recovery.cpp: the editor's unsaved edits in a file of their own.
#include "recovery.h"

#include "core/stage.h"
#include "platform.h"

#include <cstdio>

// Keeps, finds and drops a course's unsaved text in a file named by the digest of its saved
// version. An empty path makes keeping and dropping do nothing and finding return false.
// recovery_find waits for work running off the frame before it reads, and takes an empty file as
// no edits.
std::string recovery_path(uint64_t savedDigest)
{
    return platform_data_file("recovery", savedDigest, ".txt");
}

static void recovery_write(const std::string& dir, const std::string& path, const std::string& text)
{
    std::string why;
    // When the folder cannot be made, the write is skipped and why stays empty, hence "no folder".
    if (!platform_make_dirs(dir) || !platform_write_file(path, text.data(), text.size(), &why))
        std::fprintf(stderr, "zorvane: the unsaved edits could not be kept in %s: %s\n",
                     path.c_str(), why.empty() ? "no folder" : why.c_str());
}

void recovery_keep(uint64_t savedDigest, const std::string& text, bool offFrame)
{
    std::string path = recovery_path(savedDigest);
    if (path.empty())
        return;
    std::string dir = platform_data_dir();
    // The job holds its own copies, as it may run after the caller's strings are gone.
    if (offFrame)
        platform_run_off_frame([dir, path, text] { recovery_write(dir, path, text); });
    else
        recovery_write(dir, path, text);
}

bool recovery_find(uint64_t savedDigest, std::string* text)
{
    std::string path = recovery_path(savedDigest), why;
    bool missing = false;
    // A write still under way is the newest edit: wait for it.
    platform_finish_off_frame();
    return !path.empty() && platform_read_file(path, STAGE_FILE_MAX_BYTES, text, &why, &missing) &&
           !text->empty();
}

void recovery_drop(uint64_t savedDigest)
{
    std::string path = recovery_path(savedDigest);
    if (path.empty())
        return;
    platform_run_off_frame([path] { std::remove(path.c_str()); });
}
