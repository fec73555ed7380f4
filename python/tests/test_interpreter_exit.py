"""An interpreter that loads a model and ends with engine references still held (in a cycle,
which goes last) frees them through their classes: no "swig/python detected a memory leak" line,
whichever module it imports first and whichever module made the reference."""

import subprocess
import sys

import pytest

from conftest import DATA

MOTOR = DATA / "Motor.velmora"

IMPORTS = {
    "the engine's module first": "import kvoengine\nimport KvoVelmoraPyApi",
    "the system's module first": "import KvoVelmoraPyApi\nimport kvoengine",
    "the signal module first": "import KvoVelmoraSignals\nimport KvoVelmoraPyApi\nimport kvoengine",
}
HELD = {
    "a load's assembly": "result.assembly()",
    "its scene": "result.scene()",
    "an input signal": "KvoVelmoraSignals.real_input_signal(result.scene(), 'drive.torque_input', 1.0)",
    "an assembly reference": "kvoengine.AssemblyRef()",
    "a shape": "kvoengine.makeSphere(1.0)",
    "a body reference": "kvoengine.RigidBodyRef()",
}


@pytest.mark.parametrize("imports", IMPORTS)
@pytest.mark.parametrize("held", HELD)
def test_references_held_to_the_end_are_freed_through_their_classes(imports, held):
    script = f"""{IMPORTS[imports]}
import KvoVelmoraSignals
simulation = kvoengine.Simulation()
result = KvoVelmoraPyApi.load_from_file(simulation, {str(MOTOR)!r}, {str(DATA)!r})
simulation.add(result.assembly())
simulation.stepForward()
cycle = [{HELD[held]}]
cycle.append(cycle)
print("loaded")
"""
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                               check=False, timeout=120)
    assert completed.returncode == 0, completed.stderr
    assert "loaded" in completed.stdout.splitlines()
    assert "memory leak" not in completed.stdout + completed.stderr
