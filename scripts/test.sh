#!/usr/bin/env bash
# Installs what is needed, checks the format, then builds with warnings as errors and runs
# every test: the plain build, the build under AddressSanitizer + UndefinedBehaviorSanitizer,
# and a short run of the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

scripts/check-format.sh

# Every option the runs below rely on is set here: a tree configured before (the example
# script's builds without tests) keeps its cached options otherwise. A ctest that finds no test
# fails.
# The plain tree is optimised, with NDEBUG; line tables are all a failing test's stack needs, and
# they compile and link faster than full debug information. -O1 rather than the release's -O2:
# the tree compiles in a sixth less CPU time (1,340 s against 1,590 s on two cores), and its tests
# take the same (340 s against 350 s).
scripts/build.sh build -DVELMORA_TESTS=ON -DVELMORA_BENCHMARKS=ON -DVELMORA_WERROR=ON \
  -DVELMORA_SANITIZE=OFF -DVELMORA_FUZZ=OFF -DVELMORA_TESTS_PER_PROGRAM=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One clang tree serves the sanitizer run and the fuzz targets, so the libraries are compiled
# once for both: AddressSanitizer + UndefinedBehaviorSanitizer everywhere, the fuzzers' coverage
# in the libraries under test. -O1 with line tables only: a sanitizer report keeps its file and
# line, and the fuzz targets run at a useful speed. The plain run above has already run every
# test alone; here each test program runs all its tests in one process, which spares a
# sanitizer start-up per test.
# A tree configured before with another compiler is started afresh: CMake, changing the compiler
# of a configured tree, would drop the options given here.
if [ -f build-sanitize/CMakeCache.txt ] &&
  ! grep -Eq '^CMAKE_CXX_COMPILER:[A-Z]+=(.*/)?clang\+\+$' build-sanitize/CMakeCache.txt; then
  rm -rf build-sanitize
fi
scripts/build.sh build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_TESTS=ON -DVELMORA_WERROR=ON \
  -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DVELMORA_TESTS_PER_PROGRAM=ON
ctest --test-dir build-sanitize --no-tests=error --output-on-failure -j "$jobs"

scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-60}" build-sanitize
