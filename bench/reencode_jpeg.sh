#!/bin/sh
# Re-encodes JPEG photos with another tool at quality 92 and 4:2:0 chroma, each output
# synced to disk as the batch save does, `jobs` photos at a time (xargs -P), one process
# (or pipe) a photo: vips, ImageMagick, or libjpeg-turbo's own djpeg | cjpeg (the codec in
# separate processes, streaming rows). jpegtran rewrites each photo's coefficients as
# they are (-copy all), the floor of any lossless rewrite.
#   reencode_jpeg.sh <vips|magick|djpeg-cjpeg|jpegtran> <jobs> <output folder> <photo.jpg>...
set -eu
tool=$1
jobs=$2
out=$3
shift 3
case "$tool" in
vips) encode='vips copy "$1" "$o[Q=92,subsample-mode=on]"' ;;
magick) encode='"$(command -v convert-im6.q16 || command -v convert)" "$1" -quality 92 -sampling-factor 2x2,1x1,1x1 "$o"' ;;
djpeg-cjpeg) encode='djpeg "$1" | cjpeg -quality 92 -sample 2x2 -outfile "$o"' ;;
jpegtran) encode='jpegtran -copy all -outfile "$o" "$1"' ;;
*) echo "unknown tool $tool" >&2; exit 2 ;;
esac
for photo in "$@"; do printf '%s\n' "$photo"; done |
    xargs -d '\n' -P "$jobs" -n 1 sh -c 'o="$0/'"$tool"'-$(basename "$1")"; '"$encode"' && sync --data "$o"' "$out"
