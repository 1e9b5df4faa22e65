#!/bin/sh
# Draws the kernel library's block pictures (NNN.png, 32 x 32) from bitmaps.txt:
# a rounded box and the block's short text on the key colour (0, 128, 128),
# which the editor shows as the block's background. Needs ImageMagick's convert.
# The lines of drawn class pictures are left to the build.
set -e
cd "$(dirname "$0")"
grep -v '^#' bitmaps.txt | while read -r number text; do
    [ -n "$number" ] || continue
    # A class's own picture, drawn by the build.
    case "$text" in "class "*) continue ;; esac
    convert -size 32x32 xc:'rgb(0,128,128)' \
        -fill 'rgb(235,242,250)' -stroke 'rgb(40,70,120)' -strokewidth 1 -draw 'roundrectangle 2,4 29,27 4,4' \
        -stroke none -fill 'rgb(20,40,90)' -font DejaVu-Sans-Bold -pointsize 11 -gravity center \
        -annotate +0+0 "$text" -alpha off -depth 8 -define png:color-type=2 "$number.png"
done
