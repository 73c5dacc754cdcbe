#!/usr/bin/env bash
# Regenerates the map files into a scratch folder and fails unless they equal the committed
# ones byte for byte.
#
#   mapdata/regeneration_check.sh <build-folder>
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

GLYPH_SOURCE=$scratch/no-glyphs "$here/regenerate.sh" "$1" "$scratch" > "$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; exit 1; }

status=0
for file in mapdata/out/as_suwayda_synthetic.osm.pbf \
            client/public/map/as_suwayda.pmtiles \
            client/public/map/as_suwayda_roads.rgf \
            client/public/map/as_suwayda_gazetteer.json \
            client/public/map/ATTRIBUTIONS.txt \
            client/public/map/fonts/OFL.txt; do
  if ! cmp -s "$scratch/$file" "$repo/$file"; then
    echo "regeneration differs: $file" >&2
    status=1
  fi
done
exit $status
