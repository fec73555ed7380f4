"""The Python side of the signals and the remote-control link, timed.

Run as: /usr/bin/python3 python/benchmarks/remote_bench.py BUILD_DIR
or as:  remote_bench.py BUILD_DIR signals SIZE   (one untimed send and pop of SIZE signals, for
        counting instructions per signal:
        valgrind --tool=callgrind --collect-atstart=no
                 --toggle-collect=_wrap_InputSignalQueue_send
                 --toggle-collect=_wrap_InputSignalQueue_popSignals
                 /usr/bin/python3 python/benchmarks/remote_bench.py build signals 16000)

- round trip: one control for the two-arm fixture's `left` arm through the remote-control link
  on loopback, as a Python controller runs it (the control built with Messaging_pb2, sent on a
  pyzmq request socket, one `app.frame()` of the viewer application that takes it and steps,
  the reply received and decoded in two stages), against a bare pyzmq request and reply of the
  same bytes in the same process (goal: at most 3 times the echo). Printed: median and minimum
  of each, and the ratio of the medians.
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
import socket
import statistics
import sys
import time

REPETITIONS = 9
SIGNALS = 1000

os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})

build = pathlib.Path(sys.argv[1]).resolve()
source = pathlib.Path(__file__).resolve().parents[2]
sys.path[:0] = [str(build / "python" / "module"), str(build / "kvo-engine-python" / "module")]

sys.path.append(str(build / "quorl" / "generated"))

import zmq  # noqa: E402

import _KvoVelmoraPyApi as api  # noqa: E402  (found in the build tree above)
import KvoVelmoraPyApi  # noqa: E402
import KvoVelmoraSignals  # noqa: E402
import kvoengine  # noqa: E402
import Messaging_pb2 as pb  # noqa: E402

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
    signals = [KvoVelmoraSignals.real_input_signal(scene, "drive", float(i)) for i in range(size)]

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


ROUND_TRIPS = 200


def control_frame():
    left = pb.ControlMessage.Object(values=[0.5, -0.5, 0.0])
    left.controlEvents["hold"] = True
    return pb.ControlMessage(messageType=pb.ControlMessageType,
                             objects={"left": left}).SerializeToString()


def decoded(frame):
    kind = pb.Message.FromString(frame).messageType
    assert kind == pb.SensorMessageType
    return pb.SensorMessage.FromString(frame)


def linked_arms(address):
    """The viewer application with the two-arm fixture linked on the address, and its adapter."""
    app = kvoengine.ExampleApplication()
    adapter = KvoVelmoraPyApi.OsgQuorlAdapter()

    def load(app):
        simulation = app.getSimulation()
        result = api.load_from_file(simulation, str(MODELS / "TwoArms.velmora"), str(MODELS))
        assembly = api.Result_assembly(result)
        simulation.add(assembly)
        inputs = api.InputSignalQueue_create()
        outputs = api.OutputSignalQueue_create()
        reading = KvoVelmoraPyApi.OutputSignalListener(assembly, api.Result_scene(result), outputs)
        simulation.add(KvoVelmoraPyApi.InputSignalListener(assembly, inputs),
                       api.InputSignalListener_RECOMMENDED_PRIO)
        simulation.add(reading, api.OutputSignalListener_RECOMMENDED_PRIO)
        adapter.add_listeners(app, simulation, address, api.Result_scene(result), inputs,
                              outputs, reading)

    app.setSceneLoader(load)
    app.reloadScene()
    return app, adapter


def round_trip_benchmark():
    context = zmq.Context()
    with socket_pair(context) as (request, reply):
        frame = control_frame()

        def echoes():
            for _ in range(ROUND_TRIPS):
                request.send(frame)
                reply.send(reply.recv())
                request.recv()

        echo = report(f"pyzmq echo, {ROUND_TRIPS} times", timed(REPETITIONS, echoes), ROUND_TRIPS)

    address = free_address()
    app, adapter = linked_arms(address)
    controller = context.socket(zmq.REQ)
    controller.setsockopt(zmq.LINGER, 0)
    controller.connect(address)
    controller.send(pb.HandshakeInitMessage(messageType=pb.HandshakeInitMessageType,
                                            version=pb.CURRENT_VERSION).SerializeToString())
    while not controller.poll(1):
        app.frame()
    controller.recv()

    def controls():
        for _ in range(ROUND_TRIPS):
            controller.send(control_frame())
            # Frames until the reply came: the first ones may run before the control has
            # crossed the socket, and do nothing.
            while not controller.poll(0):
                app.frame()
            decoded(controller.recv())

    link = report(f"control and sensor reply, {ROUND_TRIPS} times",
                  timed(REPETITIONS, controls), ROUND_TRIPS)
    controller.close()
    del app, adapter
    context.term()
    print(f"{'link / echo (medians)':40} {link / echo:.2f}   (goal: at most 3)")


class socket_pair:
    """A request socket connected to a reply socket on loopback."""

    def __init__(self, context):
        self.context = context

    def __enter__(self):
        self.reply = self.context.socket(zmq.REP)
        port = self.reply.bind_to_random_port("tcp://127.0.0.1")
        self.request = self.context.socket(zmq.REQ)
        self.request.connect(f"tcp://127.0.0.1:{port}")
        return self.request, self.reply

    def __exit__(self, *exception):
        for end in (self.request, self.reply):
            end.setsockopt(zmq.LINGER, 0)
            end.close()


def free_address():
    """A loopback address with a port free when it was chosen."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return f"tcp://127.0.0.1:{probe.getsockname()[1]}"


if sys.argv[2:3] == ["signals"]:
    send_and_pop(motor_scene()[1], int(sys.argv[3]))()
else:
    round_trip_benchmark()
    signals_benchmark()
