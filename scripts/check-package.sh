#!/usr/bin/env bash
# Builds the Debian packages in a build folder and checks them: the desktop
# entry and metainfo validate, every file lies where it belongs, and the
# programs taken out of the package start.
#
#   scripts/check-package.sh [build-dir]     (default: build)
set -euo pipefail

build_dir=$(cd "${1:-build}" && pwd)
app_id=com.folvar.Configurator

fail() {
    echo "check-package: $*" >&2
    exit 1
}

cmake --build "$build_dir" --parallel 2 --target package >"$build_dir/package.log" 2>&1 \
    || { cat "$build_dir/package.log" >&2; fail "cpack failed"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
main_deb="$build_dir/folvar-configurator_${version}_${arch}.deb"
sim_deb="$build_dir/folvar-configurator-simulator_${version}_${arch}.deb"
[ -f "$main_deb" ] || fail "no $main_deb"
[ -f "$sim_deb" ] || fail "no $sim_deb"

work=$(mktemp -d)
app_pid=
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Each package holds exactly its own files.
list_files() {
    dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|^\./|/|' | sort
}
expect_files() {
    local deb=$1
    shift
    list_files "$deb" | grep -v '/$' >"$work/actual"
    printf '%s\n' "$@" | sort >"$work/expected"
    diff -u "$work/expected" "$work/actual" || fail "$(basename "$deb") does not hold the expected files"
}
expect_files "$main_deb" \
    /usr/bin/folvar-configurator \
    /usr/bin/kestalctl \
    /usr/lib/udev/rules.d/70-folvar-kestal-dfu.rules \
    "/usr/share/applications/$app_id.desktop" \
    /usr/share/doc/folvar-configurator/copyright \
    "/usr/share/metainfo/$app_id.metainfo.xml" \
    "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "/usr/share/icons/hicolor/256x256/apps/$app_id.png" \
    "/usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    /usr/share/man/man1/kestalctl.1.gz
list_files "$main_deb" >"$work/main-list"
grep -qx /usr/lib/folvar-configurator/ "$work/main-list" || fail "the main package lacks the programmer library folder"
expect_files "$sim_deb" \
    /usr/bin/kestal-sim \
    /usr/share/doc/folvar-configurator-simulator/copyright \
    /usr/lib/folvar-configurator/simulator/CubeProgrammer/libCubeProgrammer_API.so

# The dependencies come from the binaries.
depends=$(dpkg-deb --field "$main_deb" Depends)
for library in libqt6widgets6 librtmidi; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg-deb -x "$main_deb" "$work/root"
dpkg-deb -x "$sim_deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net --explain "$work/root/usr/share/metainfo/$app_id.metainfo.xml"
grep -q "version=\"$version\"" "$work/root/usr/share/metainfo/$app_id.metainfo.xml" \
    || fail "the metainfo has no release entry for $version"
for size in 48 256; do
    file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | grep -q "$size x $size" \
        || fail "the ${size} px icon is not ${size} px"
done
man -l "$work/root/usr/share/man/man1/kestalctl.1.gz" >/dev/null 2>"$work/man.err"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the manual page has faults"; }

"$work/root/usr/bin/kestalctl" --help >"$work/help" || fail "kestalctl --help failed"
grep -q '^Usage: kestalctl' "$work/help" || fail "kestalctl --help printed no usage"

# The program starts on the offscreen platform and writes its start-up log.
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data" JACK_NO_START_SERVER=1
"$work/root/usr/bin/folvar-configurator" >"$work/app.out" 2>&1 &
app_pid=$!
log_dir="$XDG_DATA_HOME/Folvar Controllers/Folvar Configurator/logs"
for _ in $(seq 100); do
    if grep -qs "Folvar Configurator starting" "$log_dir"/*.txt; then break; fi
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.out" >&2; fail "the program ended at start-up"; }
    sleep 0.1
done
grep -qs "Folvar Configurator starting" "$log_dir"/*.txt || fail "the program wrote no start-up log"
kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.out" >&2; fail "the program ended at start-up"; }
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=

echo "check-package: $(basename "$main_deb") and $(basename "$sim_deb") are sound"
