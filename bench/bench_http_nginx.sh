#!/bin/sh
# Small calls per second: telmora-server beside nginx serving the same answer bytes. One worker
# each, keep-alive, 8 connections, the same wrk POST load.
#
#   bench/bench_http_nginx.sh [build folder] [seconds]
#
# Needs wrk and nginx (nginx-light). Prints both figures and their ratio.
set -eu

BUILD=${1:-build}
SECONDS_RUN=${2:-10}
SERVER=$BUILD/server/telmora-server
PORT_T=${TELMORA_BENCH_PORT:-19471}
PORT_N=$((PORT_T + 1))
CONNECTIONS=8
THREADS=2

for tool in wrk nginx curl; do
    command -v $tool >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
    command -v $tool >/dev/null 2>&1 || { echo "$tool is missing (apt-get install wrk nginx-light curl)" >&2; exit 1; }
done
[ -x "$SERVER" ] || { echo "no $SERVER: build the telmora-server target" >&2; exit 1; }

DIR=$(mktemp -d)
SPID=
cleanup() {
    [ -n "$SPID" ] && kill "$SPID" 2>/dev/null && wait "$SPID" 2>/dev/null
    [ -f "$DIR/nginx.pid" ] && kill "$(cat "$DIR/nginx.pid")" 2>/dev/null
    sleep 0.2
    rm -rf "$DIR"
}
trap cleanup EXIT INT TERM

"$SERVER" --db "$DIR/bench.db" --demo --scale 1 --workers 1 --port "$PORT_T" --quiet >"$DIR/server.log" 2>&1 &
SPID=$!
for _ in $(seq 1 600); do
    curl -s -o /dev/null "http://127.0.0.1:$PORT_T/datasnap/rest/" && break
    sleep 0.1
done

TOKEN=$(curl -s -X POST -H 'Content-Type: application/json' \
    -d '{"istasyon":"DEMO-MUSTERI","adi":"MUSTERI","sifre":"MUSTERI1","surum":3}' \
    "http://127.0.0.1:$PORT_T/datasnap/rest/oturum/giris" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
[ -n "$TOKEN" ] || { echo "sign-in failed" >&2; cat "$DIR/server.log" >&2; exit 1; }

BODY='{"_parameters":[]}'
PATH_T=/datasnap/rest/TServerMethods1/TeslimVer
curl -s -X POST -H "Authorization: Bearer $TOKEN" -H 'Content-Type: application/json' -d "$BODY" \
    -o "$DIR/answer.json" "http://127.0.0.1:$PORT_T$PATH_T"
grep -q '"result"' "$DIR/answer.json" || { echo "the call failed:" >&2; cat "$DIR/answer.json" >&2; exit 1; }

# nginx answers every POST with the file's bytes (the static module refuses POST, so the 405 is
# turned into the file).
mkdir -p "$DIR/www$(dirname $PATH_T)"
cp "$DIR/answer.json" "$DIR/www$PATH_T"
chmod -R a+rX "$DIR"   # nginx's worker may run as another user
cat >"$DIR/nginx.conf" <<CONF
worker_processes 1;
pid $DIR/nginx.pid;
error_log $DIR/nginx-error.log;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $DIR/body;
    keepalive_requests 1000;
    keepalive_timeout 5;
    default_type application/json;
    server {
        listen 127.0.0.1:$PORT_N;
        root $DIR/www;
        error_page 405 =200 \$uri;
    }
}
CONF
nginx -p "$DIR" -c "$DIR/nginx.conf" 2>/dev/null
sleep 0.3
curl -s -X POST -d "$BODY" -o "$DIR/nginx-answer.json" "http://127.0.0.1:$PORT_N$PATH_T"
cmp -s "$DIR/answer.json" "$DIR/nginx-answer.json" || { echo "nginx does not serve the same bytes" >&2; exit 1; }

cat >"$DIR/post.lua" <<LUA
wrk.method = "POST"
wrk.body = '$BODY'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer $TOKEN"
LUA

rate() {
    wrk -t$THREADS -c$CONNECTIONS -d${SECONDS_RUN}s -s "$DIR/post.lua" "$1" >"$DIR/wrk.txt"
    if grep -q "Non-2xx" "$DIR/wrk.txt"; then
        echo "non-2xx answers from $1:" >&2
        cat "$DIR/wrk.txt" >&2
        exit 1
    fi
    awk '/Requests\/sec/ {print $2}' "$DIR/wrk.txt"
}

echo "answer: $(wc -c <"$DIR/answer.json") bytes; wrk -t$THREADS -c$CONNECTIONS -d${SECONDS_RUN}s POST; load: $(cut -d' ' -f1-3 /proc/loadavg)"
T=$(rate "http://127.0.0.1:$PORT_T$PATH_T")
N=$(rate "http://127.0.0.1:$PORT_N$PATH_T")
echo "telmora-server (1 worker): $T calls/s"
echo "nginx (1 worker):          $N calls/s"
awk -v t="$T" -v n="$N" 'BEGIN { printf "ratio: %.2fx\n", t / n }'
