#!/usr/bin/env bash
# Configures and builds one build tree, all of it or the targets named:
#     scripts/build.sh [--target TARGET]... <build-dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
while [ "${1:-}" = --target ]; do
  targets+=("$2")
  shift 2
done
dir="$1"; shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" --target "${targets[@]}"
else
  cmake --build "$dir"
fi
