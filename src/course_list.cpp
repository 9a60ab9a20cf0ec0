// SPDX-License-Identifier: GPL-3.0-or-later
// course_list.cpp: the list of courses: choosing, renaming, deleting, and the
// records each row shows.
#include "course_list.h"

#include "assets/sound.h"
#include "courses.h"
#include "input.h"
#include "keys.h"
#include "share.h"
#include "shell.h"
#include "world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CourseListState courseList = {0, 0, 0, 0, "", 0, "", 0, 0, {}, 0, 0, -1};

// A line under the list: something done (an export's path) or refused.
static void course_list_say(const std::string& text, bool done)
{
    courseList.message = text;
    courseList.messageDone = done;
}

static const char* const ELLIPSIS = "...";

// ---- Opening and closing ------------------------------------------------------

// Keeps the selected row in view.
static void course_list_scroll()
{
    int count = int(courses.list.size());
    courseList.selected = std::max(0, std::min(courseList.selected, count - 1));
    if (courseList.selected < courseList.first)
        courseList.first = courseList.selected;
    if (courseList.selected >= courseList.first + COURSE_LIST_ROWS)
        courseList.first = courseList.selected - COURSE_LIST_ROWS + 1;
    courseList.first = std::max(0, std::min(courseList.first, count - COURSE_LIST_ROWS));
}

void course_list_open()
{
    if (courseList.shown || (gameMode != GAME_MODE_RACE && gameMode != GAME_MODE_EDITOR) ||
        courses.list.empty())
        return;
    courseList.shown = 1;
    courseList.selected = std::max(0, courses.current);
    // A key still down from before is no press here.
    courseList.upHeld = courseList.downHeld = 1;
    courseList.renaming = 0;
    courseList.deleting = 0;
    courseList.message.clear();
    // Records may have changed since: every row is read again as it shows.
    courseList.summaries.assign(courses.list.size(), CourseSummary{});
    course_list_scroll();
    courseList.soundsPaused = gameMode == GAME_MODE_RACE && !shell.paused;
    if (courseList.soundsPaused)
        sound_pause(true);
}

void course_list_close()
{
    if (!courseList.shown)
        return;
    courseList.shown = 0;
    courseList.renaming = 0;
    SDL_EnableUNICODE(0);
    if (courseList.soundsPaused)
        sound_pause(false);
    courseList.soundsPaused = 0;
}

void course_list_toggle()
{
    if (courseList.shown)
        course_list_close();
    else
        course_list_open();
}

// Moves the selection by rows, within the list.
static void course_list_move(int rows)
{
    courseList.selected += rows;
    courseList.deleting = 0;
    courseList.message.clear();
    course_list_scroll();
}

// ---- Renaming and deleting ----------------------------------------------------

static bool course_list_players(int index)
{
    return index >= 0 && index < int(courses.list.size()) &&
           courses.list[index].kind == COURSE_PLAYER;
}

// After the list changed order or length: the summaries start over, the
// selection on the course it was on (or its place).
static void course_list_reread(const std::string& member)
{
    courseList.summaries.assign(courses.list.size(), CourseSummary{});
    for (size_t i = 0; i < courses.list.size(); i++)
        if (courses.list[i].member == member)
            courseList.selected = int(i);
    course_list_scroll();
}

static void course_list_finish_rename()
{
    courseList.renaming = 0;
    SDL_EnableUNICODE(0);
    std::string why;
    if (!courses_rename(courseList.selected, courseList.name, &why)) {
        course_list_say("Not renamed: " + why, false);
        return;
    }
    course_list_reread(courses.list[courseList.selected].member);
    for (size_t i = 0; i < courses.list.size(); i++)
        if (courses.list[i].name == courseList.name)
            courseList.selected = int(i);
    course_list_scroll();
}

// Typing a name: letters add, Backspace takes back, Enter renames, Escape does not.
static void course_list_type(const SDL_keysym& key)
{
    if (key.sym == SDLK_ESCAPE) {
        courseList.renaming = 0;
        SDL_EnableUNICODE(0);
    } else if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) {
        course_list_finish_rename();
    } else if (key.sym == SDLK_BACKSPACE) {
        if (!courseList.name.empty())
            courseList.name.pop_back();
    } else if (key.unicode >= ' ' && key.unicode <= '~' &&
               courseList.name.size() < COURSE_NAME_MAX) {
        courseList.name += char(key.unicode);
    }
}

static void course_list_ask_delete()
{
    const Course& c = courses.list[courseList.selected];
    if (courseList.deleting) {
        courseList.deleting = 0;
        std::string why;
        if (!courses_delete(courseList.selected, &why)) {
            course_list_say("Not deleted: " + why, false);
            return;
        }
        courseList.message.clear();
        course_list_reread("");
        return;
    }
    courseList.deleting = 1;
    course_list_say("Delete " + c.name + " and its records? Delete again to do so", false);
}

// E sends the best race of the course chosen; the list says where it went, or
// why not.
static void course_list_export()
{
    bool started = share_export_course(courseList.selected);
    course_list_say(share.notice, started);
    courseList.exportsSeen = started ? share.exportsDone : -1;
}

// The export E asked for has its outcome: the list says it in place of "Exporting".
static void course_list_follow_export()
{
    if (courseList.exportsSeen < 0 || share.exportsDone == courseList.exportsSeen)
        return;
    courseList.exportsSeen = -1;
    course_list_say(share.notice, share.exportWritten);
}

bool course_list_handle_event(const SDL_Event& event)
{
    if (!courseList.shown || event.type != SDL_KEYDOWN)
        return false;
    const SDL_keysym& key = event.key.keysym;
    if (courseList.renaming) {
        course_list_type(key);
        return true;
    }
    bool deleting = courseList.deleting;
    courseList.deleting = 0;
    if (deleting)
        courseList.message.clear();
    if (keys_action(key.sym, key.mod) == GAME_KEY_EXPORT) {
        course_list_export();
        return true;
    }
    switch (key.sym) {
    case SDLK_w:
        world_race_best(courses.list[courseList.selected].digest);
        return true;
    case SDLK_ESCAPE:
    case SDLK_TAB:
        course_list_close();
        return true;
    case SDLK_F2:
        if (!course_list_players(courseList.selected))
            return true;
        courseList.renaming = 1;
        courseList.name = courses.list[courseList.selected].name;
        courseList.message.clear();
        SDL_EnableUNICODE(1);
        return true;
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
        course_list_move(key.sym == SDLK_PAGEUP ? -COURSE_LIST_ROWS : COURSE_LIST_ROWS);
        return true;
    case SDLK_HOME:
    case SDLK_END:
        course_list_move(key.sym == SDLK_HOME ? -int(courses.list.size())
                                              : int(courses.list.size()));
        return true;
    case SDLK_DELETE:
        if (course_list_players(courseList.selected)) {
            courseList.deleting = deleting;
            course_list_ask_delete();
        }
        return true;
    default:
        return false;
    }
}

// ---- Updates ------------------------------------------------------------------

// A row's records, read once; the course raced has them in memory, fresher than
// the file a save off the frame may not have written yet.
static void course_list_read(int index)
{
    CourseSummary& s = courseList.summaries[index];
    const Course& c = courses.list[index];
    s.loaded = 1;
    CourseRecords r{c.digest, 0, 0, {}, {}};
    bool missing = true;
    if (c.digest && records.loaded && records.course.digest == c.digest)
        r = records.course;
    else if (!c.digest || !records_read(c.digest, &r, &missing, nullptr))
        r = CourseRecords{c.digest, 0, 0, {}, {}};
    s.bestRace = r.bestRace;
    s.bestLap = r.bestLap;
    s.top = records_top_of(r);
}

const CourseSummary& course_list_summary(int index)
{
    if (courseList.summaries.size() != courses.list.size())
        courseList.summaries.assign(courses.list.size(), CourseSummary{});
    if (!courseList.summaries[index].loaded)
        course_list_read(index);
    return courseList.summaries[index];
}

// A few rows' records per update, so that a long list opens at once.
static void course_list_read_some()
{
    if (courseList.summaries.size() != courses.list.size())
        courseList.summaries.assign(courses.list.size(), CourseSummary{});
    int reads = 0;
    int last = std::min(int(courses.list.size()), courseList.first + COURSE_LIST_ROWS);
    for (int i = courseList.first; i < last && reads < COURSE_LIST_READS_PER_UPDATE; i++) {
        if (courseList.summaries[i].loaded)
            continue;
        course_list_read(i);
        reads++;
    }
}

// Space races the course chosen, C edits it; a damaged one says why and stays.
static ModeChange course_list_choose(ModeChange change)
{
    std::string why;
    if (!courses_select(courseList.selected, &why)) {
        course_list_say("Damaged: " + why, false);
        return MODE_CHANGE_NONE;
    }
    course_list_close();
    return change;
}

// A control down on its key or a gamepad source, unsmoothed: a short press moves
// the list as a long one does.
static bool course_list_held(int control)
{
    bool held = input_binding_held(bindings[control]);
    for (const InputBinding& pad : padBindings[control])
        held = held || (input_gamepad() && input_binding_bound(pad) && input_binding_held(pad));
    return held;
}

ModeChange course_list_step()
{
    if (!courseList.shown || courseList.renaming)
        return MODE_CHANGE_NONE;
    // A row per press; Up goes up the list.
    bool up = course_list_held(BIND_UP), down = course_list_held(BIND_DOWN);
    if (up && !courseList.upHeld)
        course_list_move(-1);
    if (down && !courseList.downHeld)
        course_list_move(1);
    courseList.upHeld = up;
    courseList.downHeld = down;
    course_list_read_some();
    course_list_follow_export();
    world_want_top(courses.list[courseList.selected].digest);
    if (controls.pressed[BIND_ACCEL])
        return course_list_choose(MODE_CHANGE_NEW_COURSE);
    if (controls.pressed[BIND_EDIT])
        return course_list_choose(MODE_CHANGE_EDIT_COURSE);
    return MODE_CHANGE_NONE;
}

// ---- Texts --------------------------------------------------------------------

std::vector<std::string> course_list_wrap(const std::string& text, size_t glyphs, size_t lines)
{
    std::vector<std::string> out;
    std::string rest = text;
    while (!rest.empty() && out.size() + 1 < lines && rest.size() > glyphs) {
        // The last space that lets the line fit; a word longer than a line is cut.
        size_t cut = rest.rfind(' ', glyphs);
        if (cut == std::string::npos || cut == 0)
            cut = glyphs;
        out.push_back(rest.substr(0, cut));
        size_t next = rest.find_first_not_of(' ', cut);
        rest.erase(0, next == std::string::npos ? rest.size() : next);
    }
    if (!rest.empty() && lines > 0)
        out.push_back(course_list_fit(rest, glyphs));
    return out;
}

std::vector<std::string> course_list_message_lines()
{
    return course_list_wrap(courseList.message, COURSE_LIST_MESSAGE_GLYPHS,
                            COURSE_LIST_MESSAGE_LINES);
}

// Two spaces part the help's items; a line breaks only there.
static const char* const HELP_GAP = "  ";

std::string course_list_help()
{
    if (courseList.renaming)
        return "Enter rename  Escape keep the name";
    std::string world = world_on() ? "  W world's best" : "";
    std::string help = "{up}/{down} choose  {accel} race  {edit} edit" + world +
                       "  F2 rename  Delete  E export  Tab back";
    return keys_text(help.c_str(), input_key_label);
}

std::vector<std::string> course_list_help_lines()
{
    std::vector<std::string> lines;
    std::string help = course_list_help();
    const size_t gap = std::strlen(HELP_GAP);
    for (size_t from = 0; from < help.size();) {
        size_t end = help.find(HELP_GAP, from);
        std::string item = help.substr(from, end == std::string::npos ? end : end - from);
        from = end == std::string::npos ? help.size() : end + gap;
        bool joins =
            !lines.empty() && lines.back().size() + gap + item.size() <= COURSE_LIST_MESSAGE_GLYPHS;
        if (joins)
            lines.back() += HELP_GAP + item;
        else
            lines.push_back(course_list_fit(item, COURSE_LIST_MESSAGE_GLYPHS));
    }
    // Past the last line the rest is cut, its end marked.
    if (lines.size() > COURSE_LIST_HELP_LINES) {
        lines.resize(COURSE_LIST_HELP_LINES);
        lines.back() = course_list_fit(lines.back() + " ...", COURSE_LIST_MESSAGE_GLYPHS);
    }
    return lines;
}

std::string course_list_hidden_line()
{
    if (courses.hidden <= 0)
        return "";
    return std::to_string(courses.hidden) + " more not shown: the list holds " +
           std::to_string(COURSES_PLAYER_MAX);
}

std::string course_list_fit(const std::string& text, size_t glyphs)
{
    const size_t ellipsis = std::strlen(ELLIPSIS);
    if (text.size() <= glyphs)
        return text;
    if (glyphs <= ellipsis)
        return text.substr(0, glyphs);
    std::string cut = text.substr(0, glyphs - ellipsis);
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut + ELLIPSIS;
}
