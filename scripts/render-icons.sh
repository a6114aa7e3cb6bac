#!/bin/sh
# Renders the PNG and ICO files in resources/ from their SVG masters with the
# project's own renderer (tools/iconrender), the same SVG engine the program
# uses. Run it after changing a master and commit the results:
#
#   scripts/render-icons.sh [build-dir]     (default: build)
#   scripts/render-icons.sh [build-dir] --sheet /tmp/icons.png
#
# --sheet only draws every icon at 1x and 2x on the window's background.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
icons="$top/resources/icons"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DFOLVAR_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target folvar-iconrender -j2 >/dev/null
render="$build/bin/folvar-iconrender"
export QT_QPA_PLATFORM=offscreen

if [ "${2:-}" = "--sheet" ]; then
    "$render" sheet "$3" "$icons"/*.svg "$icons"/masters/*.svg
    exit 0
fi

# Display height of each bitmap, rendered at four times that (the maker logo,
# shown about 32 high, at two times; its black twin is printed, so larger).
height_of() {
    case "$1" in
        folvar) echo 64 ;;
        folvar_black) echo 128 ;;
        *_logo) echo 64 ;;
        *) echo 96 ;;
    esac
}

for master in "$icons"/masters/*.svg; do
    name=$(basename "$master" .svg)
    "$render" png "$master" "$icons/$name.png" "$(height_of "$name")"
done
"$render" png "$icons/appicon.svg" "$icons/appicon.png" 256
"$render" ico "$icons/appicon.svg" "$top/resources/icon.ico" 16 32 48 256
echo "icons rendered into $icons"
