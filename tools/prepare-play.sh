#!/bin/sh
# Lays out a door folder for a local game: the screen library, the default
# zone set and a sample node configuration from data/. A copy already in the
# folder is replaced only by a newer one from data/, so a sysop's edits made
# in the play folder survive.
set -e
dir=$1
mkdir -p "$dir"
for f in QX.MOD DEFAULT.DAT QUBIX.1; do
  if [ -f "data/$f" ]; then cp -u "data/$f" "$dir/$f"; fi
done
