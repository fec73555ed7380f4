"""The test kit's signal functions, which the signal tests build on: a real input signal aimed
at a model's input, and the value and source of an output signal."""

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraTestKit as kit

from conftest import DATA

MOTOR = DATA / "Motor.velmora"


@pytest.fixture
def motor(simulation):
    result = api.load_from_file(simulation, str(MOTOR), str(DATA))
    assert api.Result_errors(result) == ()
    return api.Result_scene(result)


def test_a_real_input_signal_aims_at_the_input_its_path_reaches(motor):
    signal = kit.real_input_signal(motor, "drive.torque_input", 2.5)
    assert isinstance(signal, kit.RealInputSignal)
    assert signal.value() == 2.5
    assert "velmora::Physics::Signals::RealInputSignal" in signal.getTypeNames()


@pytest.mark.parametrize("path, text", [
    ("drive", "drive reaches no input"),
    ("drive.missing", "drive.missing: missing is no object member"),
    ("hinge.angle_output", "hinge.angle_output reaches no input"),
])
def test_a_path_that_reaches_no_input_raises(motor, path, text):
    with pytest.raises(RuntimeError) as raised:
        kit.real_input_signal(motor, path, 1.0)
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
    result = kit.output_signal_value(signal)
    assert result == read and type(result) is type(read)


def test_an_output_signals_source_is_named_by_its_model_output(motor):
    signal = kit.output_signal(motor, "hinge.angle_output", 0.5)
    assert kit.output_signal_source_name(signal) == "Motor.hinge.angle_output"
    assert kit.output_signal_source_name(kit.output_signal(motor, None, 0.5)) == ""


def test_a_scene_comes_as_the_class_another_module_bound_to_it(motor):
    assert isinstance(motor, kit.System)
    assert motor.getName() == "Motor"
    assert motor.getTypeNames()[-1] == "velmora::Physics3D::System"
