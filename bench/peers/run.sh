#!/usr/bin/env bash
# Runs the peer benchmark: installs hp2xx and Ghostscript when they are
# missing (as root; otherwise says what to install and measures without
# them), builds the tree in build/, and runs build/bench/peers/peers_bench
# with the arguments given (for example --runs=5 or --workloads=MX).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"

missing=()
command -v hp2xx >/dev/null 2>&1 || missing+=(hp2xx)
command -v gs >/dev/null 2>&1 || missing+=(ghostscript)
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "peers: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq </dev/null
    apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
  else
    echo "peers: ${missing[*]} missing (apt-get install ${missing[*]}); measured without them"
  fi
fi

bash scripts/setup.sh
exec build/bench/peers/peers_bench "$@"
