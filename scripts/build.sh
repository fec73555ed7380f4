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
# One compile a core. Ninja's default of two more than the cores made the tests' plain tree take
# 12 % more processor time on two cores (1,467 s against 1,304 s, 740 s against 663 s of wall
# time, and 772 against 655 with the two pairs of cores swapped), the compiles crowding each
# other out of the caches.
jobs=(-j "$(nproc)")
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" "${jobs[@]}" --target "${targets[@]}"
else
  cmake --build "$dir" "${jobs[@]}"
fi
