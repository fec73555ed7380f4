"""A remote controller in Python drives the left arm of the two-arm fixture over the link, in
lock-step with the viewer application's frames: the simulation side and the controller (a pyzmq
request socket with the link's messages, Messaging_pb2) in one script. Prints the simulated time
and the left arm's joint angles after the last control.

Run with an install's modules on the path (see the README), optionally with the link's address
(tcp://127.0.0.1:5555 without one); the model lies beside this file, in the checkout as in the
install's share/KvoVelmora/examples/python:
    PYTHONPATH=<prefix>/lib/python3.11/dist-packages /usr/bin/python3 examples/python/remote_control.py
"""

import pathlib
import sys

import zmq

import kvoengine
import KvoVelmoraPyApi as velmora
import Messaging_pb2 as pb

velmora.set_log_level("warn")    # the library's log lines of warnings and above only

here = pathlib.Path(__file__).resolve().parent
address = sys.argv[1] if len(sys.argv) > 1 else "tcp://127.0.0.1:5555"
app, adapter = kvoengine.ExampleApplication(), velmora.OsgQuorlAdapter()


def load(app):
    simulation = app.getSimulation()
    # TwoArms.velmora: the arms left and right, each with the inputs speed1, speed2 and hold.
    result = velmora.load_from_file(simulation, str(here / "TwoArms.velmora"), str(here))
    simulation.add(result.assembly())
    inputs = velmora.InputSignalQueue.create()
    outputs = velmora.OutputSignalQueue.create()
    reading = velmora.OutputSignalListener(result.assembly(), result.scene(), outputs)
    simulation.add(velmora.InputSignalListener(result.assembly(), inputs),
                   velmora.InputSignalListener_RECOMMENDED_PRIO)
    simulation.add(reading, velmora.OutputSignalListener_RECOMMENDED_PRIO)
    adapter.add_listeners(app, simulation, address, result.scene(), inputs, outputs, reading)


app.setSceneLoader(load)
app.reloadScene()

controller = zmq.Context().socket(zmq.REQ)
controller.setsockopt(zmq.LINGER, 0)
controller.connect(address)


def exchange(message):
    controller.send(message.SerializeToString())
    while not controller.poll(1):        # one frame at a time until the reply
        app.frame()
    frame = controller.recv()
    kind = pb.Message.FromString(frame).messageType
    return {pb.HandshakeMessageType: pb.HandshakeMessage,
            pb.SensorMessageType: pb.SensorMessage}[kind].FromString(frame)


exchange(pb.HandshakeInitMessage(messageType=pb.HandshakeInitMessageType,
                                 version=pb.CURRENT_VERSION))
left = pb.ControlMessage.Object(values=[0.5, -0.5, 0.0])    # speed1, speed2, hold
left.controlEvents["hold"] = True
right = pb.ControlMessage.Object(values=[0.0, 0.0, 0.0])    # every robot is controlled: this
right.controlEvents["hold"] = True                           # one holds still
for _ in range(60):
    sensors = exchange(pb.ControlMessage(messageType=pb.ControlMessageType,
                                         objects={"left": left, "right": right}))
print(sensors.simVars.simulatedTime, list(sensors.objects["left"].angleSensors))
