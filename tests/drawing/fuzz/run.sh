#!/usr/bin/env bash
# A short, bounded run of the drawing reader fuzz target.
# Usage: tests/drawing/fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?build directory}
seconds=${2:-20}
fuzz_dir="$build/tests/drawing/fuzz"
if [[ ! -x "$fuzz_dir/drawing_reader_fuzz" ]]; then
  echo "fuzz: drawing_reader_fuzz was not built (no clang with libFuzzer); skipped"
  exit 0
fi
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$fuzz_dir"/seeds/*.dwg "$corpus"/
"$fuzz_dir/drawing_reader_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$fuzz_dir/" "$corpus" \
  >"$fuzz_dir/last-run.log" 2>&1 || { tail -40 "$fuzz_dir/last-run.log"; exit 1; }
grep -E "^Done|number_of_executed_units" "$fuzz_dir/last-run.log" || true
