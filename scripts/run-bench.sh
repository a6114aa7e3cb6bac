#!/usr/bin/env bash
# Prints the device link's figures: the session's own cost against the
# in-process simulated unit, then raw round trips and transfers against
# kestal-sim on a private JACK server at 64 and at 256 frames per cycle.
set -euo pipefail

build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bench="$build_dir/bin/folvar-bench"

echo "| Setting | Measure | Time | Round trips | Ratio to round trips x back-to-back round trip |"
echo "|---|---|---|---|---|"
"$bench" --in-process
for period in 64 256; do
    export JACK_DEFAULT_SERVER="folvar-bench-$$-$period"
    jack_pid=$("$here/jack-server.sh" start "$JACK_DEFAULT_SERVER" "$build_dir/jackd-bench.log" "$period")
    status=0
    "$bench" --jack "$period" || status=$?
    "$here/jack-server.sh" stop "$jack_pid"
    [ "$status" -eq 0 ] || exit "$status"
done
