#!/usr/bin/env bash
# Runs each fuzz target for a set time, all at once, and says which failed.
#   run_fuzzers.sh BUILD SECONDS TARGET...
# Each target starts from its kept corpus (tests/fuzz/corpus/<name>/) and its
# regression cases (tests/fuzz/regressions/<name>/); what it finds new goes to
# BUILD/corpus/<name>/, kept between runs, and a crashing input to
# BUILD/crashes/<name>/. A mended crash belongs in the regression folder.
set -u
build=$1 seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
# Every input makes and removes a door folder: on a memory file system that
# costs microseconds, on a disk milliseconds.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
failed=() passed=0
pids=() names=()
for name in "$@"; do
  mkdir -p "$build/corpus/$name" "$build/crashes/$name" "$build/logs"
  dirs=("$build/corpus/$name" "$here/corpus/$name")
  [ -d "$here/regressions/$name" ] && dirs+=("$here/regressions/$name")
  "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$name/" "${dirs[@]}" \
    >"$build/logs/$name.log" 2>&1 &
  pids+=($!) names+=("$name")
done
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/logs/$name.log" | tail -1)
    echo "fuzz $name: ${runs:-0} runs in ${seconds}s, $cov"
  else
    failed+=("$name")
    echo "fuzz $name: FAILED, see $build/logs/$name.log"
    grep -E 'invariant broken|ERROR|SUMMARY|Test unit written' "$build/logs/$name.log" | head -8
  fi
done
echo "fuzz: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
