#!/bin/sh
# Draws the batch save's watermarks onto one photo with ImageMagick and writes it as JPEG
# at quality 92: three rotated texts with blurred shadows and two pictures at partial
# opacity, each on a layer cropped to the watermark, as the application composes them.
#   save_with_imagemagick.sh <input.jpg> <picture.png> <output.jpg>
set -eu
input=$1
picture=$2
output=$3
# The suite's own ImageMagick, not a wrapper ahead of it on the PATH.
im=$(command -v convert-im6.q16 || command -v convert)
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# text_layer <text> <angle>: white text over its blurred dark shadow, turned by angle.
text_layer() {
    printf '%s\n' "(" -size 2400x420 xc:none -font "$font" -pointsize 200 \
        "(" -size 2400x420 xc:none -font "$font" -pointsize 200 -fill "rgba(0,0,0,0.33)" \
            -annotate +46+286 "$1" -channel A -blur 0x8 +channel ")" -composite \
        -fill "rgba(255,255,255,0.8)" -annotate +40+280 "$1" \
        -background none -rotate "$2" ")"
}

# picture_layer <width>x<height> <angle>: the picture scaled, at 70 % opacity, turned.
picture_layer() {
    printf '%s\n' "(" "$picture" -resize "$1!" -alpha set -channel A -evaluate multiply 0.7 +channel \
        -background none -rotate "$2" ")"
}

# shellcheck disable=SC2046  # the layers are split into arguments on purpose
IFS='
'
exec "$im" -limit memory 4GiB -limit map 8GiB "$input" \
    $(text_layer "© Lumora 2024" -15) -geometry +300+400 -composite \
    $(text_layer "Tessivo Photography" 20) -geometry +2800+1800 -composite \
    $(text_layer "All rights reserved" 0) -geometry +1200+3200 -composite \
    $(picture_layer 900x600 10) -geometry +4600+300 -composite \
    $(picture_layer 600x400 -25) -geometry +400+2600 -composite \
    -quality 92 "$output"
