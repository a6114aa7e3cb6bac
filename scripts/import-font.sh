#!/bin/sh
# Re-creates resources/fonts/ from the Outfit font's npm packages. A developer
# tool only: the build never downloads anything. Needs npm, woff2_decompress
# (Debian's woff2) and python3 with fontTools (Debian's python3-fonttools).
#
# Qt 6.4 registers only the default instance (Thin) of a variable font, so the
# program ships the four static weights it uses. Their name tables carry the
# family "Outfit Thin"; this script renames them to "Outfit" so that the style
# sheet's font-family matches. The font has no Reserved Font Name, so the SIL
# Open Font License allows this.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/resources/fonts"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cd "$tmp"
npm pack --silent @fontsource/outfit >/dev/null
tar xzf fontsource-outfit-*.tgz

for pair in 400:Regular 500:Medium 600:SemiBold 700:Bold; do
    weight=${pair%%:*}
    style=${pair#*:}
    woff2_decompress "package/files/outfit-latin-$weight-normal.woff2"
    python3 - "package/files/outfit-latin-$weight-normal.ttf" "$style" "$tmp/$style.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont

src, style, dst = sys.argv[1:4]
font = TTFont(src)
names = font["name"]
ribbi = style in ("Regular", "Bold")
family = "Outfit" if ribbi else "Outfit " + style
for record in list(names.names):
    if record.nameID in (1, 2, 3, 4, 6, 16, 17):
        names.removeNames(nameID=record.nameID)
names.setName(family, 1, 3, 1, 0x409)
names.setName(style if ribbi else "Regular", 2, 3, 1, 0x409)
names.setName("Outfit " + style + ";fontsource", 3, 3, 1, 0x409)
names.setName("Outfit " + style, 4, 3, 1, 0x409)
names.setName("Outfit-" + style, 6, 3, 1, 0x409)
names.setName("Outfit", 16, 3, 1, 0x409)
names.setName(style, 17, 3, 1, 0x409)
font.save(dst)
PY
done

cp Regular.ttf "$out/Outfit.ttf"
for style in Medium SemiBold Bold; do
    cp "$style.ttf" "$out/Outfit-$style.ttf"
done
cp package/LICENSE "$out/OFL.txt"
echo "fonts written to $out"
