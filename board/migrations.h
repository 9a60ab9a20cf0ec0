// SPDX-License-Identifier: GPL-3.0-or-later
// migrations.h: the board's schema as numbered steps, each written for both
// engines; a database records the last step applied and takes the rest in order.
#pragma once

// ---- Types --------------------------------------------------------------------
struct Migration {
    int number;             // 1, 2, ...: applied in this order, each once
    const char* sqlite;     // the step's statements for SQLite
    const char* postgresql; // the same for PostgreSQL
};

// ---- The steps ----------------------------------------------------------------
extern const Migration MIGRATIONS[];
extern const int MIGRATION_COUNT;

// The table that records the last step applied, for each engine.
extern const char* const MIGRATIONS_TABLE_SQLITE;
extern const char* const MIGRATIONS_TABLE_POSTGRESQL;
