// SPDX-License-Identifier: GPL-3.0-or-later
// history.cpp: whole-course snapshots for the editor's undo and redo. A course is
// a few kilobytes, so a snapshot per step is simpler than undoing each edit.
#include "history.h"

History history;

static bool history_joins(int kind)
{
    return kind == HISTORY_MOVE || kind == HISTORY_DRAG || kind == HISTORY_WIDTH ||
           kind == HISTORY_HEIGHT;
}

static HistoryStep history_snapshot(int kind, int point)
{
    return HistoryStep{stage.points, point, kind};
}

static void history_restore(const HistoryStep& step)
{
    stage.points = step.points;
    stage.count = int(stage.points.size());
    stage_derive();
}

static void history_end_run()
{
    history.runKind = HISTORY_NONE;
    history.runPoint = -1;
    history.runTouched = false;
}

void history_clear()
{
    history.undo.clear();
    history.redo.clear();
    history_end_run();
}

void history_record(int kind, int point)
{
    bool goesOn = history_joins(kind) && history.runKind == kind && history.runPoint == point;
    history.runKind = kind;
    history.runPoint = point;
    history.runTouched = true;
    if (goesOn)
        return;
    history.redo.clear();
    if (int(history.undo.size()) >= HISTORY_STEPS)
        history.undo.erase(history.undo.begin());
    history.undo.push_back(history_snapshot(kind, point));
}

void history_hold_run()
{
    if (history.runKind != HISTORY_NONE)
        history.runTouched = true;
}

void history_end_update()
{
    if (!history.runTouched)
        history_end_run();
    history.runTouched = false;
}

// Moves the last step of from onto to, the present course taking its place.
static int history_swap(std::vector<HistoryStep>* from, std::vector<HistoryStep>* to, int point)
{
    history_end_run();
    if (from->empty())
        return -1;
    HistoryStep step = std::move(from->back());
    from->pop_back();
    to->push_back(history_snapshot(step.kind, point));
    history_restore(step);
    return step.point;
}

int history_undo(int point)
{
    return history_swap(&history.undo, &history.redo, point);
}

int history_redo(int point)
{
    return history_swap(&history.redo, &history.undo, point);
}
