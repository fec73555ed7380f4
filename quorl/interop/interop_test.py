"""Frames exchanged between the C++ messaging library and the Python module Messaging_pb2.

Run as: interop_test.py <quorl_interop_frames program> <folder of Messaging_pb2.py>
or as:  interop_test.py --write-frames <folder> <folder of Messaging_pb2.py>
        (writes the Python-built frames into the folder, as seeds of the decoder's fuzz target)

C++-built frames parse in Python to the messages the builders were asked for; Python-built
frames decode in C++ to the same messages (written back and parsed again in Python) with the
types, well-formedness and control-message readings expected. Messages are compared after
parsing, never byte for byte, so map entries may come in any order.
"""

import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1)
WRITE_FRAMES = sys.argv.pop(1) if TOOL == "--write-frames" else None
sys.path.insert(0, sys.argv.pop(1))

import Messaging_pb2 as pb  # noqa: E402  (found on the path given above)


def cpp_built_expectations():
    handshake = pb.HandshakeMessage(
        messageType=pb.HandshakeMessageType, version=pb.CURRENT_VERSION,
        controlType=pb.AngularVelocity1D)
    handshake.simSettings.timeStep = 0.01
    left = handshake.objects["left"]
    left.controlsInOrder.extend(["left.shoulder", "left.elbow"])
    left.controlTypesInOrder.extend([pb.AngularVelocity1D, pb.AngularVelocity1D])
    left.jointSensorsInOrder.extend(["left.shoulder_angle", "left.elbow_angle"])
    left.jointSensors.extend([pb.Angle, pb.Angle])
    left.objectSensors.append(pb.Position)
    left.controlEvents["hold"] = pb.Activated
    left.sensors["camera"].types.extend([pb.Position, pb.RPY])
    right = handshake.objects["right"]
    right.controlsInOrder.append("right.shoulder")
    right.controlTypesInOrder.append(pb.Torque1D)

    sensor = pb.SensorMessage(messageType=pb.SensorMessageType)
    sensor.simVars.simulatedTime = 1.5
    arm = sensor.objects["left"]
    arm.angleSensors.extend([0.5, -0.25])
    arm.angularVelocitySensors.extend([1.0, 2.0])
    arm.torqueSensors.append(-3.0)
    arm.objectSensors.add().position.arr.extend([1, 2, 3])
    arm.objectSensors.add().rpy.arr.extend([0.1, 0.2, 0.3])
    camera = arm.sensors["camera"].sensor
    camera.add().angle = 0.75
    camera.add().activated = False
    camera.add().velocity3d.arr.extend([4, 5, 6])
    sensor.objects["right"].angleSensors.append(-0.0)

    return {
        "handshake.bin": handshake,
        "sensor.bin": sensor,
        "reset.bin": pb.ResetMessage(messageType=pb.ResetMessageType),
        "error.bin": pb.ErrorMessage(messageType=pb.ErrorMessageType,
                                     errormessage="Grüße: not implemented"),
    }


def python_built_frames():
    """(name, message or raw bytes, expected type, well formed, control readings or None)"""
    control = pb.ControlMessage(messageType=pb.ControlMessageType)
    arm = control.objects["arm"]
    arm.angles.extend([0.5, -1.5])
    arm.angularVelocities.append(2.0)
    arm.torques.extend([1e-300, -0.0, 3.25])
    arm.values.append(7.0)
    arm.controlEvents["grip"] = True
    arm.controlEvents["hold"] = False
    control.objects["leg"].values.extend([1.0, 2.0])

    handshake = pb.HandshakeMessage(messageType=pb.HandshakeMessageType, controlType=20)
    handshake.objects["r"].sensors["s"].types.append(pb.Multiple)

    sensor = pb.SensorMessage(messageType=pb.SensorMessageType)
    sensor.objects["x"].sensors["y"].sensor.add().force1d = 4.0
    sensor.objects["x"].forceSensors.add().arr.extend([1.0])

    absent = {"hasObject": False, "angles": [], "angularVelocities": [], "torques": [],
              "values": [], "hasGrip": False, "grip": False}
    readings = {
        "arm": {"hasObject": True, "angles": [0.5, -1.5], "angularVelocities": [2.0],
                "torques": [1e-300, -0.0, 3.25], "values": [7.0], "hasGrip": True,
                "grip": True},
        "absent": absent,
    }
    return [
        ("a-handshake-init.bin", pb.HandshakeInitMessage(version=pb.CURRENT_VERSION),
         pb.HandshakeInitMessageType, True, None),
        ("b-empty.bin", b"", pb.HandshakeInitMessageType, True, None),
        ("c-control.bin", control, pb.ControlMessageType, True, readings),
        ("d-handshake.bin", handshake, pb.HandshakeMessageType, True, None),
        ("e-sensor.bin", sensor, pb.SensorMessageType, True, None),
        ("f-reset.bin", pb.ResetMessage(messageType=pb.ResetMessageType),
         pb.ResetMessageType, True, None),
        ("g-error.bin", pb.ErrorMessage(messageType=pb.ErrorMessageType, errormessage="stop"),
         pb.ErrorMessageType, True, None),
        ("h-sensor-request.bin", pb.SensorRequestMessage(
            messageType=pb.SensorRequestMessageType), pb.SensorRequestMessageType, True, None),
        ("i-truncated-control.bin", control.SerializeToString()[:-3], pb.ControlMessageType,
         False, None),
    ]


def frame_bytes(message):
    return message if isinstance(message, bytes) else message.SerializeToString()


class InteropTest(unittest.TestCase):
    def test_frames_built_in_cpp_parse_in_python(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([TOOL, "write", folder], check=True)
            expected = cpp_built_expectations()
            self.assertEqual(sorted(p.name for p in pathlib.Path(folder).iterdir()),
                             sorted(expected))
            for name, message in expected.items():
                with self.subTest(name):
                    parsed = type(message)()
                    parsed.ParseFromString((pathlib.Path(folder) / name).read_bytes())
                    self.assertEqual(parsed, message)

    def test_frames_built_in_python_decode_in_cpp(self):
        frames = python_built_frames()
        with tempfile.TemporaryDirectory() as folder:
            sent = pathlib.Path(folder, "sent")
            echoed = pathlib.Path(folder, "echoed")
            sent.mkdir()
            echoed.mkdir()
            for name, message, *_ in frames:
                (sent / name).write_bytes(frame_bytes(message))
            run = subprocess.run([TOOL, "echo", str(sent), str(echoed)], check=True,
                                 capture_output=True, text=True)
            lines = [json.loads(line) for line in run.stdout.splitlines()]
            self.assertEqual([line["name"] for line in lines], [frame[0] for frame in frames])
            for line, (name, message, kind, well_formed, readings) in zip(lines, frames):
                with self.subTest(name):
                    self.assertEqual(line["type"], kind)
                    self.assertEqual(line["wellFormed"], well_formed)
                    if readings is not None:
                        self.assertEqual(line["control"], readings)
                    if well_formed and not isinstance(message, bytes):
                        parsed = type(message)()
                        parsed.ParseFromString((echoed / name).read_bytes())
                        self.assertEqual(parsed, message)


if __name__ == "__main__":
    if WRITE_FRAMES:
        for name, message, *_ in python_built_frames():
            pathlib.Path(WRITE_FRAMES, "python-" + name).write_bytes(frame_bytes(message))
        for name, message in cpp_built_expectations().items():
            pathlib.Path(WRITE_FRAMES, "python-" + name).write_bytes(frame_bytes(message))
    else:
        unittest.main()
