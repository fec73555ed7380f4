#!/usr/bin/env bash
# Builds the fuzz targets (parse/print round trips, the language side of whole loads, whole loads
# on through the engine, whole loads of an imported robot description, the engine's file
# readers, the remote-control frame decoder, the remote-control link of the two-arm fixture) with
# clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz, seeds their
# corpora with the example models, the test fixtures, the round trip's generated systems (not
# the language target's) and fuzz/seeds (the robot target with fuzz/seeds/urdf and the public robot descriptions of
# dart-doc, the engine's file readers with fuzz/seeds/kvo_engine_file_fuzz, the decoder with the
# golden frames of fuzz/seeds/quorl_decode_fuzz and frames written by the Python module
# Messaging_pb2, the link with the frame sequences of fuzz/seeds/quorl_link_fuzz), and runs each,
# as many side by side as there are cores:
# scripts/fuzz.sh <seconds per target> [build tree]. Fails on any finding. Given a build tree
# already configured with clang and -DVELMORA_FUZZ=ON (the sanitizer tree of scripts/test.sh),
# the targets are built there instead of in a tree of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: scripts/fuzz.sh <seconds> [build tree]}"
dir="${2:-build-fuzz}"
targets=(velmora_parse_print_fuzz velmora_language_fuzz velmora_load_fuzz velmora_urdf_fuzz
         kvo_engine_file_fuzz quorl_decode_fuzz quorl_link_fuzz)

if [ $# -lt 2 ]; then
  # -O1 with line tables only: a quarter less to compile than -O2 -g, and stack traces keep
  # their file and line.
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" -DVELMORA_FUZZ=ON \
    -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}" quorl_messages_python

seeds="$dir/fuzz/seeds"
mkdir -p "$seeds"
find examples velmora.core bundles tools/velmora-cli/tests fuzz/seeds -name '*.velmora' \
  \( -path 'examples/*' -o -path '*/tests/data/*' -o -path 'tools/velmora-cli/tests/*' \
     -o -path 'fuzz/seeds/*' \) -print0 |
  while IFS= read -r -d '' fixture; do
    cp "$fixture" "$seeds/seed-$(printf '%s' "$fixture" | tr '/' '_')"
  done
# Flat systems of the round trip's generator, which exercise the load target's round trip. The
# language target goes without them: libFuzzer makes inputs as long as the longest seed (13 KB
# of generated bodies, against 5 KB for the longest fixture), and a load costs about its length.
round_trip_seeds="$dir/fuzz/seeds-round-trip"
mkdir -p "$round_trip_seeds"
"$dir/fuzz/velmora_load_fuzz" --write-round-trip-seeds="$round_trip_seeds"
urdf_seeds="$dir/fuzz/seeds-urdf"
mkdir -p "$urdf_seeds"
{ find fuzz/seeds/urdf /usr/share/doc/dart/data -name '*.urdf' -print0 2>/dev/null || true; } |
  while IFS= read -r -d '' fixture; do
    cp "$fixture" "$urdf_seeds/seed-$(printf '%s' "$fixture" | tr '/ ' '__')"
  done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets run side by side, as many at once as there are cores: each still has a core and
# the whole time to itself, and the run takes its share of the cores' time instead of the sum.
# Where the targets do not share out evenly over the cores, each of the last ones runs as one
# process a core, each for that share of its time, on its one corpus: it still has its whole
# time, and no core idles while one target runs on (seven targets on two cores: 210 s of 60 s
# each, not 240 s). Each run writes a log of its own, printed whole when it fails and by its
# closing lines otherwise.
side_by_side=$(nproc)
spread_from=${#targets[@]}
if [ "${#targets[@]}" -gt "$side_by_side" ]; then
  spread_from=$((${#targets[@]} - ${#targets[@]} % side_by_side))
fi
running=0
failed=()
finish_one() {
  local status=0
  wait -n -p done_pid || status=$?
  running=$((running - 1))
  local target="${pid_target[$done_pid]}"
  local log="$dir/fuzz/log-${pid_log[$done_pid]}"
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "== $target failed (exit $status):"
    cat "$log"
  else
    echo "== $target:"
    tail -n 3 "$log"
  fi
}
declare -A pid_target pid_log
for index in "${!targets[@]}"; do
  target="${targets[$index]}"
  corpus="$dir/fuzz/corpus-$target"
  artifacts="$dir/fuzz/artifacts-$target"
  mkdir -p "$corpus" "$artifacts"
  dict_option=()
  # libFuzzer's entropic schedule scans, for every feature a run covers, the list of features
  # seen fewer than 256 times, which keeps all of them until runs have repeated them that often.
  # The language and load targets cover 10^5 features in runs of tens of milliseconds: the scan
  # took 60 % of their time through their first thousands of runs (the link's, a quarter), so
  # they take the plain schedule.
  schedule_option=()
  case "$target" in
    velmora_language_fuzz | velmora_load_fuzz | quorl_link_fuzz) schedule_option=(-entropic=0) ;;
  esac
  if [ "$target" = velmora_urdf_fuzz ]; then
    cp -n "$urdf_seeds"/* "$corpus"/
    dict_option=(-dict=fuzz/urdf.dict)
  elif [ "$target" = kvo_engine_file_fuzz ]; then
    # The engine's file readers: seeds of their own, whose first byte picks the reader.
    cp -n "fuzz/seeds/$target"/* "$corpus"/
  elif [ "$target" = quorl_link_fuzz ]; then
    # Frame sequences: each frame one byte of length and its bytes.
    cp -n "fuzz/seeds/$target"/* "$corpus"/
  elif [ "$target" = quorl_decode_fuzz ]; then
    # Frames: the golden ones and those the Python module writes.
    cp -n "fuzz/seeds/$target"/* "$corpus"/
    /usr/bin/python3 quorl/interop/interop_test.py --write-frames "$corpus" "$dir/quorl/generated"
  elif [ "$target" = velmora_language_fuzz ]; then
    cp -n "$seeds"/* "$corpus"/
    dict_option=(-dict=fuzz/velmora.dict)
  else
    cp -n "$seeds"/* "$round_trip_seeds"/* "$corpus"/
    dict_option=(-dict=fuzz/velmora.dict)
  fi
  parts=1
  if [ "$index" -ge "$spread_from" ]; then
    parts=$side_by_side
  fi
  for part in $(seq "$parts"); do
    while [ "$running" -ge "$side_by_side" ]; do
      finish_one
    done
    log="$target"
    [ "$parts" -eq 1 ] || log="$target-$part"
    "$dir/fuzz/$target" -max_total_time=$(((seconds + parts - 1) / parts)) -timeout=10 \
      "${dict_option[@]}" "${schedule_option[@]}" \
      -artifact_prefix="$artifacts/" "$corpus" >"$dir/fuzz/log-$log" 2>&1 &
    pid_target[$!]="$target"
    pid_log[$!]="$log"
    running=$((running + 1))
  done
done
while [ "$running" -gt 0 ]; do
  finish_one
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets with findings: ${failed[*]}"
  exit 1
fi
