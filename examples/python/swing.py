"""The double pendulum of docs/writing-models.md, loaded and stepped from Python: where the lower
rod is after each tenth of a second.

Run from the source tree, with the modules on the path (see the README):
    /usr/bin/python3 examples/python/swing.py
"""

import pathlib

import kvoengine
import KvoVelmoraPyApi as velmora

velmora.set_log_level("warn")    # the library's log lines of warnings and above only

models = pathlib.Path(__file__).resolve().parents[1] / "first-model"

simulation = kvoengine.Simulation()
result = velmora.load_from_file(simulation, str(models / "Pendulum.velmora"), str(models))
for error in velmora.get_error_strings(result.errors()):
    print(error)
simulation.add(result.assembly())

lower = result.assembly().get().getRigidBody("lower", True)
for step in range(1, 61):
    simulation.stepForward()
    if step % 6 == 0:
        x, y, z = lower.getPosition()
        print(f"{simulation.getTimeStamp():.1f} s: lower rod at x {x:+.3f}, z {z:+.3f}")
