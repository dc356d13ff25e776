#!/usr/bin/env bash
# Builds everything and runs every test: a short bounded fuzz run of the
# drawing reader, then the whole CTest suite (whose summary closes the output).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
bash tests/drawing/fuzz/run.sh build 20
ctest --test-dir build --output-on-failure -j "$jobs" </dev/null
