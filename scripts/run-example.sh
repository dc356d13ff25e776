#!/usr/bin/env bash
# Builds the program and prints the shipped example drawing to a PDF file
# with the shipped PDF configuration (examples/pdf.cnf), in a batch run, and
# says which file it wrote. Arguments, when given, replace the example
# drawing's name (a drawing in examples/ or a path).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
cd examples
if (($# == 0)); then
  set -- flange.dwg
fi
drawing=$1
shift
if ! ../build/app/vntdot "$drawing" -b -cpdf "$@" </dev/null; then
  echo "run-example: $drawing was not printed" >&2
  exit 1
fi
# The PDF driver names its output after the drawing (%n.pdf), which the
# program takes in lower case, in the directory it ran in.
name=$(basename "$drawing")
name=${name%.*}
echo "Printed $(pwd)/${name,,}.pdf"
