// SPDX-License-Identifier: GPL-3.0-or-later
// lock_wait.cpp: a waiting process read from /proc/locks.
#include "support/lock_wait.h"

#include <fstream>
#include <string>

bool lock_wait_seen(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    std::string line, id = " " + std::to_string(pid) + " ";
    while (std::getline(locks, line))
        if (line.find("->") != std::string::npos && line.find(id) != std::string::npos)
            return true;
    return false;
}
