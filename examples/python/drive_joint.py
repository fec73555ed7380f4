"""A controller in the process turns the WAM arm about its base joint: before each step it sends
the joint's input a speed on the input queue, which the input-signal listener hands to the
joint's motor, and after a second it reads the joint's angle and speed back from the engine,
by the name `velmora --simulate` prints for the joint.

Run with an install's modules on the path (see docs/python.md); the model lies beside this file:
    PYTHONPATH=<prefix>/lib/python3.11/dist-packages python3 examples/python/drive_joint.py
"""

import pathlib

import kvoengine
import KvoVelmoraPyApi as velmora
import KvoVelmoraSignals as signals

velmora.set_log_level("warn")    # the library's log lines of warnings and above only

here = pathlib.Path(__file__).resolve().parent
simulation = kvoengine.Simulation()
result = velmora.load_from_file(simulation, str(here / "DrivenWam.velmora"), str(here))
for error in velmora.get_error_strings(result.errors()):
    print(error)
simulation.add(result.assembly())
inputs = velmora.InputSignalQueue.create()
simulation.add(velmora.InputSignalListener(result.assembly(), inputs),
               velmora.InputSignalListener_RECOMMENDED_PRIO)

joint = result.assembly().get().getConstraint("arm./j1.mate", True)
for _ in range(60):
    inputs.send(signals.real_input_signal(result.scene(), "speed", 0.5))
    simulation.stepForward()
print(f"{simulation.getTimeStamp():.1f} s: /j1 at {joint.getAngle():.3f} rad, "
      f"turning at {joint.getCurrentSpeed():.3f} rad/s")
