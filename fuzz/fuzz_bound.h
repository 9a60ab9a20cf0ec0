// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_bound.h: a target's longest input, the bound under which the game reads the
// file it takes. scripts/fuzz.sh starts a target with FUZZ_PRINT_MAX_LEN set to
// learn it, and gives it as -max_len.
#pragma once

#include <cstdio>
#include <cstdlib>

// For LLVMFuzzerInitialize: prints the bound and ends when asked, else returns 0.
inline int fuzz_bound(size_t maxBytes)
{
    if (!std::getenv("FUZZ_PRINT_MAX_LEN"))
        return 0;
    std::printf("%zu\n", maxBytes);
    std::exit(0);
}
