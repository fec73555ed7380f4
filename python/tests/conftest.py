"""What the tests of the Python modules share: the models of data/, loads, and readings of the
pointer objects the modules hand out.

The modules come from PYTHONPATH (the build tree's, or an install's); VELMORA_SOURCE_DIR names
the source tree.
"""

import os
import pathlib
import re

import pytest

DATA = pathlib.Path(__file__).parent / "data"
PENDULUM = DATA / "Pendulum.velmora"
PARTS = DATA / "Parts.velmora"
SOURCE = pathlib.Path(os.environ.get("VELMORA_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
# The models the signal tests of the libraries share: MotorScene.velmora (a wheel driven through
# the input `drive`, read through the output `hinge_angle`) and TwoArms.velmora (the robot arms
# `left` and `right`).
SIGNAL_MODELS = SOURCE / "kvo-velmora" / "kvo-velmora.testing" / "models"


def pointer(value):
    """The pointer object of a module's result: the value itself, or what its `this` holds."""
    while type(value).__name__ != "SwigPyObject":
        value = value.this
    return value


def type_text(value):
    """The readable name of the native type a pointer object was made with."""
    return re.match(r"<Swig Object of type '(.*)' at 0x[0-9a-f]+>", repr(pointer(value))).group(1)


def is_bare(value):
    """True for a bare pointer object, False for an instance of a class bound to its type."""
    return type(value).__name__ == "SwigPyObject"


@pytest.fixture
def simulation():
    import kvoengine

    return kvoengine.Simulation()


@pytest.fixture
def pendulum(simulation):
    """The pendulum of data/ loaded into a simulation, its assembly added."""
    import _KvoVelmoraPyApi as api

    result = api.load_from_file(simulation, str(PENDULUM), str(DATA))
    assert api.Result_errors(result) == ()
    assert simulation.add(api.Result_assembly(result))
    return result


@pytest.fixture
def parts(simulation):
    """The parts of data/ (a terrain, a box, a track) loaded into a simulation."""
    import _KvoVelmoraPyApi as api

    result = api.load_from_file(simulation, str(PARTS), str(DATA))
    assert api.Result_errors(result) == ()
    return result


def load_signal_model(simulation, name):
    """A model of SIGNAL_MODELS loaded into the simulation, its assembly added."""
    import _KvoVelmoraPyApi as api

    result = api.load_from_file(simulation, str(SIGNAL_MODELS / name), str(SIGNAL_MODELS))
    assert api.Result_errors(result) == ()
    assert simulation.add(api.Result_assembly(result))
    return result
