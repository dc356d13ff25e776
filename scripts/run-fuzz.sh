#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ with clang (everything
# instrumented, with AddressSanitizer and UBSan) and runs them all at once,
# each for a bounded time from its seed corpus kept in the tree. A crash,
# leak or failed check ends the script with the end of that target's log;
# the input that caused it is kept in build-fuzz/.
# Usage: scripts/run-fuzz.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seconds=${1:-20}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
if ! command -v clang++ >/dev/null 2>&1 ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     clang++ -fsanitize=fuzzer -x c++ - -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz: clang++ with libFuzzer is missing; the fuzz targets are skipped"
  exit 0
fi

jobs=$(nproc 2>/dev/null || echo 2)
# The build's output is kept in a log, shown only when the build fails
# (a failed build would otherwise end the script without a word).
build_log="$probe/build.log"
if ! { cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DVNTDOT_FUZZ=ON && cmake --build build-fuzz -j "$jobs"; } >"$build_log" 2>&1; then
  echo "fuzz: the build in build-fuzz/ failed:"
  tail -60 "$build_log"
  exit 1
fi

# target, its folder, the longest input, and the folder of its seeds when
# they are not the target folder's seeds/
targets=(
  "drawing_reader_fuzz tests/drawing/fuzz 8192"
  "config_fuzz tests/config/fuzz 4096"
  "kernel_fuzz tests/kernel/fuzz 2048"
  "print_fuzz tests/print/fuzz 8192 tests/drawing/fuzz/seeds"
)
pids=()
for entry in "${targets[@]}"; do
  read -r name folder max_len seeds <<<"$entry"
  corpus="$probe/$name"
  mkdir -p "$corpus"
  cp "${seeds:-$folder/seeds}"/* "$corpus"/
  VNTDOT_HOME="$here/build-fuzz/data" "build-fuzz/$folder/$name" -max_total_time="$seconds" \
    -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/$name-" "$corpus" >"build-fuzz/$name.log" 2>&1 &
  pids+=("$!")
done
failed=0
for i in "${!targets[@]}"; do
  read -r name _ <<<"${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz: $name: $(grep -E '^stat::number_of_executed_units' "build-fuzz/$name.log" | awk '{print $2}') runs, no fault"
  else
    echo "fuzz: $name failed:"
    tail -40 "build-fuzz/$name.log"
    failed=1
  fi
done
exit "$failed"
