// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_seeds.cpp: the tests' inputs written out for the fuzzers.
#include "support/fuzz_seeds.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

// Writes a test's input into its fuzz target's folder, named by a hash of the bytes, so a repeated
// input overwrites its own file.
void fuzz_seed(const char* target, const std::string& bytes)
{
    const char* folder = std::getenv("ZORVANE_FUZZ_SEEDS");
    if (!folder || !folder[0])
        return;
    std::string dir = std::string(folder) + "/" + target;
    // mkdir makes a single level, so the parent goes first.
    mkdir(folder, 0700);
    mkdir(dir.c_str(), 0700);
    char name[32];
    std::snprintf(name, sizeof name, "/%016zx", std::hash<std::string>{}(bytes));
    std::ofstream(dir + name, std::ios::binary) << bytes;
}
