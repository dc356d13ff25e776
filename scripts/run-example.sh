#!/usr/bin/env bash
# Builds the program and runs it on the shipped example drawing with the
# shipped example configuration.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
cd examples
exec ../build/app/vntdot "$@"
