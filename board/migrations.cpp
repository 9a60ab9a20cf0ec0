// SPDX-License-Identifier: GPL-3.0-or-later
// migrations.cpp: the schema's steps. Never edit a step once released: add one.
#include "migrations.h"

const char* const MIGRATIONS_TABLE_SQLITE =
    "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)";
const char* const MIGRATIONS_TABLE_POSTGRESQL =
    "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)";

// 1: courses by digest and race version; races with their file and a listed
// flag that --reverify clears. A race's id is never reused (AUTOINCREMENT,
// BIGSERIAL), so a removed race's address never names another.
static const char STEP1_SQLITE[] =
    "CREATE TABLE courses (digest TEXT NOT NULL, version INTEGER NOT NULL,"
    " name TEXT NOT NULL, text TEXT NOT NULL, PRIMARY KEY (digest, version));"
    "CREATE TABLE races (id INTEGER PRIMARY KEY AUTOINCREMENT, sha TEXT NOT NULL UNIQUE,"
    " digest TEXT NOT NULL, version INTEGER NOT NULL, driver TEXT NOT NULL,"
    " race_ms INTEGER NOT NULL, lap1_ms INTEGER NOT NULL, lap2_ms INTEGER NOT NULL,"
    " lap3_ms INTEGER NOT NULL, date_ms INTEGER NOT NULL, listed INTEGER NOT NULL DEFAULT 1,"
    " bytes BLOB NOT NULL);"
    "CREATE INDEX races_board ON races (digest, version, listed, driver, race_ms, date_ms, id);"
    "CREATE INDEX races_driver ON races (driver);";
static const char STEP1_POSTGRESQL[] =
    "CREATE TABLE courses (digest TEXT NOT NULL, version INTEGER NOT NULL,"
    " name TEXT NOT NULL, text TEXT NOT NULL, PRIMARY KEY (digest, version));"
    "CREATE TABLE races (id BIGSERIAL PRIMARY KEY, sha TEXT NOT NULL UNIQUE,"
    " digest TEXT NOT NULL, version INTEGER NOT NULL, driver TEXT NOT NULL,"
    " race_ms INTEGER NOT NULL, lap1_ms INTEGER NOT NULL, lap2_ms INTEGER NOT NULL,"
    " lap3_ms INTEGER NOT NULL, date_ms BIGINT NOT NULL, listed INTEGER NOT NULL DEFAULT 1,"
    " bytes BYTEA NOT NULL);"
    "CREATE INDEX races_board ON races (digest, version, listed, driver, race_ms, date_ms, id);"
    "CREATE INDEX races_driver ON races (driver);";

const Migration MIGRATIONS[] = {
    {1, STEP1_SQLITE, STEP1_POSTGRESQL},
};
const int MIGRATION_COUNT = sizeof MIGRATIONS / sizeof MIGRATIONS[0];
