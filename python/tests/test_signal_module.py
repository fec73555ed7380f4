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


@pytest.mark.parametrize("path, text", [
    ("drive", "drive reaches no input"),
    ("drive.missing", "drive.missing: missing is no object member"),
    ("hinge.angle_output", "hinge.angle_output reaches no input"),
])
def test_a_path_that_reaches_no_input_raises(motor, path, text):
    with pytest.raises(RuntimeError) as raised:
        signals.real_input_signal(motor, path, 1.0)
    assert str(raised.value) == text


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
