#!/usr/bin/env bash
# Regenerates the synthetic OpenStreetMap extract and, from it, the client's map files:
#   mapdata/out/as_suwayda_synthetic.osm.pbf
#   client/public/map/as_suwayda.pmtiles, as_suwayda_roads.rgf, as_suwayda_gazetteer.json,
#   ATTRIBUTIONS.txt, fonts/OFL.txt
# The same sources and seed give the same bytes on every run.
#
#   mapdata/regenerate.sh <build-folder> [<output-root>]
#
# <build-folder> holds zelvora-mapdata and zelvora-mapdata-synth; <output-root> (default: the
# repository) receives mapdata/out/ and client/public/map/. The glyph files are copied as they
# are from $GLYPH_SOURCE (default ../shared/mapdata/glyphs beside the repository) when that
# folder exists; otherwise the fonts already in place are kept.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(cd "${1:?usage: regenerate.sh <build-folder> [<output-root>]}" && pwd)
root=${2:-$repo}
seed=1
glyphs=${GLYPH_SOURCE:-$repo/../shared/mapdata/glyphs}

extract=$root/mapdata/out/as_suwayda_synthetic.osm.pbf
map=$root/client/public/map
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$extract")" "$map/fonts"

"$build/zelvora-mapdata-synth" "$here/sources" "$seed" "$extract"
"$build/zelvora-mapdata" roads "$extract" "$map/as_suwayda_roads.rgf"
"$build/zelvora-mapdata" places "$extract" "$here/sources/admin/as-suwayda_subdistricts.csv" \
  "$map/as_suwayda_gazetteer.json"
# One thread: with more, tilemaker's output order inside a tile varies from run to run. Its
# output also varies with the path by which it is given its recipe, so the recipe is copied
# beside the tiles and named relative to that folder.
cp "$here/tiles/tilemaker/config.json" "$here/tiles/tilemaker/process.lua" "$work/"
(cd "$work" && tilemaker --input "$extract" --output "$work/tiles" --threads 1 \
  --config config.json --process process.lua > tilemaker.log 2>&1) ||
  { cat "$work/tilemaker.log" >&2; exit 1; }
"$build/zelvora-mapdata" tiles "$work/tiles" "$here/tiles/archive.json" "$map/as_suwayda.pmtiles"

cp "$here/ATTRIBUTIONS.txt" "$map/ATTRIBUTIONS.txt"
cp "$here/sources/glyphs/OFL.txt" "$map/fonts/OFL.txt"
if [[ -d $glyphs ]]; then
  for stack in "Noto Sans Regular" "Noto Sans Medium"; do
    mkdir -p "$map/fonts/$stack"
    cp "$glyphs/$stack/"*.pbf "$map/fonts/$stack/"
    chmod u+w "$map/fonts/$stack/"*.pbf
  done
else
  echo "regenerate: no glyph folder at $glyphs; keeping the fonts in $map/fonts" >&2
fi
