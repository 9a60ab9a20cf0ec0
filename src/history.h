// SPDX-License-Identifier: GPL-3.0-or-later
// history.h: the editor's undo and redo: the course as it stood before each
// change, and as it stood before each undo.
#pragma once

#include "core/stage.h"

#include <vector>

// ---- Types --------------------------------------------------------------------
// What a step changed. A held key or a drag changes its point over many updates:
// those updates join one step while the same kind goes on at the same point.
enum HistoryKind {
    HISTORY_NONE = 0,
    HISTORY_MOVE,   // the arrows moving a point (joins)
    HISTORY_DRAG,   // the mouse moving a point (joins)
    HISTORY_WIDTH,  // the road's width at a point (joins)
    HISTORY_HEIGHT, // the road's height at a point (joins)
    HISTORY_ADD,
    HISTORY_DELETE,
    HISTORY_INIT, // the reload of the whole course
};

struct HistoryStep {
    std::vector<StagePoint> points; // the whole course, before (undo) or after (redo)
    int point;                      // the selection with it
    int kind;                       // HistoryKind
};

// At least a hundred changes can be undone; older ones are forgotten.
constexpr int HISTORY_STEPS = 128;

// ---- State --------------------------------------------------------------------
struct History {
    std::vector<HistoryStep> undo; // oldest first; at most HISTORY_STEPS
    std::vector<HistoryStep> redo; // the last undone last
    int runKind;                   // HistoryKind of the change still going on, or none
    int runPoint;                  // its point
    bool runTouched;               // the run went on in this update
};
extern History history;

// ---- Recording ----------------------------------------------------------------
// Forgets every step.
void history_clear();
// Call before a change of this kind to point (the selection): keeps the course as
// it stands, unless the change goes on with the run of the last update. Forgets
// what was undone.
void history_record(int kind, int point);
// Keeps the current run open through an update without a change (a drag held
// still).
void history_hold_run();
// Once per editor update, after its changes: a run that did not go on ends.
void history_end_update();

// ---- Undo and redo ------------------------------------------------------------
// Puts the course back as it was before the last step and returns the selection
// with it; -1, with nothing changed, when there is nothing to undo.
int history_undo(int point);
// Puts back what the last undo took away; -1 when there is nothing to redo.
int history_redo(int point);
