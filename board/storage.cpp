// SPDX-License-Identifier: GPL-3.0-or-later
// storage.cpp: one table of queries, written once with "?" for each value and
// prepared on each connection of either engine; a small pool of connections.
#include "storage.h"

#include "migrations.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// ---- Queries ------------------------------------------------------------------
enum Query {
    // Each name is the index of its text in QUERIES, so the two lists must keep the same order: a
    // query added here needs its text at the same place there.
    Q_PING,
    Q_SCHEMA_VERSION,
    Q_SCHEMA_SET,
    Q_ADD_COURSE,
    Q_ADD_RACE,
    Q_FIND_SHA,
    Q_UNLIST,
    Q_REMOVE,
    Q_REMOVE_DRIVER,
    Q_PLACE_OF,
    Q_AHEAD,
    Q_DRIVERS,
    Q_COURSES,
    Q_COURSE,
    Q_TOP,
    Q_RACE_FILE,
    Q_LISTED_PAGE,
    // Not a query: it gives the size of QUERIES and of the arrays in DbConn.
    QUERY_COUNT
};

// Each driver's best race on one course and version: the first by time, date, id.
#define BEST_OF_EACH_DRIVER                                                                        \
    "WITH best AS (SELECT id, driver, race_ms, lap1_ms, lap2_ms, lap3_ms, date_ms,"                \
    " ROW_NUMBER() OVER (PARTITION BY driver ORDER BY race_ms, date_ms, id) AS n"                  \
    " FROM races WHERE digest = ? AND version = ? AND listed = 1) "

// Values are bound in the order of the "?" marks. BEST_OF_EACH_DRIVER brings the first two, digest
// and version, so Q_TOP takes its limit third and Q_AHEAD takes driver, time, date and id after
// them. The readers below pick columns by position, so a changed SELECT list needs its reader
// changed too.
static const char* const QUERIES[QUERY_COUNT] = {
    "SELECT 1",
    "SELECT COALESCE(MAX(version), 0) FROM board_schema",
    "INSERT INTO board_schema (version) VALUES (?)",
    "INSERT INTO courses (digest, version, name, text) VALUES (?, ?, ?, ?)"
    " ON CONFLICT (digest, version) DO NOTHING",
    "INSERT INTO races (sha, digest, version, driver, race_ms, lap1_ms, lap2_ms, lap3_ms,"
    " date_ms, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (sha) DO NOTHING"
    " RETURNING id",
    "SELECT id FROM races WHERE sha = ?",
    "UPDATE races SET listed = 0 WHERE id = ?",
    "DELETE FROM races WHERE id = ? RETURNING id",
    "DELETE FROM races WHERE driver = ? RETURNING id",
    "SELECT digest, version, driver, race_ms, date_ms FROM races WHERE id = ? AND listed = 1",
    BEST_OF_EACH_DRIVER "SELECT COUNT(*) FROM best WHERE n = 1 AND driver <> ?"
                        " AND (race_ms, date_ms, id) < (?, ?, ?)",
    "SELECT COUNT(DISTINCT driver) FROM races WHERE digest = ? AND version = ? AND listed = 1",
    "SELECT c.digest, c.name, COUNT(r.id), MIN(r.race_ms) FROM courses c JOIN races r"
    " ON r.digest = c.digest AND r.version = c.version AND r.listed = 1 WHERE c.version = ?"
    " GROUP BY c.digest, c.name ORDER BY c.name, c.digest",
    "SELECT c.digest, c.name, COUNT(r.id), MIN(r.race_ms) FROM courses c JOIN races r"
    " ON r.digest = c.digest AND r.version = c.version AND r.listed = 1"
    " WHERE c.digest = ? AND c.version = ? GROUP BY c.digest, c.name",
    BEST_OF_EACH_DRIVER "SELECT id, driver, race_ms, lap1_ms, lap2_ms, lap3_ms, date_ms"
                        " FROM best WHERE n = 1 ORDER BY race_ms, date_ms, id LIMIT ?",
    "SELECT bytes FROM races WHERE id = ? AND listed = 1",
    "SELECT id, version, digest, race_ms, lap1_ms, lap2_ms, lap3_ms, bytes FROM races"
    " WHERE listed = 1 AND id > ? ORDER BY id LIMIT ?",
};

static const int LISTED_PAGE_ROWS = 64; // races --reverify holds in memory at once
// The most connections open at once; a caller beyond them waits in storage_take.
static const int STORAGE_CONNECTIONS = 8;
static const int SQLITE_BUSY_MS = 30000; // a writer waits this long for another's turn
static const unsigned BYTEA_TYPE = 17;   // PostgreSQL's type id of bytea

// ---- Connections --------------------------------------------------------------
enum Engine { ENGINE_SQLITE, ENGINE_POSTGRESQL };

// Used by one thread at a time, the one that took it from the pool, so it has no lock. Prepared
// statements belong to the connection and are made anew on each.
struct DbConn {
    // Says which of lite and pg is in use; the other stays null.
    int engine;
    sqlite3* lite = nullptr;
    PGconn* pg = nullptr;
    sqlite3_stmt* statements[QUERY_COUNT] = {}; // SQLite: prepared on first use
    bool prepared[QUERY_COUNT] = {};            // PostgreSQL: prepared on first use
};

// A race waiting to be stored with the others of its batch.
struct PendingAdd {
    // Points at the caller's own race. Both it and this record live until storage_add returns,
    // which is not before done is true.
    const StoredRace* race;
    int64_t id = 0;
    // Failure is the starting value, so a race whose transaction or savepoint never began needs no
    // further mark.
    StoreResult result = STORE_FAILED;
    std::string why;
    bool done = false;
};

// Two locks with separate duties: lock guards idle and open, addLock guards pending and writing.
// Neither is held while a query runs.
struct Storage {
    int engine;
    std::string where;
    std::mutex lock;
    std::condition_variable freed;
    std::vector<DbConn*> idle;
    // Counts idle connections, those in use and those still being made, and stays at or below
    // STORAGE_CONNECTIONS.
    int open = 0; // connections made and not closed
    // Races to store: one writer at a time commits all that wait, so a batch
    // costs one flush to disk instead of one each.
    std::mutex addLock;
    std::condition_variable added;
    std::vector<PendingAdd*> pending;
    // True while one caller writes a batch with addLock released; the others then wait on added.
    bool writing = false;
};

// One value of a query: a number, a text or bytes.
struct DbValue {
    // The kind decides how a value is bound: as integer, text or blob in SQLite, as text or binary
    // in PostgreSQL.
    enum Kind { NUMBER, TEXT, BYTES } kind;
    std::string text; // the number written out, the text, or the bytes
};
using DbRow = std::vector<std::string>; // each column as text; bytes as they are

// Written out as text because that is how PostgreSQL is sent it; db_run_sqlite turns it back into
// an integer.
static DbValue db_number(int64_t v)
{
    return {DbValue::NUMBER, std::to_string(v)};
}
static DbValue db_text(const std::string& v)
{
    return {DbValue::TEXT, v};
}
static DbValue db_bytes(const std::string& v)
{
    return {DbValue::BYTES, v};
}
static int64_t db_int(const std::string& text)
{
    // An empty text, which is how a NULL column arrives, gives 0.
    return std::strtoll(text.c_str(), nullptr, 10);
}

static void db_close(DbConn* c)
{
    // The statements go first, since sqlite3_close refuses while any remain. Finalizing a null one
    // does nothing, so unused slots need no test.
    for (sqlite3_stmt* st : c->statements)
        sqlite3_finalize(st);
    if (c->lite)
        sqlite3_close(c->lite);
    if (c->pg)
        PQfinish(c->pg);
    delete c;
}

// Statements without values: pragmas, the schema, transactions.
static bool db_exec(DbConn* c, const char* sql, std::string* why)
{
    if (c->engine == ENGINE_SQLITE) {
        char* error = nullptr;
        if (sqlite3_exec(c->lite, sql, nullptr, nullptr, &error) == SQLITE_OK)
            return true;
        *why = error ? error : "SQLite failed";
        // SQLite allocated the message, so it is freed here, after the copy into why.
        sqlite3_free(error);
        return false;
    }
    PGresult* res = PQexec(c->pg, sql);
    ExecStatusType status = PQresultStatus(res);
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        *why = PQerrorMessage(c->pg);
    PQclear(res);
    return ok;
}

// Rows are appended and not cleared, so a caller that uses one vector for two queries must clear
// it between them. With rows null the statement still runs to its end.
static bool db_run_sqlite(DbConn* c, int q, const std::vector<DbValue>& values,
                          std::vector<DbRow>* rows, std::string* why)
{
    // A reference to the connection's slot, so the statement prepared here stays for the next
    // call. A failed prepare leaves it null and the next call tries again.
    sqlite3_stmt*& st = c->statements[q];
    if (!st && sqlite3_prepare_v2(c->lite, QUERIES[q], -1, &st, nullptr) != SQLITE_OK)
        return *why = sqlite3_errmsg(c->lite), false;
    // A statement has to be reset before values can be bound to it; clearing drops what the last
    // call bound.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < values.size(); i++) {
        const DbValue& v = values[i];
        // SQLite counts parameters from 1. SQLITE_TRANSIENT below makes it copy the text, so the
        // values need not outlive the call.
        int at = int(i) + 1;
        if (v.kind == DbValue::NUMBER)
            sqlite3_bind_int64(st, at, db_int(v.text));
        else if (v.kind == DbValue::TEXT)
            sqlite3_bind_text(st, at, v.text.data(), int(v.text.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_blob(st, at, v.text.data(), int(v.text.size()), SQLITE_TRANSIENT);
    }
    int step;
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        DbRow row(size_t(sqlite3_column_count(st)));
        for (int i = 0; i < int(row.size()); i++) {
            const void* data = sqlite3_column_type(st, i) == SQLITE_BLOB
                                   ? sqlite3_column_blob(st, i)
                                   : static_cast<const void*>(sqlite3_column_text(st, i));
            // Asked after the column was read as text: a number is converted by that read, and the
            // length has to be that of the converted form.
            int n = sqlite3_column_bytes(st, i);
            // A NULL column gives no pointer and leaves an empty text in the row.
            if (data)
                row[size_t(i)].assign(static_cast<const char*>(data), size_t(n));
        }
        if (rows)
            rows->push_back(std::move(row));
    }
    bool ok = step == SQLITE_DONE;
    if (!ok)
        *why = sqlite3_errmsg(c->lite);
    sqlite3_reset(st);
    return ok;
}

// "?" becomes "$1", "$2", ... (no query of ours has "?" in a literal).
static std::string db_postgresql_text(const char* sql)
{
    // "VALUES (?, ?)" becomes "VALUES ($1, $2)"; the count runs through the whole text, so the
    // order of the values is the same for both engines.
    std::string out;
    int n = 0;
    for (const char* p = sql; *p; p++)
        out += *p == '?' ? "$" + std::to_string(++n) : std::string(1, *p);
    return out;
}

static bool db_run_postgresql(DbConn* c, int q, const std::vector<DbValue>& values,
                              std::vector<DbRow>* rows, std::string* why)
{
    // The name is known to the server for this session only, which is why prepared is kept per
    // connection. It turns true only after the server accepted the statement, so a failure is
    // tried again.
    std::string name = "q" + std::to_string(q);
    if (!c->prepared[q]) {
        PGresult* res =
            PQprepare(c->pg, name.c_str(), db_postgresql_text(QUERIES[q]).c_str(), 0, nullptr);
        bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        if (!ok)
            return *why = PQerrorMessage(c->pg), false;
        c->prepared[q] = true;
    }
    // The pointers lead into the strings of values, which must stay unchanged until the query has
    // been sent.
    std::vector<const char*> data;
    std::vector<int> lengths, formats;
    for (const DbValue& v : values) {
        data.push_back(v.text.c_str());
        lengths.push_back(int(v.text.size()));
        // Format 1 sends bytes raw with their length, so zero bytes inside a race file survive;
        // text values are read up to their end mark.
        formats.push_back(v.kind == DbValue::BYTES ? 1 : 0);
    }
    // The last 0 asks for results as text, which gives numbers the same form as from SQLite but
    // brings bytea escaped.
    PGresult* res = PQexecPrepared(c->pg, name.c_str(), int(values.size()), data.data(),
                                   lengths.data(), formats.data(), 0);
    ExecStatusType status = PQresultStatus(res);
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        *why = PQerrorMessage(c->pg);
    for (int r = 0; ok && rows && r < PQntuples(res); r++) {
        DbRow row(size_t(PQnfields(res)));
        for (int i = 0; i < int(row.size()); i++) {
            const char* text = PQgetvalue(res, r, i);
            if (PQftype(res, i) != BYTEA_TYPE) {
                row[size_t(i)].assign(text, size_t(PQgetlength(res, r, i)));
                continue;
            }
            // Undoes the escaping of bytea. The result is a new block from libpq, freed with
            // PQfreemem after the copy.
            size_t n = 0;
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
            if (bytes)
                row[size_t(i)].assign(reinterpret_cast<const char*>(bytes), n);
            PQfreemem(bytes);
        }
        rows->push_back(std::move(row));
    }
    // Frees the values that PQgetvalue pointed to; the rows hold copies by now.
    PQclear(res);
    return ok;
}

static bool db_run(DbConn* c, int q, const std::vector<DbValue>& values, std::vector<DbRow>* rows,
                   std::string* why)
{
    return c->engine == ENGINE_SQLITE ? db_run_sqlite(c, q, values, rows, why)
                                      : db_run_postgresql(c, q, values, rows, why);
}

static DbConn* db_connect(int engine, const std::string& where, std::string* why)
{
    DbConn* c = new DbConn;
    c->engine = engine;
    if (engine == ENGINE_POSTGRESQL) {
        c->pg = PQconnectdb(where.c_str());
        // libpq returns a connection object for a failed attempt too. It holds the message and
        // still has to be closed, so why is filled first.
        if (PQstatus(c->pg) != CONNECTION_OK) {
            *why = PQerrorMessage(c->pg);
            db_close(c);
            return nullptr;
        }
        return c;
    }
    // NOMUTEX turns off SQLite's own lock on the connection, which holds only because the pool
    // lends a connection to one caller at a time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // As with libpq, a failed open can leave a handle that carries the message and must be closed.
    if (sqlite3_open_v2(where.c_str(), &c->lite, flags, nullptr) != SQLITE_OK) {
        *why = c->lite ? sqlite3_errmsg(c->lite) : "cannot open SQLite";
        db_close(c);
        return nullptr;
    }
    sqlite3_busy_timeout(c->lite, SQLITE_BUSY_MS);
    // WAL: readers never wait for the writer; FULL: a race answered 201 is on disk.
    if (!db_exec(c, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", why)) {
        db_close(c);
        return nullptr;
    }
    return c;
}

// A connection of the pool, made when none is idle and fewer than the most are open.
static DbConn* storage_take(Storage* s)
{
    std::unique_lock<std::mutex> hold(s->lock);
    // Waits without a time limit until a connection is given back or a place for a new one is
    // free.
    s->freed.wait(hold, [s] { return !s->idle.empty() || s->open < STORAGE_CONNECTIONS; });
    if (!s->idle.empty()) {
        DbConn* c = s->idle.back();
        s->idle.pop_back();
        return c;
    }
    // The place is counted before the lock is let go: connecting can be slow, and other callers
    // may meanwhile take or give connections without opening more than the limit.
    s->open++;
    hold.unlock();
    std::string why;
    DbConn* c = db_connect(s->engine, s->where, &why);
    if (!c) {
        std::fprintf(stderr, "zorvane-board: database: %s\n", why.c_str());
        // The place is given back and one waiter woken, which may then try to connect itself. The
        // caller gets null.
        hold.lock();
        s->open--;
        s->freed.notify_one();
    }
    return c;
}

// Back to the pool; a PostgreSQL connection that broke is closed instead.
static void storage_give(Storage* s, DbConn* c)
{
    // Null is accepted, so storage_add_batch can give back whatever storage_take returned.
    if (!c)
        return;
    bool broken = c->engine == ENGINE_POSTGRESQL && PQstatus(c->pg) != CONNECTION_OK;
    std::lock_guard<std::mutex> hold(s->lock);
    if (broken) {
        db_close(c);
        // The closed connection frees a place, and a later storage_take makes a new one there.
        s->open--;
    } else {
        s->idle.push_back(c);
    }
    // Either way there is now room for exactly one waiter: an idle connection or a free place.
    s->freed.notify_one();
}

// One query on a connection of the pool; false (said on stderr) when it failed.
static bool storage_query(Storage* s, int q, const std::vector<DbValue>& values,
                          std::vector<DbRow>* rows)
{
    // Two calls in a row may run on different connections and share no transaction; work that must
    // hold together goes through storage_add_batch instead.
    DbConn* c = storage_take(s);
    if (!c)
        return false;
    std::string why;
    bool ok = db_run(c, q, values, rows, &why);
    if (!ok)
        std::fprintf(stderr, "zorvane-board: database: %s\n", why.c_str());
    storage_give(s, c);
    return ok;
}

// ---- Life ---------------------------------------------------------------------

bool storage_is_postgresql(const std::string& where)
{
    // rfind with position 0 tests only the start of the text. Anything without one of these
    // prefixes is taken as a SQLite path.
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

static const char* storage_begin(int engine)
{
    // SQLite takes the write lock at once, so two writers never deadlock on an upgrade.
    return engine == ENGINE_SQLITE ? "BEGIN IMMEDIATE" : "BEGIN";
}

// Applies the steps the database lacks, in one transaction (under a lock that
// other boards starting on the same PostgreSQL wait for).
static bool storage_migrate(DbConn* c, std::string* why)
{
    bool pg = c->engine == ENGINE_POSTGRESQL;
    // The table of versions is made before the transaction, as the lock and the version query
    // below both need it to exist.
    if (!db_exec(c, pg ? MIGRATIONS_TABLE_POSTGRESQL : MIGRATIONS_TABLE_SQLITE, why) ||
        !db_exec(c, storage_begin(c->engine), why))
        return false;
    std::vector<DbRow> rows;
    // The lock comes before the version is read: a second board waits here and then sees the steps
    // the first has applied, instead of running them again. In SQLite the immediate transaction
    // does the same.
    bool ok = (!pg || db_exec(c, "LOCK TABLE board_schema IN EXCLUSIVE MODE", why)) &&
              db_run(c, Q_SCHEMA_VERSION, {}, &rows, why) && rows.size() == 1;
    int applied = ok ? int(db_int(rows[0][0])) : 0;
    // Steps run in the order of the array. A database at version 2 skips the steps numbered 1 and
    // 2 and starts with 3.
    for (int i = 0; ok && i < MIGRATION_COUNT; i++) {
        const Migration& m = MIGRATIONS[i];
        if (m.number <= applied)
            continue;
        // The step and its number are written in the same transaction, so the recorded version
        // cannot run ahead of the schema or fall behind it.
        ok = db_exec(c, pg ? m.postgresql : m.sqlite, why) &&
             db_run(c, Q_SCHEMA_SET, {db_number(m.number)}, nullptr, why);
    }
    std::string ignored;
    if (!ok) {
        // Takes back every step of this run. The message of the rollback is dropped, so that why
        // keeps the first error.
        db_exec(c, "ROLLBACK", &ignored);
        return false;
    }
    return db_exec(c, "COMMIT", why);
}

Storage* storage_open(const std::string& where, std::string* why)
{
    Storage* s = new Storage;
    s->engine = storage_is_postgresql(where) ? ENGINE_POSTGRESQL : ENGINE_SQLITE;
    s->where = where;
    // The first connection is made and migrated before the Storage is handed out, so no other
    // thread can see an old schema and no lock is needed yet.
    DbConn* c = db_connect(s->engine, where, why);
    if (!c || !storage_migrate(c, why)) {
        if (c)
            db_close(c);
        delete s;
        return nullptr;
    }
    // The connection used for the migration becomes the first of the pool and has to be counted.
    s->open = 1;
    s->idle.push_back(c);
    return s;
}

void storage_close(Storage* s)
{
    if (!s)
        return;
    // Closes idle connections only, so it must be called after every other call on this Storage
    // has returned.
    for (DbConn* c : s->idle)
        db_close(c);
    delete s;
}

bool storage_ping(Storage* s)
{
    std::vector<DbRow> rows;
    return storage_query(s, Q_PING, {}, &rows) && rows.size() == 1;
}

int storage_schema_version(Storage* s)
{
    std::vector<DbRow> rows;
    // -1 means the version could not be read; a database with no step applied gives 0.
    if (!storage_query(s, Q_SCHEMA_VERSION, {}, &rows) || rows.size() != 1)
        return -1;
    return int(db_int(rows[0][0]));
}

// ---- Writing ------------------------------------------------------------------

static StoreResult storage_add_in(DbConn* c, const StoredRace& r, int64_t* id, std::string* why)
{
    std::vector<DbRow> rows;
    // The course is written along with the race because the lists join the two tables. A course
    // already known for this version keeps its first name and text.
    if (!db_run(
            c, Q_ADD_COURSE,
            {db_text(r.digest), db_number(r.version), db_text(r.courseName), db_text(r.courseText)},
            nullptr, why) ||
        !db_run(c, Q_ADD_RACE,
                {db_text(r.sha), db_text(r.digest), db_number(r.version), db_text(r.driver),
                 db_number(r.raceMs), db_number(r.lapMs[0]), db_number(r.lapMs[1]),
                 db_number(r.lapMs[2]), db_number(r.dateMs), db_bytes(r.bytes)},
                &rows, why))
        return STORE_FAILED;
    // RETURNING gives a row only for an insert that took place. No row means the same sha is
    // already stored, and its id is looked up below.
    if (rows.size() == 1) {
        *id = db_int(rows[0][0]);
        return STORE_NEW;
    }
    // rows is still empty here, so the size counts only this query's answer.
    if (!db_run(c, Q_FIND_SHA, {db_text(r.sha)}, &rows, why) || rows.size() != 1)
        return STORE_FAILED;
    *id = db_int(rows[0][0]);
    return STORE_SAME;
}

// One transaction for the batch; each race behind a savepoint of its own, so a
// race the database refuses takes only itself back.
static void storage_add_batch(Storage* s, const std::vector<PendingAdd*>& batch)
{
    DbConn* c = storage_take(s);
    std::string why = "the database cannot be reached";
    // Without a connection the text above is the reason; if BEGIN fails, the database's message
    // replaces it. In both cases every race of the batch gets the reason and none is tried.
    bool begun = c && db_exec(c, storage_begin(c->engine), &why);
    for (PendingAdd* p : batch) {
        if (!begun) {
            p->why = why;
            continue;
        }
        std::string ignored;
        // The name is used again for each race. A savepoint rolled back to still exists, but the
        // next one of that name hides it and COMMIT ends them all.
        if (!db_exec(c, "SAVEPOINT one_race", &p->why))
            continue;
        p->result = storage_add_in(c, *p->race, &p->id, &p->why);
        // PostgreSQL refuses every statement after an error until the savepoint is rolled back to,
        // so without this one bad race would fail those after it.
        db_exec(c, p->result == STORE_FAILED ? "ROLLBACK TO one_race" : "RELEASE one_race",
                &ignored);
    }
    // Until the commit nothing is stored for good, so its failure overrides results already set,
    // STORE_NEW among them.
    if (begun && !db_exec(c, "COMMIT", &why)) {
        std::string ignored;
        db_exec(c, "ROLLBACK", &ignored);
        for (PendingAdd* p : batch) {
            p->result = STORE_FAILED;
            p->why = why;
        }
    }
    storage_give(s, c);
}

// Queues the race, then either writes the whole queue or waits for the caller that does. While A
// writes its own race, B, C and D queue up; when A is done, the first of them to wake writes all
// three in one commit and the others find theirs done.
StoreResult storage_add(Storage* s, const StoredRace& race, int64_t* id, std::string* why)
{
    PendingAdd me;
    me.race = &race;
    std::unique_lock<std::mutex> hold(s->addLock);
    s->pending.push_back(&me);
    while (!me.done) {
        if (s->writing) {
            // Waking proves nothing by itself, so the loop looks at done and writing again.
            s->added.wait(hold);
            continue;
        }
        // This caller writes what waits, its own race among them.
        std::vector<PendingAdd*> batch;
        // Empties the queue, so races that arrive during the write form the next batch. This
        // caller's race is surely in it: it is not done, and nobody else is writing.
        batch.swap(s->pending);
        s->writing = true;
        // Released during the database work so that others can queue; holding it would make each
        // batch a single race.
        hold.unlock();
        storage_add_batch(s, batch);
        hold.lock();
        // Marked under the lock. Once it is released an owner may return and its record is gone,
        // so the batch must not be touched after that.
        for (PendingAdd* p : batch)
            p->done = true;
        s->writing = false;
        // All are woken: some have their answer, and one of the rest must become the next writer.
        s->added.notify_all();
    }
    *id = me.id;
    *why = me.why;
    return me.result;
}

bool storage_unlist(Storage* s, int64_t id)
{
    // True means the query ran; an id that does not exist changes no row and still gives true. The
    // race stays in the database but leaves the lists.
    return storage_query(s, Q_UNLIST, {db_number(id)}, nullptr);
}

int64_t storage_remove(Storage* s, int64_t id)
{
    std::vector<DbRow> rows;
    // The query returns one row for each race deleted, so this gives 1, 0 for an unknown id, or -1
    // when it failed.
    return storage_query(s, Q_REMOVE, {db_number(id)}, &rows) ? int64_t(rows.size()) : -1;
}

int64_t storage_remove_driver(Storage* s, const std::string& driver)
{
    std::vector<DbRow> rows;
    // Covers the driver's races on all courses and versions, listed or not, and returns how many
    // went.
    return storage_query(s, Q_REMOVE_DRIVER, {db_text(driver)}, &rows) ? int64_t(rows.size()) : -1;
}

// ---- Reading ------------------------------------------------------------------

bool storage_rank(Storage* s, int64_t id, int64_t* rank, int64_t* of)
{
    // The rank is one more than the number of other drivers whose best race is ahead: two ahead
    // give rank 3. Time decides, then the earlier date, then the lower id. The driver's own races
    // are left out, so a slower second race is ranked against the others only.
    std::vector<DbRow> place, ahead, drivers;
    // Also false for a race that is not listed or does not exist; rank and of are then left as
    // they were.
    if (!storage_query(s, Q_PLACE_OF, {db_number(id)}, &place) || place.size() != 1)
        return false;
    const DbRow& p = place[0];
    DbValue digest = db_text(p[0]), version = db_number(db_int(p[1]));
    if (!storage_query(s, Q_AHEAD,
                       {digest, version, db_text(p[2]), db_number(db_int(p[3])),
                        db_number(db_int(p[4])), db_number(id)},
                       &ahead) ||
        !storage_query(s, Q_DRIVERS, {digest, version}, &drivers) || ahead.size() != 1 ||
        drivers.size() != 1)
        return false;
    *rank = db_int(ahead[0][0]) + 1;
    *of = db_int(drivers[0][0]);
    return true;
}

static CourseRow storage_course_row(const DbRow& row)
{
    // Relies on Q_COURSES and Q_COURSE selecting the same four columns in the same order.
    return CourseRow{row[0], row[1], db_int(row[2]), db_int(row[3])};
}

bool storage_courses(Storage* s, uint32_t version, std::vector<CourseRow>* out)
{
    std::vector<DbRow> rows;
    if (!storage_query(s, Q_COURSES, {db_number(version)}, &rows))
        return false;
    // Cleared only after the query succeeded, so a failure leaves the caller's list as it was.
    out->clear();
    for (const DbRow& row : rows)
        out->push_back(storage_course_row(row));
    return true;
}

bool storage_top(Storage* s, const std::string& digest, uint32_t version, int limit,
                 CourseRow* course, std::vector<TopRow>* out, bool* found)
{
    std::vector<DbRow> rows;
    if (!storage_query(s, Q_COURSE, {db_text(digest), db_number(version)}, &rows))
        return false;
    *found = rows.size() == 1;
    // An unknown course is an answer and not a failure: true with found false, and course and out
    // untouched.
    if (!*found)
        return true;
    *course = storage_course_row(rows[0]);
    // db_run appends, so the course's row would otherwise be read as the first race.
    rows.clear();
    if (!storage_query(s, Q_TOP, {db_text(digest), db_number(version), db_number(limit)}, &rows))
        return false;
    out->clear();
    for (const DbRow& row : rows)
        out->push_back(
            TopRow{db_int(row[0]),
                   row[1],
                   uint32_t(db_int(row[2])),
                   {uint32_t(db_int(row[3])), uint32_t(db_int(row[4])), uint32_t(db_int(row[5]))},
                   db_int(row[6])});
    return true;
}

bool storage_race_file(Storage* s, int64_t id, std::string* bytes, bool* found)
{
    std::vector<DbRow> rows;
    if (!storage_query(s, Q_RACE_FILE, {db_number(id)}, &rows))
        return false;
    *found = rows.size() == 1;
    if (*found)
        *bytes = std::move(rows[0][0]);
    return true;
}

bool storage_each_listed(Storage* s, const std::function<void(const ArchivedRace&)>& each)
{
    // Pages by the last id seen, not by offset, so races unlisted between pages do not shift the
    // rest. With 150 listed races the pages hold 64, 64 and 22, and a fourth, empty one ends the
    // loop.
    int64_t after = 0;
    for (;;) {
        std::vector<DbRow> rows;
        if (!storage_query(s, Q_LISTED_PAGE, {db_number(after), db_number(LISTED_PAGE_ROWS)},
                           &rows))
            return false;
        if (rows.empty())
            return true;
        for (DbRow& row : rows) {
            ArchivedRace r{
                db_int(row[0]),
                uint32_t(db_int(row[1])),
                row[2],
                uint32_t(db_int(row[3])),
                {uint32_t(db_int(row[4])), uint32_t(db_int(row[5])), uint32_t(db_int(row[6]))},
                std::move(row[7])};
            after = r.id;
            // The page's connection is already back in the pool, so the callback may use the same
            // Storage.
            each(r);
        }
    }
}
