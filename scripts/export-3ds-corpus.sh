#!/bin/sh
# Writes every model of Debian's assimp-testmodels that the assimp command reads as a .3ds file
# into the folder given, named after the model's path below the model folder. A model that the
# command cannot read or export is left out; corpus.txt in the folder lists what was written.
#
#   scripts/export-3ds-corpus.sh OUT_DIR [MODEL_DIR]
set -eu

out=${1:?usage: export-3ds-corpus.sh OUT_DIR [MODEL_DIR]}
models=${2:-/usr/share/assimp/models}
command -v assimp > /dev/null || {
    echo "the assimp command is missing (package assimp-utils)" >&2
    exit 1
}
[ -d "$models" ] || {
    echo "no models in $models (package assimp-testmodels)" >&2
    exit 1
}

mkdir -p "$out"
rm -f "$out"/*.3ds "$out/corpus.txt"

# One model ($3, after the model and output folders): its path below the model folder, with /
# and blanks as _, names the copy. Some of the deliberately damaged models make the command
# grow without end, so each export runs within 2 GiB of memory and a minute; the shell's notes
# on exports that crash are not shown.
export_one='
    name=$(printf "%s" "${3#"$1"/}" | tr "/ " "__").3ds
    if (ulimit -v 2097152; timeout 60 assimp export "$3" "$2/$name") > /dev/null 2>&1 &&
        [ -s "$2/$name" ]; then
        printf "%s\n" "$name"
    else
        rm -f "$2/$name"
    fi'

# Reference pictures, sources of other programs and texts are not models.
find "$models" -type f \
    ! -path '*/ReferenceImages/*' ! -path '*/SourceFiles/*' ! -path '*/ParsingFiles/*' \
    ! -iname '*.png' ! -iname '*.jpg' ! -iname '*.jpeg' ! -iname '*.tga' ! -iname '*.bmp' \
    ! -iname '*.dds' ! -iname '*.txt' ! -iname '*.mtl' ! -iname '*.bin' ! -iname '*.xml' \
    ! -iname '*.glsl' ! -iname '*.vert' ! -iname '*.frag' ! -iname '*.skin' \
    ! -name 'LICENSE' ! -name 'README' -print0 |
    xargs -0 -n1 -P3 sh -c "$export_one" export_one "$models" "$out" 2> /dev/null |
    sort > "$out/corpus.txt"
echo "$(wc -l < "$out/corpus.txt") models written to $out"
