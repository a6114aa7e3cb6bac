#!/usr/bin/env bash
# Runs every test of a build through CTest, with a private JACK server for the
# end-to-end tests. Extra arguments go to ctest (for example -L core).
set -euo pipefail

build_dir=${1:-build}
shift || true
here=$(cd "$(dirname "$0")" && pwd)

export QT_QPA_PLATFORM=offscreen
export JACK_DEFAULT_SERVER="folvar-test-$$"
jack_pid=$("$here/jack-server.sh" start "$JACK_DEFAULT_SERVER" "$build_dir/jackd.log")
trap '"$here/jack-server.sh" stop "$jack_pid"' EXIT

ctest --test-dir "$build_dir" --output-on-failure --parallel 2 "$@"
