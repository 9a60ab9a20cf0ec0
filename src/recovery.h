// SPDX-License-Identifier: GPL-3.0-or-later
// recovery.h: the editor's unsaved edits, kept in a file of the player's as the
// game ends and at each pause in editing, so that Escape or a crash loses none:
// the next opening of their course in the editor offers them back.
#pragma once

#include <cstdint>
#include <string>

// ---- Files --------------------------------------------------------------------
// "<data dir>/recovery-<16 hex digits>.txt", named by the digest of the course as
// last saved (records_digest); "" when there is no data folder.
std::string recovery_path(uint64_t savedDigest);

// ---- Keeping and finding --------------------------------------------------------
// Writes the edited course's text for the course saved with that digest, off the
// frame when offFrame (each pause in editing), else at once (the game's end).
// A failed write is said on stderr.
void recovery_keep(uint64_t savedDigest, const std::string& text, bool offFrame);
// The edits kept for that course; false when there are none.
bool recovery_find(uint64_t savedDigest, std::string* text);
// Forgets them: restored and saved, or dropped by the player.
void recovery_drop(uint64_t savedDigest);
