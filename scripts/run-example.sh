#!/usr/bin/env bash
# Builds the program and prints the shipped example drawing to a PDF file:
# examples/flange.dwg with examples/pdf.cnf (the generic PDF driver) in a
# batch run, which writes examples/flange.pdf. Arguments, when given, are
# handed to the program instead and run it in examples/ (for instance
# "flange.dwg" shows the main menu with examples/vntdot.cnf; with no
# standard input the session ends at once, as after "End session").
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
cd examples
if (($# > 0)); then
  exec ../build/app/vntdot "$@"
fi
rm -f flange.pdf
../build/app/vntdot flange.dwg -b -cpdf.cnf </dev/null
echo "printed examples/flange.pdf"
