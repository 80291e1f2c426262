#!/bin/sh
# A throw-away PostgreSQL cluster for the tests: its own folder, a loopback port, trust
# authentication, no durability (fsync off). Run as an unprivileged user; started as root, the
# cluster runs as "nobody".
#
#   tools/pgtest.sh start DIR   initdb into DIR/data, start it, write its URI to DIR/url
#   tools/pgtest.sh stop DIR    stop it and remove DIR
set -eu

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: pgtest.sh start|stop DIR" >&2; exit 2; }

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] && [ -x "$bin/initdb" ] || { echo "pgtest.sh: PostgreSQL is missing (package postgresql)" >&2; exit 1; }

as_owner() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

case $cmd in
start)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir/sock"
    [ "$(id -u)" = 0 ] && chown -R nobody "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U telmora --auth=trust --encoding=UTF8 --locale=C -N >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    # A free port: try a few from a random start.
    port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom) % 20000 ))
    tries=0
    until as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir/sock -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=400 -c shared_buffers=64MB" \
        start >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ $tries -ge 5 ]; then
            cat "$dir/server.log" >&2
            exit 1
        fi
        port=$((port + 17))
    done
    # No GSSAPI negotiation: the cluster has no Kerberos, and the Kerberos libraries libpq would
    # load leave a dynamic TLS block that the sanitized build's leak check cannot read at exit.
    echo "postgresql://telmora@127.0.0.1:$port/postgres?gssencmode=disable" >"$dir/url"
    cat "$dir/url"
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: pgtest.sh start|stop DIR" >&2
    exit 2
    ;;
esac
