#!/bin/sh
# windows-ico.sh PNG ICO: writes an icon file holding one picture, the
# 256x256 PNG given (as Windows reads icons since Vista): the header, one
# directory entry (size 0 meaning 256, 32 bits a pixel), then the PNG.
set -eu
size=$(wc -c < "$1")
byte() { printf "\\$(printf %03o "$1")"; }
le32() { byte $(($1 & 255)); byte $((($1 >> 8) & 255)); byte $((($1 >> 16) & 255)); byte $((($1 >> 24) & 255)); }
{
  printf '\000\000\001\000\001\000'          # reserved, type 1 (icon), one picture
  printf '\000\000\000\000\001\000\040\000'  # 256 x 256, no palette, 1 plane, 32 bits
  le32 "$size"
  le32 22                                    # the picture follows the entry
  cat "$1"
} > "$2.part"
mv "$2.part" "$2"
