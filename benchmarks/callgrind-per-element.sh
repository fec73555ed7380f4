#!/usr/bin/env bash
# Counts with callgrind the instructions a benchmarked function executes per element, at each
# size: the benchmark BENCHMARK/SIZE (and whatever follows in its name: iterations, repeats)
# runs with a tiny minimum time (one iteration, beside any warm-up call of its own) under
# callgrind, which counts only inside FUNCTION (its whole name as callgrind writes it, parameters
# included) and writes one profile per call; the last call's count is divided by
# ELEMENTS-PER-SIZE times the size.
#
#     benchmarks/callgrind-per-element.sh PROGRAM BENCHMARK FUNCTION ELEMENTS-PER-SIZE SIZE...
#
# For example, the instructions per visual of addVisuals:
#     benchmarks/callgrind-per-element.sh build/benchmarks/kvo_osg_benchmark addingVisuals \
#         'kvovelmora::addVisuals(kvovelmora::Result, osg::Group*, bool)' 3 250 1000 4000
set -euo pipefail
[ $# -ge 5 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
program="$1" benchmark="$2" function="$3" perSize="$4"
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in "$@"; do
  rm -f "$work"/out*
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --collect-atstart=no \
    --toggle-collect="$function" --dump-after="$function" "$program" \
    --benchmark_filter="^$benchmark/$size(/.*)?\$" --benchmark_min_time=0.000001 \
    > "$work/log" 2> "$work/valgrind"
  calls=0
  last=0
  for profile in $(find "$work" -name 'out.*' | sort -V); do
    count=$(callgrind_annotate "$profile" |
      awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print ($1 ~ /^[0-9]+$/ ? $1 : 0)}')
    if [ "${count:-0}" -gt 0 ]; then
      calls=$((calls + 1))
      last=$count
    fi
  done
  awk -v size="$size" -v n="$last" -v calls="$calls" -v per="$perSize" -v name="$benchmark" \
    'BEGIN { printf "%s/%s: %.0f instructions in the last of %d calls, %.0f per element\n",
             name, size, n, calls, n / (per * size) }'
done
