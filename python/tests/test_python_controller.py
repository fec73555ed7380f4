"""A Python controller drives the two-arm fixture over loopback in lock-step with the viewer's
frames, everything from Python: the simulation side loads the model, makes the queues and signal
listeners and opens the link through OsgQuorlAdapter in the application's scene loader; the
controller side is a pyzmq request socket with Messaging_pb2. Both forms: a controller that sends
and then runs frames until the reply came, and a controller thread; and a host whose timer
signal interrupts system calls.

Run also as a script against an install: test_python_controller.py <folder of the install's
modules, Messaging_pb2 among them>; it prints "controlled".
"""

import gc
import signal
import socket
import sys
import threading
import time

if __name__ == "__main__":
    sys.path.insert(0, sys.argv[1])

import pytest
import zmq

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi
import kvoengine
import Messaging_pb2 as pb

from conftest import SIGNAL_MODELS

TWO_ARMS = SIGNAL_MODELS / "TwoArms.velmora"
SPEED = 0.5
CONTROLS = 12
TIME_OUT_MS = 5000


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Scene:
    """The simulation side: the application, its scene loader and what each load made."""

    def __init__(self, address):
        self.address = address
        self.app = kvoengine.ExampleApplication()
        self.adapter = KvoVelmoraPyApi.OsgQuorlAdapter()
        self.loads = []
        self.app.setSceneLoader(self.load)
        self.app.reloadScene()

    def load(self, app):
        simulation = app.getSimulation()
        result = api.load_from_file(simulation, str(TWO_ARMS), str(SIGNAL_MODELS))
        assert api.Result_errors(result) == ()
        assembly = api.Result_assembly(result)
        assert simulation.add(assembly)
        inputs = KvoVelmoraPyApi.InputSignalQueue.create()
        outputs = KvoVelmoraPyApi.OutputSignalQueue.create()
        applying = KvoVelmoraPyApi.InputSignalListener(assembly, inputs)
        reading = KvoVelmoraPyApi.OutputSignalListener(assembly, api.Result_scene(result), outputs)
        assert simulation.add(applying, api.InputSignalListener_RECOMMENDED_PRIO)
        assert simulation.add(reading, api.OutputSignalListener_RECOMMENDED_PRIO)
        self.adapter.add_listeners(app, simulation, self.address, api.Result_scene(result),
                                   inputs, outputs, reading)
        self.loads.append(assembly)


class Controller:
    """A request socket with every wait bounded; replies decoded in two stages."""

    TYPES = {pb.HandshakeMessageType: pb.HandshakeMessage, pb.SensorMessageType: pb.SensorMessage,
             pb.ResetMessageType: pb.ResetMessage, pb.ErrorMessageType: pb.ErrorMessage}

    def __init__(self, context, address):
        self.socket = context.socket(zmq.REQ)
        self.socket.setsockopt(zmq.LINGER, 0)
        self.socket.connect(address)

    def send(self, frame):
        assert self.socket.poll(TIME_OUT_MS, zmq.POLLOUT)
        self.socket.send(frame)

    def reply(self, wait_ms):
        """The decoded reply, or None when none came within the wait."""
        if not self.socket.poll(wait_ms, zmq.POLLIN):
            return None
        frame = self.socket.recv()
        kind = pb.Message.FromString(frame).messageType
        return kind, self.TYPES[kind].FromString(frame)

    def close(self):
        self.socket.close()


def handshake_frame():
    return pb.HandshakeInitMessage(messageType=pb.HandshakeInitMessageType,
                                   version=pb.CURRENT_VERSION).SerializeToString()


def control_frame(index):
    """A control for `left`: its first joint at SPEED, its second at -SPEED, the event `hold` on;
    in values mode for even indices, in list mode for odd ones."""
    left = (pb.ControlMessage.Object(values=[SPEED, -SPEED, 0.0])
            if index % 2 == 0 else pb.ControlMessage.Object(angularVelocities=[SPEED, -SPEED]))
    left.controlEvents["hold"] = True
    return pb.ControlMessage(messageType=pb.ControlMessageType,
                             objects={"left": left}).SerializeToString()


SENSOR_REQUEST = pb.SensorRequestMessage(messageType=pb.SensorRequestMessageType).SerializeToString()
RESET = pb.ResetMessage(messageType=pb.ResetMessageType).SerializeToString()
TRUNCATED_CONTROL = control_frame(0)[:-3]


def single_threaded(scene, controller, frames):
    """Each request sent, then frames run until its reply came."""
    replies = []
    for frame in frames:
        controller.send(frame)
        reply = None
        deadline = time.monotonic() + TIME_OUT_MS / 1000
        while reply is None and time.monotonic() < deadline:
            scene.app.frame()
            reply = controller.reply(1)
        replies.append(reply)
    return replies


def threaded(scene, controller, frames):
    """A controller thread sends each request and waits for its reply while this thread runs
    frames; pyzmq lets go of the interpreter lock while it waits."""
    replies = []

    def control():
        for frame in frames:
            controller.send(frame)
            replies.append(controller.reply(TIME_OUT_MS))

    thread = threading.Thread(target=control)
    thread.start()
    deadline = time.monotonic() + len(frames) * TIME_OUT_MS / 1000
    while thread.is_alive() and time.monotonic() < deadline:
        scene.app.frame()
        time.sleep(0.0002)
    thread.join(TIME_OUT_MS / 1000)
    assert not thread.is_alive()
    return replies


def drive(form):
    """The whole exchange in the form given; returns what the checks read."""
    address = f"tcp://127.0.0.1:{free_port()}"
    scene = Scene(address)
    context = zmq.Context()
    controller = Controller(context, address)
    try:
        [(kind, hello)] = form(scene, controller, [handshake_frame()])
        assert kind == pb.HandshakeMessageType
        step = hello.simSettings.timeStep
        start = scene.app.getSimulation().getTimeStamp()
        sensors = form(scene, controller, [control_frame(i) for i in range(CONTROLS)])
        bad = form(scene, controller, [bytes([0x08, 0x07]), TRUNCATED_CONTROL, SENSOR_REQUEST])
        after_bad = scene.app.getSimulation().getTimeStamp()
        [reset] = form(scene, controller, [RESET])
        [after_reset] = form(scene, controller, [control_frame(0)])
        return dict(hello=hello, step=step, start=start, sensors=sensors, bad=bad,
                    after_bad=after_bad, reset=reset, after_reset=after_reset,
                    loads=len(scene.loads))
    finally:
        controller.close()
        context.term()


@pytest.mark.parametrize("form", [single_threaded, threaded])
def test_a_python_controller_drives_the_left_arm_in_lock_step(form):
    seen = drive(form)
    hello, step = seen["hello"], seen["step"]
    assert set(hello.objects) == {"left", "right"}
    assert list(hello.objects["left"].controlsInOrder) == ["Scene.left.speed1",
                                                           "Scene.left.speed2"]
    assert list(hello.objects["left"].controlEvents) == ["hold"]
    assert step > 0

    # Every control got exactly one sensor reply, one step later than the one before.
    assert [reply[0] for reply in seen["sensors"]] == [pb.SensorMessageType] * CONTROLS
    times = [sensor.simVars.simulatedTime for _, sensor in seen["sensors"]]
    assert times == pytest.approx([seen["start"] + (i + 1) * step for i in range(CONTROLS)])
    first, last = seen["sensors"][0][1], seen["sensors"][-1][1]
    # The left arm's joints turn at the commanded speeds; the right arm's stay.
    elapsed = (CONTROLS - 1) * step
    turned = [b - a for a, b in zip(first.objects["left"].angleSensors,
                                    last.objects["left"].angleSensors)]
    assert turned == [pytest.approx(SPEED * elapsed, rel=0.05),
                      pytest.approx(-SPEED * elapsed, rel=0.05)]
    assert list(last.objects["right"].angleSensors) == pytest.approx([0.0, 0.0], abs=1e-6)

    # Malformed frames get error replies and cost no step; a sensor request gets the state as it
    # is, without a step.
    kinds = [reply[0] for reply in seen["bad"]]
    assert kinds == [pb.ErrorMessageType, pb.ErrorMessageType, pb.SensorMessageType]
    assert seen["bad"][2][1].simVars.simulatedTime == pytest.approx(times[-1])
    assert seen["after_bad"] == pytest.approx(times[-1])

    # A reset reloads the scene through the loader, which links the new scene; controls drive
    # it from its start.
    assert seen["reset"][0] == pb.ResetMessageType
    assert seen["loads"] == 2
    kind, sensor = seen["after_reset"]
    assert kind == pb.SensorMessageType
    assert sensor.simVars.simulatedTime == pytest.approx(step)


def test_a_host_whose_timer_signal_interrupts_system_calls_is_served_throughout():
    """Python installs its signal handlers without SA_RESTART: a timer of 1 ms interrupts the
    link's calls into ZeroMQ in the frames and in the steps, and no control goes unanswered."""
    controls = 3000
    ticks = []
    address = f"tcp://127.0.0.1:{free_port()}"
    scene = Scene(address)
    context = zmq.Context()
    controller = Controller(context, address)
    previous = signal.signal(signal.SIGALRM, lambda *_: ticks.append(1))
    signal.setitimer(signal.ITIMER_REAL, 0.001, 0.001)
    try:
        replies = single_threaded(scene, controller, [control_frame(i) for i in range(controls)])
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
        controller.close()
        context.term()
    assert [reply and reply[0] for reply in replies] == [pb.SensorMessageType] * controls
    assert ticks


def test_the_adapter_going_first_leaves_the_application_answering():
    address = f"tcp://127.0.0.1:{free_port()}"
    scene = Scene(address)
    keys = KvoVelmoraPyApi.QuorlKeyboardEventListener(
        scene.adapter.createQuorlInputListener(None, None, 0.01, True), scene.app, scene.adapter)
    context = zmq.Context()
    controller = Controller(context, address)
    try:
        [(kind, _)] = single_threaded(scene, controller, [handshake_frame()])
        assert kind == pb.HandshakeMessageType
        del scene.adapter
        gc.collect()
        # A reload now fails in the loader, which needs the adapter: logged, and answered.
        replies = single_threaded(scene, controller, [SENSOR_REQUEST, control_frame(0), RESET,
                                                      SENSOR_REQUEST])
        assert [reply[0] for reply in replies] == [
            pb.ErrorMessageType, pb.SensorMessageType, pb.ResetMessageType, pb.ErrorMessageType]
        assert replies[0][1].errormessage == "Remote-control adapter is gone"
        # A reset key only warns.
        assert keys.keyboard(ord("1"), 0, 0.0, 0.0, True) is False
        scene.app.frame()
    finally:
        controller.close()
        context.term()


if __name__ == "__main__":
    for module in (api, KvoVelmoraPyApi, kvoengine, pb):
        if not module.__file__.startswith(sys.argv[1]):
            sys.exit(f"{module.__name__} came from {module.__file__}, not from {sys.argv[1]}")
    drive(single_threaded)
    drive(threaded)
    print("controlled")
