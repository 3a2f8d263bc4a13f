#!/bin/sh
# Renders the main screens of data/QX.MOD to docs/*.png with Debian's
# ansilove (apt-get install ansilove). Run from the repository root after a
# build: tools/make_pictures.sh [BUILD_DIR]
set -e
build=${1:-build}
screens="$build/qubix-screens"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
title='`%Q`7u`4bix - `%O`7r`4iginal `%S`7e`4t!'
blue=$(printf '\033[0;34;47m')

"$screens" ans data/QX.MOD QX1.ANS > "$tmp/start.ans"
"$screens" ans data/QX.MOD QX9.ANS > "$tmp/menu.ans"
"$screens" ans data/QX.MOD QX4.ANS --text 30 8 "$title" --text 53 9 '`$ 4' \
  --text 36 15 "$(printf '\033[0;37;40m         ')" --text 36 16 "         " --text 36 17 "         " \
  > "$tmp/rooms.ans"
"$screens" ans data/QX.MOD QX2.ANS --room data/DEFAULT.DAT 4 3 --text 6 16 "$title" \
  --text 12 21 "$blue 84       " --text 28 21 "$blue 4-3 " > "$tmp/play.ans"
"$screens" ans data/QX.MOD QX2.ANS --room data/DEFAULT.DAT 10 9 --text 6 16 "$title" \
  --text 12 21 "$blue 1460     " --text 28 21 "$blue 10-9" QX7.ANS > "$tmp/solved.ans"
"$screens" ans data/QX.MOD QX14.ANS > "$tmp/scores.ans"

for name in start menu rooms play solved scores; do
  ansilove -q -o "docs/screen-$name.png" "$tmp/$name.ans" >/dev/null
done
