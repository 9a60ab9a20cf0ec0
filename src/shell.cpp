// SPDX-License-Identifier: GPL-3.0-or-later
// shell.cpp: pause, mute, the key table, the ghost and the display switches.
#include "shell.h"

#include "app.h"
#include "assets/catalogue.h"
#include "assets/sound.h"
#include "core/records.h"
#include "core/times.h"
#include "course_list.h"
#include "display.h"
#include "input.h"
#include "keys.h"
#include "mouse.h"
#include "platform.h"
#include "prefs.h"
#include "race_mode.h"
#include "core/records.h"
#include "share.h"
#include "world.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>

ShellState shell;

static const Uint32 NOTICE_MS = 2000; // how long "Sound off" or "Ghost on" shows

std::string shell_key_label(int row)
{
    const KeyRow& k = KEY_TABLE[row];
    if (k.control[0] < 0)
        return k.key;
    std::string label = input_key_label(k.control[0]);
    if (k.control[1] >= 0)
        label += ", " + input_key_label(k.control[1]);
    return label;
}

bool shell_key_row_editor_only(int row)
{
    const KeyRow& k = KEY_TABLE[row];
    return k.control[0] < 0 && !k.intro[0] && !k.race[0] && k.editor[0];
}

void shell_set_paused(bool paused)
{
    if (paused == bool(shell.paused) || (paused && gameMode != GAME_MODE_RACE))
        return;
    shell.paused = paused;
    shell.pausedByTable = 0;
    sound_pause(paused);
}

static void shell_say(const char* notice)
{
    shell.notice = notice;
    shell.noticeUntil = platform_ticks() + NOTICE_MS;
}

// The race's music runs from the start signal to the finish: one that missed the
// signal (a muted start, music not yet fetched) comes in from its beginning.
static void shell_music_from_start()
{
    if (gameMode != GAME_MODE_RACE || race.clock < 0 || race.finished)
        return;
    sound_play_music(music);
    if (shell.paused)
        sound_pause(true);
}

void shell_toggle_mute()
{
    // A muted start counts as silent: M then brings the sound in.
    bool startedMuted = soundMixer.muted;
    shell.silent = !(shell.silent || soundMixer.muted);
    sound_set_silent(shell.silent);
    // With no device M changes nothing that could be heard.
    shell_say(!soundMixer.open ? "No sound device" : shell.silent ? "Sound off" : "Sound on");
    // The muted start left out the race's music: it comes in now.
    if (startedMuted)
        shell_music_from_start();
}

void shell_toggle_ghost()
{
    share_cycle_ghosts();
    shell_say(share_ghosts_text());
}

void shell_toggle_minimap()
{
    prefs_toggle_minimap();
    shell_say(prefs.minimapShown ? "Minimap on" : "Minimap off");
}

void shell_toggle_table()
{
    shell.tableShown = !shell.tableShown;
    if (shell.tableShown && !shell.paused && gameMode == GAME_MODE_RACE) {
        shell_set_paused(true);
        shell.pausedByTable = 1;
    } else if (!shell.tableShown && shell.pausedByTable) {
        shell_set_paused(false);
    }
}

const char* shell_notice()
{
    // Unsigned: right across the tick counter's wrap.
    if (shell.noticeUntil == 0 || shell.noticeUntil - platform_ticks() > NOTICE_MS)
        return nullptr;
    return shell.notice;
}

// The key of a game's own action: its first row's.
static std::string shell_action_key(int action)
{
    const KeyRow* row = keys_row_of(action);
    return row ? row->key : "";
}

std::string shell_pause_text()
{
    std::string text = shell_action_key(GAME_KEY_PAUSE) + " resume  " +
                       input_key_label(BIND_RESTART) + " restart  " +
                       shell_action_key(GAME_KEY_COURSES) + " courses";
    std::string quit = shell_action_key(GAME_KEY_QUIT);
    return quit.empty() ? text : text + "  " + quit + " quit";
}

static bool shell_key(const SDL_keysym& key)
{
    switch (keys_action(key.sym, key.mod)) {
    case GAME_KEY_GHOST:
        shell_toggle_ghost();
        return true;
    case GAME_KEY_EXPORT:
        if (gameMode == GAME_MODE_RACE)
            share_export();
        return true;
    case GAME_KEY_PAUSE:
        shell_set_paused(!shell.paused);
        return true;
    case GAME_KEY_MUTE:
        shell_toggle_mute();
        return true;
    case GAME_KEY_MINIMAP:
        shell_toggle_minimap();
        return true;
    case GAME_KEY_TABLE:
        shell_toggle_table();
        return true;
    case GAME_KEY_FULLSCREEN:
        display_toggle_fullscreen();
        return true;
    case GAME_KEY_COURSES:
        course_list_toggle();
        return true;
    default:
        return false; // Escape is the main loop's
    }
}

void shell_queue_import(const std::string& what, bool isLink)
{
    shell.importQueued = 1;
    shell.importIsLink = isLink;
    shell.importWhat = what;
}

// What the page says of a race taken: whose, on which course, the time to beat.
static std::string shell_taken_text()
{
    const SharedRace& r = share.race;
    return (r.driverName.empty() ? std::string("A") : r.driverName + "'s") + " race on " +
           r.courseName + ": " + times_text(r.raceMs) + " to beat";
}

bool shell_take_import()
{
    if (!shell.importQueued)
        return false;
    shell.importQueued = 0;
    std::string what;
    what.swap(shell.importWhat);
    ShareFault fault = shell.importIsLink ? share_import_link(what) : share_import_file(what);
    platform_import_done(fault == SHARE_OK,
                         fault == SHARE_OK ? shell_taken_text() : share_fault_text(fault));
    if (fault != SHARE_OK)
        return false;
    shell_make_way_for_race();
    return true;
}

void shell_make_way_for_race()
{
    course_list_close();
    shell.tableShown = 0;
    shell_set_paused(false);
}

void shell_focus_lost()
{
    shell_set_paused(true);
    shell.pausedByTable = 0;
}

bool shell_handle_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        return shell_key(event.key.keysym);
    case SDL_ACTIVEEVENT:
        // Losing the keyboard (or the window) pauses; getting it back leaves the
        // pause to the player, even one the key table made.
        if ((event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) && !event.active.gain) {
            shell_focus_lost();
            return true;
        }
        return false;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return mouse_handle_event(event);
    case SDL_JOYBUTTONDOWN:
        if (event.jbutton.button != COURSE_LIST_PAD_BUTTON)
            return false;
        course_list_toggle();
        return true;
    case SDL_VIDEORESIZE:
        display_resize(event.resize.w, event.resize.h);
        return true;
    default:
        return false;
    }
}

#ifdef __EMSCRIPTEN__
// ---- The page's calls -----------------------------------------------------------
// The emulation reports the page's focus and visibility as events the game's SDL
// does not have: the page calls this instead when it loses either.
extern "C" EMSCRIPTEN_KEEPALIVE void shell_web_focus_lost()
{
    shell_focus_lost();
}

// A race the page hands over, taken between frames (shell_take_import): the
// link in the page's address, or a race file it wrote into the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void shell_web_import_link(const char* link)
{
    shell_queue_import(link, true);
}

extern "C" EMSCRIPTEN_KEEPALIVE void shell_web_import_file(const char* path)
{
    shell_queue_import(path, false);
}

// Whether the player agreed on the page that a best race goes to the world board:
// the board's top lists show either way.
extern "C" EMSCRIPTEN_KEEPALIVE void shell_web_world_sending(int agreed)
{
    world_allow_sending(agreed != 0);
}

// The most bytes of a race file the page hands over: a larger one is cut there,
// and the game says it is too large.
extern "C" EMSCRIPTEN_KEEPALIVE double shell_web_race_max_bytes()
{
    return double(SHARE_MAX_BYTES);
}

// The music, which the page fetches after the start: size bytes at bytes, from
// malloc, kept from now on.
extern "C" EMSCRIPTEN_KEEPALIVE void shell_web_music(char* bytes, size_t size)
{
    if (music) {
        std::free(bytes);
        return;
    }
    music = music_load_bytes(bytes, size);
    shell_music_from_start();
}

// The key table for the page's start screen: a row per line, its four cells
// (key, intro, race, editor) separated by tabs. The page calls it before main,
// so the keys are the table's own, not the ones controls.conf may give.
extern "C" EMSCRIPTEN_KEEPALIVE const char* shell_web_key_table()
{
    static std::string text;
    text.clear();
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        const KeyRow& row = KEY_TABLE[i];
        text += std::string(row.key) + "\t" + keys_text(row.intro, keys_default_label) + "\t" +
                keys_text(row.race, keys_default_label) + "\t" +
                keys_text(row.editor, keys_default_label) + "\n";
    }
    return text.c_str();
}
#endif
