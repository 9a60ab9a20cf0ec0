// SPDX-License-Identifier: GPL-3.0-or-later
// pace.cpp: sector lines, split times against the best run, and the wrong-way
// warning.
#include "pace.h"

#include <algorithm>

// Turns the race's progress and clock into sector-line times, splits and the wrong-way state, all
// held in this one shared object. pace_race_enter must run before the first pace_race_step: it
// clears the state, sets the course length and works out the best run's line times. Each step then
// interpolates the clock at the lines just passed and compares it with the best run's. The lap
// queries read the two line arrays and trust only entries below their counts.
PaceState pace;

// ---- Judging ----------------------------------------------------------------------

float pace_line_progress(int n, float length)
{
    return float(n) * length / PACE_SECTORS;
}

float pace_crossing(float line, float fromProgress, float toProgress, float fromClock,
                    float toClock)
{
    // No forward travel would mean dividing by zero or a negative span, so the update's end clock
    // stands in.
    if (toProgress <= fromProgress)
        return toClock;
    float t = (line - fromProgress) / (toProgress - fromProgress);
    return fromClock + std::clamp(t, 0.0f, 1.0f) * (toClock - fromClock);
}

// Laps are counted as the race counts start-line crossings: a jump of more than
// half the course is the distance wrapping, forwards or backwards.
std::vector<float> pace_run_progress(const std::vector<GhostSample>& run, float length)
{
    std::vector<float> progress(run.size());
    int laps = 0;
    for (size_t i = 0; i < run.size(); i++) {
        // On a course of 1000, a first sample at 970 gives laps -1 and progress -30; a next one at
        // 5 drops by 965, so laps becomes 0 and progress 5.
        float d = run[i].distance;
        if (i == 0)
            laps = d > 0.5f * length ? -1 : 0;
        else if (d - run[i - 1].distance < -0.5f * length)
            laps++;
        else if (d - run[i - 1].distance > 0.5f * length)
            laps--;
        // The race's own sum: (line crossings - 1) x length + distance.
        progress[i] = float(laps) * length + d;
    }
    return progress;
}

int pace_run_lines(const std::vector<GhostSample>& run, float length, float* out, int lines)
{
    std::vector<float> progress = pace_run_progress(run, length);
    int reached = 0;
    for (size_t i = 0; i < run.size() && reached < lines; i++) {
        // A loop, since one sample can pass several lines; reached only grows, so driving back
        // over a line never retimes it.
        while (reached < lines && progress[i] >= pace_line_progress(reached + 1, length)) {
            float line = pace_line_progress(reached + 1, length);
            out[reached++] = i == 0 ? run[i].clock
                                    : pace_crossing(line, progress[i - 1], progress[i],
                                                    run[i - 1].clock, run[i].clock);
        }
    }
    return reached;
}

WrongWay pace_wrong_way(WrongWay w, float along, float speed, float dt)
{
    if (along > 0)
        return WrongWay{0, 0}; // turned round
    // Standing still or crawling backwards leaves the total as it was, so a warning already up
    // stays up.
    if (along < 0 && speed >= WRONG_WAY_CRAWL)
        w.backwards += dt;
    w.shown = w.backwards >= WRONG_WAY_AFTER;
    return w;
}

// A lap's time from its two lines; lap 1 is timed from the start signal.
static float pace_lap_time(const float* lines, int lap)
{
    int end = lap * PACE_SECTORS - 1;
    // Lap 2 is lines[7] - lines[3]; lap 1 would read index -1, hence its zero start.
    return lines[end] - (lap == 1 ? 0 : lines[end - PACE_SECTORS]);
}

bool pace_lap_delta(int lap, float* delta)
{
    int needed = lap * PACE_SECTORS;
    if (lap < 1 || lap > PACE_LAPS || pace.lineCount < needed || pace.ghostLineCount < needed)
        return false;
    *delta = pace_lap_time(pace.lines, lap) - pace_lap_time(pace.ghostLines, lap);
    return true;
}

bool pace_ghost_lap_end(int lap, float* clock)
{
    int line = lap * PACE_SECTORS;
    if (lap < 1 || lap > PACE_LAPS || pace.ghostLineCount < line)
        return false;
    *clock = pace.ghostLines[line - 1];
    return true;
}

// ---- A race -----------------------------------------------------------------------

void pace_race_enter(const std::vector<GhostSample>& ghost, float length, float progress,
                     float clock)
{
    pace = PaceState{};
    pace.length = length;
    pace.ghostLineCount = pace_run_lines(ghost, length, pace.ghostLines, PACE_LINES);
    pace.progress = progress;
    pace.clock = clock;
}

void pace_race_step(float clock, float progress, float along, float speed, float dt)
{
    // Runs down before the loop, so a split set in this update keeps its full time.
    pace.splitTime = std::max(pace.splitTime - dt, 0.0f);
    while (pace.lineCount < PACE_LINES &&
           progress >= pace_line_progress(pace.lineCount + 1, pace.length)) {
        float line = pace_line_progress(pace.lineCount + 1, pace.length);
        float at = pace_crossing(line, pace.progress, progress, pace.clock, clock);
        if (pace.lineCount < pace.ghostLineCount) {
            pace.split = at - pace.ghostLines[pace.lineCount];
            pace.splitTime = PACE_SPLIT_SHOWN;
        }
        pace.lines[pace.lineCount++] = at;
    }
    // Stored only after the loop, which needs the previous update's progress and clock to
    // interpolate from.
    pace.progress = progress;
    pace.clock = clock;
    pace.wrongWay = pace_wrong_way(pace.wrongWay, along, speed, dt);
}
