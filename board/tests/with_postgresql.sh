#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command against a private PostgreSQL cluster: installs Debian's
# postgresql when missing, makes a cluster in a temporary folder that listens on
# a unix socket there only, gives the command its URL in ZORVANE_BOARD_DATABASE,
# and stops and removes the cluster afterwards. Where no cluster can be started
# it says why and fails: a test that did not run has not passed.
# Usage: with_postgresql.sh COMMAND [ARGUMENT...]
set -eu
PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$PG_BIN" ] || [ ! -x "$PG_BIN/initdb" ]; then
    echo "with_postgresql: installing Debian's postgresql"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    if ! { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends postgresql; }; then
        echo "with_postgresql: cannot run: postgresql cannot be installed here" >&2
        exit 1
    fi
    PG_BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
fi

DIR=$(mktemp -d /tmp/board-pg-XXXXXX)
# initdb refuses root: as root the cluster is the postgres user's, in its own folder.
AS=""
if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$DIR"
    AS="runuser -u postgres --"
fi
stop() {
    $AS "$PG_BIN/pg_ctl" -D "$DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$DIR"
}
trap stop EXIT
if ! $AS "$PG_BIN/initdb" -D "$DIR/data" -A trust -U board >"$DIR/initdb.log" 2>&1; then
    cat "$DIR/initdb.log" >&2
    echo "with_postgresql: cannot run: initdb failed" >&2
    exit 1
fi
if ! $AS "$PG_BIN/pg_ctl" -D "$DIR/data" -o "-k $DIR -h ''" -l "$DIR/log" -w start >/dev/null; then
    cat "$DIR/log" >&2
    echo "with_postgresql: cannot run: the cluster did not start" >&2
    exit 1
fi
export ZORVANE_BOARD_DATABASE="postgresql://board@/postgres?host=$DIR"
"$@"
