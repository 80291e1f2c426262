#!/usr/bin/env bash
# Builds the two Debian packages, checks them with lintian, installs them on this machine with
# dpkg -i, checks what they installed (versions, the unit file with systemd-analyze verify, the
# system user and its owner-only database folder, the server starting as that user) and purges
# them again. Needs root (dpkg); refuses to run when either package is installed already.
#
#   tools/test-packages.sh              build in build/
#   BUILD=other tools/test-packages.sh  another build folder
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
[ "$(id -u)" -eq 0 ] || { echo "dpkg -i needs root: run it as root or with sudo" >&2; exit 1; }
for p in telmora telmora-server; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$p is installed on this machine already; not touching it" >&2
    exit 1
  fi
done
for tool in lintian systemd-analyze; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install lintian systemd)" >&2; exit 1; }
done

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" --target telmora telmora-server telmora_package_docs
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
rm -f "$BUILD"/telmora*_amd64.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
client="$BUILD/telmora_${version}_amd64.deb"
server="$BUILD/telmora-server_${version}_amd64.deb"
ls -l "$client" "$server"

fail() { echo "FAIL: $*" >&2; exit 1; }
echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$client" "$server" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$client" "$server" >/dev/null 2>&1 || fail "lintian reports errors"

echo "== dpkg -i"
cleanup() {
  dpkg --purge telmora telmora-server >/dev/null 2>&1 || true
}
trap cleanup EXIT
dpkg -i "$client" "$server"

echo "== installed"
[ "$(telmora-server --version 2>/dev/null)" = "telmora-server $version" ] || fail "telmora-server --version: $(telmora-server --version 2>&1)"
[ "$(telmora --version)" = "telmora $version" ] || fail "telmora --version: $(telmora --version 2>&1)"
echo "versions: $(telmora --version), $(telmora-server --version 2>/dev/null)"
[ "$(readlink -f /usr/lib/telmora/telmora.conf)" = /etc/telmora/telmora.conf ] || fail "telmora.conf is not beside the program"
dpkg-query -W -f='${Conffiles}\n' telmora telmora-server | grep -q /etc/telmora/telmora.conf || fail "telmora.conf is not a conffile"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/telmora.desktop || fail "the desktop entry"
fi
systemd-analyze verify /lib/systemd/system/telmora-server.service || fail "systemd-analyze verify"
echo "unit file verified"
getent passwd telmora >/dev/null || fail "no system user telmora"
[ "$(stat -c '%U:%G %a' /var/lib/telmora-server)" = "telmora:telmora 700" ] \
  || fail "/var/lib/telmora-server is $(stat -c '%U:%G %a' /var/lib/telmora-server)"
echo "user telmora, /var/lib/telmora-server owner-only"

# The server runs as its user with the packaged options, on a free port.
log=$(mktemp)
set -a; . /etc/default/telmora-server; set +a
opts=${TELMORA_SERVER_OPTS/--port 9090/--port 0}
# shellcheck disable=SC2086
setpriv --reuid=telmora --regid=telmora --init-groups env QT_QPA_PLATFORM=offscreen HOME=/var/lib/telmora-server \
  XDG_RUNTIME_DIR=/var/lib/telmora-server /usr/bin/telmora-server $opts >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  grep -q "listening on" "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "listening on" "$log" || { cat "$log" >&2; fail "the installed server did not start as telmora"; }
kill "$pid"; wait "$pid" || true
[ "$(stat -c '%U %a' /var/lib/telmora-server/telmora.db)" = "telmora 600" ] \
  || fail "the database is $(stat -c '%U %a' /var/lib/telmora-server/telmora.db)"
rm -f "$log"
echo "the server started as telmora with /etc/default/telmora-server; its database is owner-only"

echo "== purge"
dpkg --purge telmora telmora-server
trap - EXIT
[ ! -e /usr/bin/telmora-server ] && [ ! -e /usr/lib/telmora ] && [ ! -e /var/lib/telmora-server ] \
  || fail "files left after the purge"
echo "packages installed, checked and purged"
