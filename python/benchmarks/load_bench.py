"""load_from_string of the load benchmark's model through the Python module, against the same
load by a small C++ program (kvovelmora_load_timer) in the same run, and the cost of a trivial
call of the module.

Run as: /usr/bin/python3 python/benchmarks/load_bench.py BUILD_DIR [SIZE]

The model is the load benchmark's Physics3D system of SIZE boxed bodies (default 1, as its
loading/system_with_builtin_bundles). Nine repetitions on each side, taken in turns after one
untimed batch each (each side first in every other turn), so that a slow spell of a shared
machine falls on both; a repetition is a batch of loads, each in a new simulation, timed load by
load and summed. Printed: the medians and minima per load, and the ratio of the medians (the
goal: at most 1.1). Both processes keep the
memory they free, as the load benchmark does (glibc's tunables, set before this interpreter
starts again), so that neither faults its heap in again at every load, and both run on one
processor, the first this process may use, so that neither has a faster or idler one.
"""

import os
import pathlib
import statistics
import subprocess
import sys
import time

REPETITIONS = 9
LOADS = 10
TRIVIAL_CALLS = 100_000
STEADY_HEAP = "glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432"

if os.environ.get("GLIBC_TUNABLES") != STEADY_HEAP:
    os.environ["GLIBC_TUNABLES"] = STEADY_HEAP
    os.execv(sys.executable, [sys.executable] + sys.argv)
os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})

build = pathlib.Path(sys.argv[1]).resolve()
size = sys.argv[2] if len(sys.argv) > 2 else "1"
sys.path[:0] = [str(build / "python" / "module"), str(build / "kvo-engine-python" / "module")]

import _KvoVelmoraPyApi as api  # noqa: E402  (found in the build tree above)
import kvoengine  # noqa: E402

timer = build / "python" / "benchmarks" / "kvovelmora_load_timer"
bundles = str(pathlib.Path(__file__).resolve().parent)
model = subprocess.run([timer, "--model", size], capture_output=True, text=True,
                       check=True).stdout
native = subprocess.Popen([timer, size, bundles], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          text=True)


def native_loads():
    native.stdin.write("load\n" * LOADS)
    native.stdin.flush()
    return sum(float(native.stdout.readline()) for _ in range(LOADS)) / LOADS


def python_loads():
    took = 0.0
    for _ in range(LOADS):
        simulation = kvoengine.Simulation()
        start = time.perf_counter()
        result = api.load_from_string(simulation, model, bundles)
        took += time.perf_counter() - start
        assert api.Result_errors(result) == ()
        # Released here, as the C++ side releases its result, not in the next timed load.
        del result, simulation
    return took / LOADS


def trivial_call():
    options = api.new_OptParams()
    start = time.perf_counter()
    for _ in range(TRIVIAL_CALLS):
        api.OptParams_model_name(options)
    return (time.perf_counter() - start) / TRIVIAL_CALLS


python_loads()
native_loads()
times = {"python": [], "c++": [], "call": []}
for repetition in range(REPETITIONS):
    # Each side goes first in every other repetition.
    sides = [("python", python_loads), ("c++", native_loads)]
    for side, loads in sides if repetition % 2 == 0 else reversed(sides):
        times[side].append(loads())
    times["call"].append(trivial_call())
native.stdin.close()
native.wait()

for side, unit, scale in [("python", "ms", 1e3), ("c++", "ms", 1e3), ("call", "ns", 1e9)]:
    label = {"python": "load_from_string from Python", "c++": "load_from_string from C++",
             "call": "OptParams_model_name, one call"}[side]
    print(f"{label:32} median {statistics.median(times[side]) * scale:9.3f} {unit}"
          f"   minimum {min(times[side]) * scale:9.3f} {unit}")
ratio = statistics.median(times["python"]) / statistics.median(times["c++"])
print(f"{'Python / C++ (medians)':32} {ratio:.3f}   (goal: at most 1.1)")
