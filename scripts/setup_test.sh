#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/setup in its three ways (root, sudo without a password, neither)
# against stand-ins for dpkg-query, id, sudo and apt-get on the PATH: no
# package on this machine is touched.
set -uo pipefail
setup=$(cd "$(dirname "$0")" && pwd)/setup
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT

cat >"$fake/dpkg-query" <<'SH'
#!/bin/sh
status=0
for p in "$@"; do
    case $p in -*) continue ;; esac
    case " $FAKE_INSTALLED " in *" $p "*) echo "installed $p" ;; *) status=1 ;; esac
done
exit $status
SH
cat >"$fake/id" <<'SH'
#!/bin/sh
echo "$FAKE_UID"
SH
cat >"$fake/sudo" <<'SH'
#!/bin/sh
[ "$FAKE_SUDO" = ok ] || exit 1
[ "$1" = -n ] && shift
[ "$1" = true ] && exit 0
FAKE_VIA_SUDO=yes exec "$@"
SH
cat >"$fake/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $* sudo=${FAKE_VIA_SUDO:-no} frontend=${DEBIAN_FRONTEND:-}" >>"$FAKE_LOG"
SH
chmod +x "$fake"/*

play="cmake ninja-build g++ make pkg-config libncurses-dev libasound2-dev libpugixml-dev libzip-dev nlohmann-json3-dev libxml2-dev libcsv-dev libcli11-dev libboost-dev libsodium-dev libssl-dev node-xterm"
failures=0
# check NAME JOB INSTALLED UID SUDO WANT_STATUS WANT_OUT WANT_ERR WANT_LOG
check() {
    local name=$1 job=$2 installed=$3 uid=$4 sudo=$5 want_status=$6 want_out=$7 want_err=$8 want_log=$9
    local log=$fake/log out err status
    rm -f "$log"; touch "$log"
    out=$(env -u DEBIAN_FRONTEND PATH="$fake:$PATH" FAKE_INSTALLED="$installed" FAKE_UID="$uid" FAKE_SUDO="$sudo" FAKE_LOG="$log" \
          "$setup" "$job" 2>"$fake/err")
    status=$?
    err=$(cat "$fake/err")
    if [[ $status != "$want_status" || $out != "$want_out" || $err != "$want_err" ||
          $(cat "$log") != "$want_log" ]]; then
        echo "FAIL: $name"
        echo "  status $status (want $want_status)"
        echo "  stdout: $out"; echo "  want:   $want_out"
        echo "  stderr: $err"; echo "  want:   $want_err"
        echo "  apt-get: $(cat "$log")"; echo "  want:    $want_log"
        failures=$((failures + 1))
    fi
}

check "nothing missing: silent, no apt-get" play "$play" 1000 no 0 "" "" ""
check "root installs what the tests lack" test "$play libgtest-dev chromium bash-completion" 0 no 0 \
    "$setup: installing libvterm-dev tmux r-cran-psych strace openssl" "" \
    "apt-get update -qq sudo=no frontend=
apt-get install -y -qq libvterm-dev tmux r-cran-psych strace openssl sudo=no frontend=noninteractive"
check "a user with sudo without a password" bench "$play" 1000 ok 0 \
    "$setup: installing libbenchmark-dev strace" "" \
    "apt-get update -qq sudo=yes frontend=
apt-get install -y -qq libbenchmark-dev strace sudo=yes frontend=noninteractive"
check "neither: the one line to run, status 1" play "cmake g++ make" 1000 no 1 "" \
    "$setup: these packages are missing; install them, then run make again:
  sudo apt-get install -y ninja-build pkg-config libncurses-dev libasound2-dev libpugixml-dev libzip-dev nlohmann-json3-dev libxml2-dev libcsv-dev libcli11-dev libboost-dev libsodium-dev libssl-dev node-xterm" ""
check "an unknown job is a usage error" tset "" 0 no 2 "" "usage: $setup play|test|bench|fuzz|ci" ""

[[ $failures -eq 0 ]] && echo "setup: all ways behave" 
exit $((failures > 0))
