#!/usr/bin/env bash
# Builds everything and runs every test: a short bounded run of every fuzz
# target (scripts/run-fuzz.sh), then the whole CTest suite (whose summary
# closes the output).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
bash scripts/run-fuzz.sh 20
ctest --test-dir build --output-on-failure -j "$jobs" </dev/null
