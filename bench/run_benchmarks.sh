#!/usr/bin/env bash
# Runs every benchmark program of BUILD, then the whole-process figures of
# the door built there. Each figure is printed beside its goal.
#   run_benchmarks.sh BUILD [whole_process.py options]
set -eu
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
for program in "$build"/*_bench; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program") (goal: none set; bytes and time are reported)"
  "$program" --benchmark_counters_tabular=true
done
"$build"/qubix-bench-year
echo "== the door process"
/usr/bin/python3 "$here/whole_process.py" "$build" "$@"
