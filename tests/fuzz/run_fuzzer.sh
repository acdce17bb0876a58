#!/usr/bin/env bash
# Runs one libFuzzer target for a while on a copy of its committed corpus,
# so the corpus in the tree is never changed, and fails on any crash, leak,
# timeout or failed property. A failing input is kept in the artifact
# folder and shown in hex.
# Usage: run_fuzzer.sh TARGET CORPUS SECONDS ARTIFACTS
set -euo pipefail

target=$1 corpus=$2 seconds=$3 artifacts=$4

# Temporary files of the run (the corpus copy, the INI target's files) go
# to memory where there is some: the INI calls sync every write.
base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/pmk-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/corpus" "$work/tmp" "$artifacts"
cp "$corpus"/* "$work/corpus/"

status=0
TMPDIR="$work/tmp" "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -timeout=20 -use_value_profile=1 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" || status=$?

for found in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
  [ -e "$found" ] || continue
  cp "$found" "$artifacts/"
  echo "failing input kept as $artifacts/$(basename "$found"):"
  od -A d -t x1z -v "$found" | head -n 64
done
exit "$status"
