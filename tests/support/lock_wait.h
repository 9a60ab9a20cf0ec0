// SPDX-License-Identifier: GPL-3.0-or-later
// lock_wait.h: whether another process waits for a file lock, for the tests that
// run two copies of the game against one folder.
#pragma once

#include <sys/types.h>

// True once pid waits for a lock another process holds (a "->" line of /proc/locks).
bool lock_wait_seen(pid_t pid);
