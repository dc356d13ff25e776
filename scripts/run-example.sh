#!/usr/bin/env bash
# Builds the program and runs it on the shipped example drawing with the
# shipped example configuration (examples/vntdot.cnf). Arguments, when given,
# replace the example drawing's name. With no standard input the session
# ends at once, as after "End session".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
cd examples
if (($# == 0)); then
  set -- flange.dwg
fi
exec ../build/app/vntdot "$@"
