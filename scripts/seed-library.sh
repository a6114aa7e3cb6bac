#!/usr/bin/env bash
# Imports the demo repertoire (tools/demo-library/songs.csv) into a song
# library with kestalctl. Songs already there are skipped, so running it again
# changes nothing.
#   scripts/seed-library.sh [BUILD_DIR] [LIBRARY]
# LIBRARY defaults to the program's own library.sqlite in its data folder.
set -euo pipefail

build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
kestalctl="$build_dir/bin/kestalctl"
[ -x "$kestalctl" ] || { echo "$kestalctl is missing: build first" >&2; exit 1; }
arguments=(library import "$here/../tools/demo-library/songs.csv")
if [ $# -ge 2 ]; then
    arguments+=(--library "$2")
fi
# A second run finds every song there already, which kestalctl reports as
# nothing imported; the seed is then done.
if ! "$kestalctl" "${arguments[@]}"; then
    echo "seed-library: nothing new imported (see above)" >&2
fi
