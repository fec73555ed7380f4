"""The installed signal module, KvoVelmoraSignals: input signals aimed at a model's inputs by
path, as instances of its classes, and the values and sources of output signals."""

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraSignals as signals
import KvoVelmoraTestKit as kit

from conftest import DATA, SIGNAL_MODELS

MOTOR = DATA / "Motor.velmora"


@pytest.fixture
def motor(simulation):
    result = api.load_from_file(simulation, str(MOTOR), str(DATA))
    assert api.Result_errors(result) == ()
    return api.Result_scene(result)


@pytest.fixture
def arms(simulation):
    result = api.load_from_file(simulation, str(SIGNAL_MODELS / "TwoArms.velmora"),
                                str(SIGNAL_MODELS))
    assert api.Result_errors(result) == ()
    return api.Result_scene(result)


# (maker, its arguments after the scene, the class made, its value or None for no value method)
MAKERS = [
    (signals.real_input_signal, ["left.speed1", 2.5], signals.RealInputSignal, 2.5),
    (signals.bool_input_signal, ["left.hold", True], signals.BoolInputSignal, True),
    (signals.robot_input_signal, ["left.input", [0.5, -0.5], [True]], signals.RobotInputSignal,
     None),
]


@pytest.mark.parametrize("maker, arguments, made, value", MAKERS)
def test_an_input_signal_aims_at_the_input_its_path_reaches(arms, maker, arguments, made, value):
    signal = maker(arms, *arguments)
    assert isinstance(signal, made)
    assert signal.getTypeNames()[-1].endswith("::" + made.__name__)
    if value is not None:
        assert signal.value() == value and type(signal.value()) is type(value)


LONG = "x" * 1_000_000
# A megabyte path, or one with a NUL or a line break, is echoed as every message echoes input:
# control bytes escaped, each echo its first 200 bytes and "…".
CUT = "x" * 200 + "\u2026"


@pytest.mark.parametrize("path, text", [
    ("drive", "drive reaches no input"),
    ("drive.missing", "drive.missing: missing is no object member"),
    ("hinge.angle_output", "hinge.angle_output reaches no input"),
    (LONG, f"{CUT}: {CUT} is no object member"),
    ("drive." + LONG, f"drive.{'x' * 194}\u2026: {CUT} is no object member"),
    ("dr\0ive.x", "dr\\x00ive.x: dr\\x00ive is no object member"),
    ("drive\n", "drive\\n: drive\\n is no object member"),
])
def test_a_path_that_reaches_no_input_raises(motor, path, text):
    with pytest.raises(RuntimeError) as raised:
        signals.real_input_signal(motor, path, 1.0)
    assert str(raised.value) == text


# (maker, its arguments after the scene and path, a path it refuses, the input's model there): a
# signal is made only for an input that a signal of its kind drives.
REFUSALS = [
    (signals.real_input_signal, [1.0], "left.hold", "Physics.Signals.EnableInteractionInput"),
    (signals.real_input_signal, [1.0], "left.input", "Robotics.Signals.RobotInput"),
    (signals.bool_input_signal, [True], "left.speed1", "Physics.Signals.AngularVelocity1DInput"),
    (signals.bool_input_signal, [True], "right.input", "Robotics.Signals.RobotInput"),
    (signals.robot_input_signal, [[0.5], [True]], "left.speed1",
     "Physics.Signals.AngularVelocity1DInput"),
    (signals.robot_input_signal, [[0.5], [True]], "left.hold",
     "Physics.Signals.EnableInteractionInput"),
]


@pytest.mark.parametrize("maker, arguments, path, model", REFUSALS)
def test_an_input_of_another_kind_is_refused_when_the_signal_is_made(arms, maker, arguments,
                                                                      path, model):
    made = maker.__name__.split("_input_signal")[0].capitalize() + "InputSignal"
    with pytest.raises(RuntimeError) as raised:
        maker(arms, path, *arguments)
    assert str(raised.value) == f"{path} is a {model}, which takes no {made}"


@pytest.mark.parametrize("value, read", [
    (0.75, 0.75),
    (3, 3),
    (True, True),
    ((1.0, 2.0, 3.0), (1.0, 2.0, 3.0)),
    (None, None),
])
def test_an_output_signals_value_reads_as_python_values(motor, value, read):
    signal = kit.output_signal(motor, "hinge.angle_output", value)
    assert isinstance(signal, signals.ValueOutputSignal)
    result = signals.output_signal_value(signal)
    assert result == read and type(result) is type(read)


def test_an_output_signals_source_is_named_by_its_model_output(motor):
    signal = kit.output_signal(motor, "hinge.angle_output", 0.5)
    assert signals.output_signal_source_name(signal) == "Motor.hinge.angle_output"
    assert signals.output_signal_source_name(kit.output_signal(motor, None, 0.5)) == ""
