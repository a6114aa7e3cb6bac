#!/usr/bin/env bash
# Starts or stops a private JACK server for the end-to-end tests.
#   scripts/jack-server.sh start NAME LOGFILE [PERIOD]   prints the server's pid
#     (PERIOD: frames per cycle at 48 kHz, 256 when not given)
#   scripts/jack-server.sh stop PID
# A dummy driver needs no sound card; MIDI ports of the programs under test
# meet on this server only.
set -euo pipefail

wait_for_server() {
    local name=$1
    for _ in $(seq 1 50); do
        if JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

case "${1:-}" in
start)
    name=$2
    log=$3
    period=${4:-256}
    export JACK_NO_AUDIO_RESERVATION=1
    # Synchronous mode (-S): a cycle waits for every client, so a timer that
    # wakes late makes the cycle late instead of losing the MIDI it carried.
    jackd -n "$name" -S -R -d dummy -r 48000 -p "$period" >"$log" 2>&1 &
    pid=$!
    if ! wait_for_server "$name"; then
        # Realtime scheduling may be refused on some machines: try without it.
        kill "$pid" 2>/dev/null || true
        jackd -n "$name" -S -d dummy -r 48000 -p "$period" >>"$log" 2>&1 &
        pid=$!
        wait_for_server "$name" || { echo "JACK server '$name' did not start; see $log" >&2; exit 1; }
    fi
    echo "$pid"
    ;;
stop)
    kill "$2" 2>/dev/null || true
    for _ in $(seq 1 25); do
        kill -0 "$2" 2>/dev/null || exit 0
        sleep 0.2
    done
    kill -9 "$2" 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start NAME LOGFILE [PERIOD] | stop PID" >&2
    exit 2
    ;;
esac
