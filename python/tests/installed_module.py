"""The modules of an install, imported and used from there alone.

Run as: installed_module.py <the install's folder of Python modules> <model file> <bundle folder>

Imports _KvoVelmoraPyApi and kvoengine from the install's folder (nothing else is on the path),
loads the model, whose built-in types come from the install's own bundles, into a simulation and
steps it: the body "bob" moves. Prints where the modules came from and "moved".
"""

import math
import pathlib
import sys

folder, model, bundles = sys.argv[1:4]
sys.path.insert(0, folder)

import _KvoVelmoraPyApi as api  # noqa: E402  (found in the install's folder above)
import KvoVelmoraPyApi  # noqa: E402,F401
import kvoengine  # noqa: E402

for module in (api, KvoVelmoraPyApi, kvoengine):
    if pathlib.Path(module.__file__).parent != pathlib.Path(folder):
        sys.exit(f"{module.__name__} came from {module.__file__}, not from {folder}")
    print(module.__name__, "from the install")

simulation = kvoengine.Simulation()
result = api.load_from_file(simulation, model, bundles)
if api.Result_errors(result):
    sys.exit("\n".join(api.get_error_strings(api.Result_errors(result))))
simulation.add(api.Result_assembly(result))
bob = api.Result_assembly(result).get().getRigidBody("bob", True)
start = bob.getPosition()
for _ in range(30):
    simulation.stepForward()
if math.dist(start, bob.getPosition()) < 0.05:
    sys.exit(f"the bob stayed at {bob.getPosition()}")
print("moved")
