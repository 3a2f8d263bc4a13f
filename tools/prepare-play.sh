#!/bin/sh
# Lays out a door folder for a local game: the screen library and the default
# zone set from data/, kept when they are already there so that a sysop's
# edits in the play folder survive.
set -e
dir=$1
mkdir -p "$dir"
for f in QX.MOD DEFAULT.DAT; do
  if [ -f "data/$f" ] && [ ! -f "$dir/$f" ]; then cp "data/$f" "$dir/$f"; fi
done
