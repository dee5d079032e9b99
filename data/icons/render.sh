#!/usr/bin/env bash
# Renders the PNG sizes of the icon from tolmwin.svg (needs rsvg-convert, Debian's librsvg2-bin).
# The PNGs are committed, so only a change of the drawing needs this.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 32 48 256; do
  rsvg-convert --width "$size" --height "$size" tolmwin.svg --output "tolmwin-$size.png"
done
