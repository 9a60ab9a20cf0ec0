// SPDX-License-Identifier: GPL-3.0-or-later
// picture_scenes.cpp: races, the editor and the intro driven to fixed moments.
#include "support/picture_scenes.h"

#include "app.h"
#include "assets/catalogue.h"
#include "core/pace.h"
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "course_list.h"
#include "courses.h"
#include "display.h"
#include "editor.h"
#include "input.h"
#include "intro.h"
#include "platform.h"
#include "player_records.h"
#include "prefs.h"
#include "race_mode.h"
#include "render/render.h"
#include "render/sparks.h"
#include "share.h"
#include "shell.h"
#include "stage_file.h"
#include "support/gl_offscreen.h"
#include "world.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

static const float FRAME_SECONDS = 0.016f;
static const float LOOK_AHEAD = 40;        // world units along the course
static const float STEER_DEADBAND = 0.02f; // rad
static const float PI = 3.14159265f;
static const int FRAME_LIMIT = 20000; // updates before a scene gives up

// Steers the nose at a point ahead on the course (or behind it, going the wrong
// way), at the given lateral offset.
static void autopilot(float lateral, bool accelerate, float ahead = LOOK_AHEAD)
{
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + ahead, lateral, 0, &tx, &ty, &tz);
    float err = std::atan2(-(tx - px), -(tz - pz)) - race.yaw;
    err = std::remainder(err, 2 * PI);
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = accelerate;
    keys[SDLK_LEFT] = err > STEER_DEADBAND;
    keys[SDLK_RIGHT] = err < -STEER_DEADBAND;
}

static void frame()
{
    input_update();
    frameIndex++;
    race_step(FRAME_SECONDS);
    render_frame();
}

static int active_sparks()
{
    int n = 0;
    for (const Spark& s : sparks)
        n += s.active != 0;
    return n;
}

// The scenes' records live in a scratch folder of their own (picture_scenes_begin).
static std::string recordsHome;
// Whether the next races show the minimap; the scenes made before it hide it.
static bool minimapShown = false;

// No key held from an earlier scene; the sparks' textures are drawn at random,
// and the same seed gives the same sparks. Unless kept, no records either: a
// finish in one pass must not show in the next.
// The off-screen buffer as a window of w x h pixels, the picture letterboxed in it.
static void window_size(int w, int h)
{
    gl_offscreen_begin(w, h);
    picture = display_letterbox(w, h);
    glViewport(picture.x, picture.y, picture.width, picture.height);
}

static void new_race(bool keepRecords = false)
{
    window_size(640, 480);
    shell = ShellState{};
    if (!keepRecords) {
        std::error_code ignored;
        std::filesystem::remove_all(recordsHome + "/zorvane", ignored);
        records.loaded = 0;
    }
    prefs.minimapShown = minimapShown;
    Uint8* keys = SDL_GetKeyState(nullptr);
    std::fill(keys, keys + SDLK_LAST, 0);
    std::srand(1);
    app_mode_reset();
    stage_load();
    race_enter();
    input_reset();
}

// Draws into one pixel (clears included) or into the whole picture.
static void picture_area(bool whole)
{
    int w = whole ? videoWidth : 1, h = whole ? videoHeight : 1;
    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    if (whole)
        glDisable(GL_SCISSOR_TEST);
    else
        glEnable(GL_SCISSOR_TEST);
}

// Runs a new race with the given driving until done() holds; the last frame
// before that is the picture. The frames on the way update and draw as they
// would on screen, but into one pixel: that is most of the drawing's cost and
// changes nothing else.
// A race that sets records changes those the next pass starts from: with
// `restore`, each pass starts from these.
template <typename Drive, typename Done>
static bool race_until(Drive drive, Done done, bool keepRecords = false,
                       const CourseRecords* restore = nullptr)
{
    if (restore)
        records.course = *restore;
    new_race(keepRecords);
    int frames = 0;
    picture_area(false);
    while (!done() && frames < FRAME_LIMIT) {
        drive();
        frame();
        frames++;
    }
    picture_area(true);
    if (frames == FRAME_LIMIT || frames == 0) {
        std::fprintf(stderr, "picture scenes: the moment never came\n");
        return false;
    }
    // Again, the same race: the last frame drawn in full.
    if (restore)
        records.course = *restore;
    new_race(keepRecords);
    picture_area(false);
    for (int i = 0; i < frames; i++) {
        if (i == frames - 1)
            picture_area(true);
        drive();
        frame();
    }
    return true;
}

// The first frame of a race, nearly black under the start's fade.
static bool scene_start()
{
    return race_until([] { autopilot(0, false); }, [] { return frameIndex >= 1; });
}

static bool scene_countdown()
{
    return race_until([] { autopilot(0, false); }, [] { return race.clock >= -2.5f; });
}

// Aims a little beyond the left wall and shoots while the machine glances off it.
static bool scene_sparks()
{
    return race_until([] { autopilot(race.clock > 4 ? 24 : 0, true); },
                      [] { return active_sparks() >= 6; });
}

// Three laps on the centre line, then halfway into the fade: the scene darkens
// behind the times.
static bool scene_finish()
{
    return race_until([] { autopilot(0, true); }, [] { return race.sinceFinish >= 3.2f; });
}

// Long after the finish: black behind the times and the blinking retry prompt.
static bool scene_finish_black()
{
    return race_until([] { autopilot(0, true); },
                      [] { return race.sinceFinish >= 5.2f && frameIndex % 20 > 10; });
}

// A race a moment behind the ghost of a finished one, the best time shown.
static bool scene_ghost()
{
    new_race();
    picture_area(false);
    for (int i = 0; i < FRAME_LIMIT && !race.finished; i++) {
        autopilot(0, true);
        frame();
    }
    return race.finished && race_until([] { autopilot(0, race.clock > 0.15f); },
                                       [] { return race.clock >= 2.2f; }, true);
}

// A finished race to race against: its ghost is the best run.
static bool finish_a_race(float from)
{
    new_race();
    picture_area(false);
    for (int i = 0; i < FRAME_LIMIT && !race.finished; i++) {
        autopilot(0, race.clock > from);
        frame();
    }
    return race.finished;
}

// Behind the best run at the first sector line, the split shown in red.
static bool scene_split()
{
    return finish_a_race(0) &&
           race_until([] { autopilot(0, race.clock > 0.4f); },
                      [] { return pace.lineCount >= 1 && pace.splitTime < 1.8f; }, true);
}

// Turned round after the start and driven back: "Wrong way!" blinks.
static bool scene_wrong_way()
{
    return race_until([] { autopilot(0, true, race.clock > 1.5f ? -LOOK_AHEAD : LOOK_AHEAD); },
                      [] { return pace.wrongWay.shown && frameIndex % 20 == 5; });
}

// Racing the ghost with the minimap in the corner.
static bool scene_minimap()
{
    minimapShown = true;
    bool drawn = finish_a_race(0) && race_until([] { autopilot(0, race.clock > 0.6f); },
                                                [] { return race.clock >= 9; }, true);
    minimapShown = false;
    return drawn;
}

// A race faster than the best from the start, in the black after its finish: the
// laps against the best race's, the new record with the old one and the gain.
static bool scene_finish_laps()
{
    if (!finish_a_race(1.2f))
        return false;
    CourseRecords slower = records.course;
    return race_until([] { autopilot(0, true); },
                      [] { return race.sinceFinish >= 5.2f && frameIndex % 20 > 10; }, true,
                      &slower);
}

// The whole course from above, a point selected, a message fading in the corner.
static bool scene_editor()
{
    new_race();
    app_mode_reset();
    editor_enter();
    editor.tool = TOOL_ADD;
    editor.pan[0] = -213; // the course's middle under the camera
    editor.pan[1] = -25;
    editor.panHeight = -120; // a little further away, so all of it fits
    editor.point = 20;
    editor.message = "Dumped...";
    editor.messageTime = 1.6f;
    for (int i = 0; i < 5; i++) {
        input_update();
        frameIndex++;
        editor_step(FRAME_SECONDS);
        render_frame();
    }
    return true;
}

// The editor as a first visit opens it: the whole course fitted to the view.
static bool scene_editor_fit()
{
    new_race();
    app_mode_reset();
    editor = EditorState{};
    editor_enter();
    for (int i = 0; i < 5; i++) {
        input_update();
        frameIndex++;
        editor_step(FRAME_SECONDS);
        render_frame();
    }
    return true;
}

static bool scene_intro_at(float clock)
{
    new_race();
    app_mode_reset();
    intro_enter();
    introClock = clock;
    render_frame();
    return true;
}

static bool scene_intro()
{
    return scene_intro_at(14);
}

// The last moment of the intro's fade to black.
static bool scene_intro_black()
{
    return scene_intro_at(17);
}

// The list of courses with records of fixed dates on two courses: the first
// chosen, its best five shown, the second with a medal.
static bool scene_course_list_at(int w, int h, const char* message = "")
{
    new_race();
    window_size(w, h);
    courses_start(false);
    if (courses.list.size() < 2)
        return false;
    const int64_t DAY = 86400, NOON = 1765972800 + DAY / 2; // 2025-12-17, 12:00 UTC
    CourseRecords first{courses.list[0].digest, 53.412f, 17.561f, {}, {}};
    first.top = {TopTime{53.412f, NOON, {17.9f, 17.561f, 17.951f}},
                 TopTime{54.07f, NOON - 3 * DAY, {18.1f, 18, 17.97f}},
                 TopTime{57.5f, NOON - 40 * DAY, {19, 19.2f, 19.3f}}};
    CourseRecords second{courses.list[1].digest, 61.25f, 20.05f, {}, {}};
    second.top = {TopTime{61.25f, NOON - DAY, {20.6f, 20.05f, 20.6f}}};
    std::string why;
    if (!records_write(first, &why) || !records_write(second, &why))
        return false;
    records.loaded = 0; // the race's records in memory are from before
    course_list_open();
    for (int i = 0; i < COURSE_LIST_ROWS; i++)
        course_list_step();
    courseList.message = message;
    courseList.messageDone = 1;
    render_frame();
    course_list_close();
    courseList.message.clear();
    return true;
}

static bool scene_course_list()
{
    return scene_course_list_at(640, 480);
}

// An export's path said under the list, over two lines.
static bool scene_course_list_message()
{
    return scene_course_list_at(640, 480,
                                "Exported to /home/player/Downloads/Origin Circuit "
                                "0'53\"411.zvrace");
}

// With a world board: its top ten in the panel, long names cut, W in the help and
// the board's notice.
static bool scene_course_list_world()
{
    courses_start(false);
    if (courses.list.empty())
        return false;
    world.board = "http://127.0.0.1:9"; // never asked: the top ten is already here
    WorldTop& top = world.tops[courses.list[0].digest];
    top.state = WORLD_TOP_SHOWN;
    const char* const drivers[] = {"Ann", "", "A driver with a long name", "Bo"};
    for (int i = 0; i < WORLD_TOP_ROWS; i++)
        top.rows.push_back(WorldRow{"id", drivers[i % 4], uint32_t(52000 + 731 * i)});
    // W found the best race gone: the board's notice, over two lines.
    world.notice = "The world's best race is gone from the board";
    world.noticeUntil = platform_ticks() + 60000;
    bool drawn = scene_course_list_at(640, 480);
    world.notice.clear();
    world.board.clear();
    world.tops.clear();
    return drawn;
}

static bool scene_course_list_800x600()
{
    return scene_course_list_at(800, 600);
}

// F1's table over the countdown, in a window of another size.
static bool scene_keys_at(int w, int h)
{
    new_race();
    for (int i = 0; i < 150; i++)
        frame();
    window_size(w, h);
    shell.tableShown = 1;
    render_frame();
    shell.tableShown = 0;
    return true;
}

static bool scene_keys()
{
    return scene_keys_at(640, 480);
}

// F1's table in the editor, which lists the editor's own keys.
static bool scene_editor_keys()
{
    new_race();
    app_mode_reset();
    editor_enter();
    render_frame(); // the editor's first frame under the table
    shell.tableShown = 1;
    render_frame();
    shell.tableShown = 0;
    editor = EditorState{};
    return true;
}

static bool scene_keys_800x600()
{
    return scene_keys_at(800, 600);
}

static bool scene_keys_1000x400()
{
    return scene_keys_at(1000, 400);
}

// The picture as it stands, drawn again in a window of another size.
static bool redrawn_at(bool drawn, int w, int h)
{
    if (!drawn)
        return false;
    window_size(w, h);
    render_frame();
    return true;
}

// Paused as "Go!" fades: what works from the pause, in the keys in force.
static bool scene_paused_at(int w, int h)
{
    if (!race_until([] { autopilot(0, true); }, [] { return race.clock >= 0.3f; }))
        return false;
    window_size(w, h);
    shell.paused = 1;
    render_frame();
    shell.paused = 0;
    return true;
}

static bool scene_paused()
{
    return scene_paused_at(640, 480);
}

static bool scene_paused_800x600()
{
    return scene_paused_at(800, 600);
}

// A lap into a race behind the best: the lap counter, the best lines, the split
// with its sign, triangle and what it is against, in the larger window.
static bool scene_split_800x600()
{
    return redrawn_at(scene_split(), 800, 600);
}

// After the finish: the course's targets and how far the next medal was.
static bool scene_finish_goals_800x600()
{
    return redrawn_at(scene_finish_laps(), 800, 600);
}

// A race file refused at start, its reason on a band over the intro's white.
static bool scene_intro_refused_at(int w, int h)
{
    new_race();
    window_size(w, h);
    app_mode_reset();
    intro_enter();
    introClock = 1.5f;
    share.notice = "Not raced: this race is damaged";
    share.noticeUntil = platform_ticks() + 60000;
    render_frame();
    share.notice.clear();
    return true;
}

static bool scene_intro_refused()
{
    return scene_intro_refused_at(640, 480);
}

static bool scene_intro_refused_800x600()
{
    return scene_intro_refused_at(800, 600);
}

// The editor offering kept edits back.
static bool scene_editor_offer_at(int w, int h)
{
    new_race();
    window_size(w, h);
    app_mode_reset();
    editor = EditorState{};
    editor_enter();
    editor.offered = 1;
    render_frame();
    editor = EditorState{};
    return true;
}

static bool scene_editor_offer()
{
    return scene_editor_offer_at(640, 480);
}

static bool scene_editor_offer_800x600()
{
    return scene_editor_offer_at(800, 600);
}

// The same moments with hud = clear: the race's own texts outlined, the small
// ones larger.
template <bool (*Scene)()> static bool with_clear_hud()
{
    prefs.hudClear = 1;
    bool drawn = Scene();
    prefs.hudClear = 0;
    return drawn;
}

static bool scene_countdown_800x600()
{
    return redrawn_at(scene_countdown(), 800, 600);
}

const PictureScene PICTURE_SCENES[] = {
    {"race-countdown.png", true, scene_countdown, 640, 480},
    {"race-sparks.png", true, scene_sparks, 640, 480},
    {"race-finish.png", true, scene_finish, 640, 480},
    {"editor.png", true, scene_editor, 640, 480},
    {"intro-title.png", true, scene_intro, 640, 480},
    {"race-ghost.png", true, scene_ghost, 640, 480},
    {"race-start.png", false, scene_start, 640, 480},
    {"race-finish-black.png", false, scene_finish_black, 640, 480},
    {"intro-black.png", false, scene_intro_black, 640, 480},
    {"editor-fit.png", false, scene_editor_fit, 640, 480},
    {"race-split.png", false, scene_split, 640, 480},
    {"race-wrong-way.png", false, scene_wrong_way, 640, 480},
    {"race-minimap.png", true, scene_minimap, 640, 480},
    {"race-finish-laps.png", false, scene_finish_laps, 640, 480},
    {"keys-800x600.png", false, scene_keys_800x600, 800, 600},
    {"keys-1000x400.png", false, scene_keys_1000x400, 1000, 400},
    {"course-list.png", true, scene_course_list, 640, 480},
    {"course-list-800x600.png", false, scene_course_list_800x600, 800, 600},
    {"course-list-message.png", false, scene_course_list_message, 640, 480},
    {"course-list-world.png", false, scene_course_list_world, 640, 480},
    {"keys.png", false, scene_keys, 640, 480},
    {"editor-keys.png", false, scene_editor_keys, 640, 480},
    {"race-paused.png", false, scene_paused, 640, 480},
    {"race-paused-800x600.png", false, scene_paused_800x600, 800, 600},
    {"race-split-800x600.png", false, scene_split_800x600, 800, 600},
    {"race-finish-goals-800x600.png", false, scene_finish_goals_800x600, 800, 600},
    {"intro-refused.png", false, scene_intro_refused, 640, 480},
    {"intro-refused-800x600.png", false, scene_intro_refused_800x600, 800, 600},
    {"editor-offer.png", false, scene_editor_offer, 640, 480},
    {"editor-offer-800x600.png", false, scene_editor_offer_800x600, 800, 600},
    {"clear-race-countdown.png", false, with_clear_hud<scene_countdown>, 640, 480},
    {"clear-race-countdown-800x600.png", false, with_clear_hud<scene_countdown_800x600>, 800, 600},
    {"clear-race-finish-black.png", false, with_clear_hud<scene_finish_black>, 640, 480},
    {"clear-race-split.png", false, with_clear_hud<scene_split>, 640, 480},
};
const int PICTURE_SCENE_COUNT = int(sizeof PICTURE_SCENES / sizeof PICTURE_SCENES[0]);

bool picture_scenes_begin()
{
    char home[] = "/tmp/zorvane-pictures-XXXXXX";
    if (!mkdtemp(home))
        return false;
    recordsHome = home;
    setenv("XDG_DATA_HOME", home, 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(recordsHome, ignored);
    });
    if (!gl_offscreen_begin(videoWidth, videoHeight))
        return false;
    app_gl_init();
    input_set_default_bindings();
    assets_load();
    // Listed as the game lists them: a finish on a shipped course shows its targets.
    courses_start(false);
    return true;
}
