// SPDX-License-Identifier: GPL-3.0-or-later
// platform.h: the few operating-system services the game needs, in one place.
// Stands in for the Windows resource and message-box calls, and gives tests a
// tick source and an archive they can set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// ---- Linked resources ---------------------------------------------------------
// Bytes linked into the executable under a type and a name; only ("ZIP", "DATA")
// exists. Returns null (and leaves *size alone) for any other pair.
const unsigned char* platform_resource(const char* type, const char* name, size_t* size);

// Replaces the bytes behind ("ZIP", "DATA"), for tests; null data means "no
// resource". platform_resource_reset() returns to the linked archive.
void platform_resource_override(const unsigned char* data, size_t size);
void platform_resource_reset();

// ---- Reports ------------------------------------------------------------------
// A modal report: here the title and text on standard error.
void platform_message_box(const char* title, const char* text);

// ---- Display -------------------------------------------------------------------
// SDL_GL_SwapBuffers when SDL has a video surface; off-screen contexts (tests,
// screenshots) have none, and SDL would crash there.
void platform_swap_buffers();
// The X window that carries the game's name (the one a window manager decorates);
// 0 without one (no video surface, the browser).
unsigned long platform_window_id();

// ---- Time ---------------------------------------------------------------------
// Milliseconds since start-up (SDL_GetTicks), unless a test has set its own source.
uint32_t platform_ticks();
void platform_set_tick_source(uint32_t (*source)());

// ---- The player's files -------------------------------------------------------
// $XDG_DATA_HOME/zorvane and $XDG_CONFIG_HOME/zorvane, or ~/.local/share/zorvane
// and ~/.config/zorvane when those are unset or relative; empty when there is no
// HOME either. Neither is created here.
std::string platform_data_dir();
std::string platform_config_dir();
// A file of the data folder named for a course: "<kind>-<digest in hex><ext>";
// empty when there is no data folder.
std::string platform_data_file(const char* kind, uint64_t digest, const char* ext);
// Where files for the player to take away go: $XDG_DOWNLOAD_DIR, else the one
// user-dirs.dirs in the config home names, else HOME; empty when none is known.
std::string platform_download_dir();
// Offers a file written for the player to take away: the browser's page offers
// it as a download, with link (a fragment that carries it, "race=...") to copy;
// natively nothing, the file being already where the player looks.
void platform_offer_file(const std::string& path, const std::string& link);
// Tells the browser's page how a race it handed over (a link, a file) went:
// taken, or refused with text its one-line reason; natively nothing, stderr
// having said it.
void platform_import_done(bool taken, const std::string& text);
// Creates a folder and any missing parents (new ones mode 0700); true when it
// exists as a folder afterwards.
bool platform_make_dirs(const std::string& path);
// Replaces the file at path with size bytes: a temporary file beside it, created
// anew (never through a link), written, synced, given the old file's mode and
// renamed over it; a link at path keeps pointing at the replaced file, and a
// link to no file is refused. A file with no write permission is left alone.
// False, with the reason in *why, when any step failed; the old file is then
// untouched and no temporary file remains.
bool platform_write_file(const std::string& path, const void* data, size_t size,
                         std::string* why = nullptr);
// The same for a file of the game's own (the records): a link at path is refused,
// neither written through nor replaced.
bool platform_write_own_file(const std::string& path, const void* data, size_t size,
                             std::string* why);
// Takes the advisory lock of a folder (flock), waiting while another process
// holds it; -1 where the folder cannot be locked, and the caller goes on without.
int platform_lock_folder(const std::string& path);
void platform_unlock_folder(int lock);
// Removes what saves killed midway left in folder: platform_write_file's
// temporary files ("<name>.tmp.<pid>", regular files) of the files whose names
// match the shell pattern, once no process has that id, or once older than
// STALE_TEMP_SECONDS (a save lasts milliseconds, so no running copy owns one that
// old, whatever took its id since). Returns how many went. Each save does the
// same for its own file's.
constexpr long STALE_TEMP_SECONDS = 3600;
int platform_remove_stale_temps(const std::string& folder, const char* pattern);
// The whole of a regular file of at most maxBytes bytes; false, with the reason
// in *why, when it is missing, not a regular file, larger or unreadable. *missing
// tells the first apart: nothing at path, nor a folder on the way (a link to
// nothing is there, and unreadable).
bool platform_read_file(const std::string& path, size_t maxBytes, std::string* out,
                        std::string* why = nullptr, bool* missing = nullptr);

// ---- Work off the frame ---------------------------------------------------------
// Runs job on a worker thread once the job given before it has ended (one at a
// time, in order), so that a file is written without stalling the frame. The
// browser build has no threads and runs it at once.
void platform_run_off_frame(std::function<void()> job);
// Returns once every job given has ended; the game calls it before it ends, and
// the process on its way out.
void platform_finish_off_frame();
