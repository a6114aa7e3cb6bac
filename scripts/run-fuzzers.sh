#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a number of seconds each, on a working
# corpus grown from the committed seeds. A crash, a leak, a time-out or an
# allocation beyond the limits fails the run; its input is printed so that it
# can become a unit test row, and kept in <build>/fuzz-artifacts.
#   scripts/run-fuzzers.sh <build dir> [seconds] [fuzzer names...]
set -uo pipefail

build_dir=${1:?usage: run-fuzzers.sh <build dir> [seconds] [fuzzers...]}
seconds=${2:-60}
shift 2 2>/dev/null || shift $#
here=$(cd "$(dirname "$0")" && pwd)
fuzz_dir="$here/../fuzz"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    names=(container datafile sysex session csv)
fi

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
artifacts="$build_dir/fuzz-artifacts"
mkdir -p "$artifacts"
failed=()

run_one() {
    local name=$1
    local work="$build_dir/fuzz-corpus/$name"
    rm -f "$build_dir/fuzz-$name.status"
    mkdir -p "$work"
    "$build_dir/bin/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=2 \
        -max_len=1048576 -print_final_stats=1 -dict="$fuzz_dir/dict/$name.dict" \
        -artifact_prefix="$artifacts/$name-" "$work" "$fuzz_dir/corpus/$name" >"$build_dir/fuzz-$name.log" 2>&1
    echo $? >"$build_dir/fuzz-$name.status"
}

# As many fuzzers at once as there are cores: the run takes a fraction of
# their sum, and each still has a core of its own for its seconds.
parallel=$(nproc)
for name in "${names[@]}"; do
    echo "== fuzz_$name for ${seconds}s"
    run_one "$name" &
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n
    done
done
wait

for name in "${names[@]}"; do
    binary="$build_dir/bin/fuzz_$name"
    log="$build_dir/fuzz-$name.log"
    status=$(cat "$build_dir/fuzz-$name.status" 2>/dev/null || echo 1)
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
    echo "fuzz_$name: ${runs:-?} executions, exit $status"
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        tail -n 60 "$log"
        for input in $(grep -o "Test unit written to [^ ]*" "$log" | awk '{print $NF}'); do
            echo "-- reproducer $input ($(stat -c %s "$input") bytes), base64:"
            head -c 4096 "$input" | base64
            echo "-- run again with: $binary $input"
        done
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "Fuzzers failed: ${failed[*]}"
    exit 1
fi
