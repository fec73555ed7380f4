"""The Python side of the signals and the remote-control link, timed.

Run as: /usr/bin/python3 python/benchmarks/remote_bench.py BUILD_DIR
or as:  remote_bench.py BUILD_DIR signals SIZE   (one untimed send and pop of SIZE signals, for
        counting instructions per signal:
        valgrind --tool=callgrind --collect-atstart=no
                 --toggle-collect=_wrap_InputSignalQueue_send
                 --toggle-collect=_wrap_InputSignalQueue_popSignals
                 /usr/bin/python3 python/benchmarks/remote_bench.py build signals 16000)

- signals: InputSignalQueue.send of N, 4N and 16N real input signals (aimed at the motor
  fixture's input `drive`), then one popSignals, which hands every signal back as its most derived
  class. Printed per size: the median and minimum time of the whole batch and per signal, and the
  ratio of the medians of 16N and N (linear growth: at most 20).

Each measure is taken nine times in one run, after one untimed round; the process runs on one
processor, the first it may use. The time ratio also carries where the data sits: at 16N the
signals and their Python objects outgrow the processor's caches, so linearity is judged by the
instructions per signal (within 1.2 times from N to 16N).
"""

import os
import pathlib
import statistics
import sys
import time

REPETITIONS = 9
SIGNALS = 1000

os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})

build = pathlib.Path(sys.argv[1]).resolve()
source = pathlib.Path(__file__).resolve().parents[2]
sys.path[:0] = [str(build / "python" / "module"), str(build / "kvo-engine-python" / "module"),
                str(build / "python" / "testkit" / "module")]

import _KvoVelmoraPyApi as api  # noqa: E402  (found in the build tree above)
import KvoVelmoraTestKit as kit  # noqa: E402
import kvoengine  # noqa: E402

MODELS = source / "kvo-velmora" / "kvo-velmora.testing" / "models"


def timed(repeat, run):
    """The times of `repeat` runs after one untimed one."""
    run()
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return times


def report(label, times, count=1):
    median = statistics.median(times)
    print(f"{label:40} median {median * 1e6:10.1f} us   minimum {min(times) * 1e6:10.1f} us"
          f"   per element {median / count * 1e9:8.1f} ns")
    return median


def motor_scene():
    simulation = kvoengine.Simulation()
    result = api.load_from_file(simulation, str(MODELS / "MotorScene.velmora"), str(MODELS))
    assert api.Result_errors(result) == ()
    return simulation, api.Result_scene(result)


def send_and_pop(scene, size):
    """A run of send of `size` signals and one popSignals, with the signals it sends."""
    queue = api.InputSignalQueue_create()
    signals = [kit.real_input_signal(scene, "drive", float(i)) for i in range(size)]

    def run():
        for signal in signals:
            api.InputSignalQueue_send(queue, signal)
        assert len(api.InputSignalQueue_popSignals(queue)) == size

    return run


def signals_benchmark():
    _, scene = motor_scene()
    medians = {}
    for size in (SIGNALS, 4 * SIGNALS, 16 * SIGNALS):
        medians[size] = report(f"send and popSignals of {size} signals",
                               timed(REPETITIONS, send_and_pop(scene, size)), size)
    ratio = medians[16 * SIGNALS] / medians[SIGNALS]
    print(f"{'16N / N (medians)':40} {ratio:.2f}   (linear: at most 20)")


if sys.argv[2:3] == ["signals"]:
    send_and_pop(motor_scene()[1], int(sys.argv[3]))()
else:
    signals_benchmark()
