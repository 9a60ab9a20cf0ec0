// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_seeds.h: the tests' real and bad files as the fuzzers' first inputs. With
// ZORVANE_FUZZ_SEEDS naming a folder (scripts/fuzz.sh sets it), each input a test
// hands over goes to <folder>/<fuzz target>/, named by its contents; otherwise
// nothing happens.
#pragma once

#include <string>

void fuzz_seed(const char* target, const std::string& bytes);
