#!/usr/bin/env bash
# Runs the configurator against a simulated demo Kestal: a private JACK server,
# `kestal-sim --spare --demo` on it, and the window. Firmware updates work
# through the stand-in programmer library, whose state lives in a temporary
# folder. The unit runs firmware 553; the temporary folder holds
# kestal-v600.kbf, an update across 6.0.0 that erases the unit, so the window's
# restore from the backup can be tried. Closing the window stops the simulator
# and the server.
# Without a display the window runs under Xvfb, unseen; Ctrl-C ends it.
#   scripts/demo.sh [BUILD_DIR]
set -euo pipefail

build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
bin="$build_dir/bin"
for program in folvar-configurator kestal-sim kestalctl; do
    [ -x "$bin/$program" ] || { echo "$bin/$program is missing: build first (make demo does)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/folvar-demo.XXXXXX")
jack_pid=""
sim_pid=""
stop_all() {
    exec 3>&- 2>/dev/null || true # the simulator ends with its input
    if [ -n "$sim_pid" ]; then
        for _ in $(seq 1 25); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.2; done
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    [ -z "$jack_pid" ] || "$here/jack-server.sh" stop "$jack_pid"
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# The demo's data folder, with its own song library seeded with the demo
# repertoire: the user's library and backups are left alone.
export XDG_DATA_HOME="$work/data"
"$here/seed-library.sh" "$build_dir" "$XDG_DATA_HOME/Folvar Controllers/Folvar Configurator/library.sqlite" \
    >"$work/seed.log" 2>&1 || { cat "$work/seed.log" >&2; exit 1; }

export JACK_DEFAULT_SERVER="folvar-demo-$$"
jack_pid=$("$here/jack-server.sh" start "$JACK_DEFAULT_SERVER" "$work/jackd.log")

export FOLVAR_DFU_SIM_DIR="$work/dfu"
mkdir -p "$FOLVAR_DFU_SIM_DIR"
# A firmware package as a release is built: the stand-in library reads the
# version the flashed unit reports from the image's marker.
make_package() {
    local version=$1 image="$work/firmware-$1.bin" crc
    { head -c 4096 /dev/zero; printf 'FOLVARFW:%s' "$version"; } >"$image"
    crc=$(gzip -c "$image" | tail -c 8 | od -An -tu4 -N4 | tr -d ' ')
    printf '{"version": %s, "crc": %s}\n' "$version" "$crc" >"$work/manifest-$version.json"
    "$bin/kestalctl" container merge "$image" "$work/manifest-$version.json" "$work/kestal-v$version.kbf" >/dev/null
}
make_package 600

mkfifo "$work/sim-input"
"$bin/kestal-sim" --spare --demo --firmware 553 <"$work/sim-input" >"$work/sim.log" 2>&1 &
sim_pid=$!
exec 3>"$work/sim-input" # held open until the end: the simulator reads commands from it
for _ in $(seq 1 50); do
    grep -q '^ready' "$work/sim.log" && break
    kill -0 "$sim_pid" 2>/dev/null || { cat "$work/sim.log" >&2; exit 1; }
    sleep 0.2
done
grep -q '^ready' "$work/sim.log" || { echo "kestal-sim did not get ready:" >&2; cat "$work/sim.log" >&2; exit 1; }
echo "Simulated Kestal (spare port, demo data, firmware 553) is on JACK server $JACK_DEFAULT_SERVER."
echo "To try an update across 6.0.0 and the restore after it, load $work/kestal-v600.kbf on the update page."

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$bin/folvar-configurator"
else
    echo "No display found: the window runs under Xvfb and cannot be seen. Press Ctrl-C to stop."
    xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$bin/folvar-configurator"
fi
