#!/usr/bin/env bash
# Builds the parser fuzz target with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, seeds its corpus with the example models and
# the test fixtures, and runs it: scripts/fuzz.sh <seconds>. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: scripts/fuzz.sh <seconds>}"
dir=build-fuzz
target=velmora_parse_print_fuzz

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target "$target"

corpus="$dir/fuzz/corpus"
artifacts="$dir/fuzz/artifacts"
mkdir -p "$corpus" "$artifacts"
find examples velmora.core -name '*.velmora' \( -path 'examples/*' -o -path '*/tests/data/*' \) -print0 |
  while IFS= read -r -d '' fixture; do
    cp "$fixture" "$corpus/seed-$(printf '%s' "$fixture" | tr '/' '_')"
  done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -dict=fuzz/velmora.dict \
  -artifact_prefix="$artifacts/" "$corpus"
