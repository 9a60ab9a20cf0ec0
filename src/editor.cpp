// editor.cpp: the stage editor's tools.
#include "editor.h"

const char* const EDITOR_TOOL_NAMES[TOOL_COUNT] = {"Nop", "Pan", "Add", "Del", "Init", "Dump", "Game"};
EditorState editor;

void editor_step(float) {}
