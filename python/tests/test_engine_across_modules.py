"""One engine in the process: the system's module, the engine's module and the test kit share the
engine's state and hand each other engine objects both ways."""

import gc
import re
import subprocess
import sys

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraTestKit as kit
import kvoengine

from conftest import DATA, PENDULUM


def test_an_engine_simulation_takes_what_the_system_loads(simulation):
    result = api.load_from_file(simulation, str(PENDULUM), str(DATA))
    # Error 3 would say that the engine the mapper sees was not initialised.
    assert api.Result_errors(result) == ()
    assembly = api.Result_assembly(result)
    assert simulation.add(assembly)
    assert [added.getName() for added in simulation.getAssemblies()] == ["Pendulum"]
    assert simulation.remove(assembly.get())
    assert simulation.getAssemblies() == ()


def test_a_listener_of_one_module_runs_in_a_simulation_of_the_other(simulation, pendulum):
    listener = kit.CountingStepListener()
    assert simulation.add(listener, 60)
    assert not simulation.add(listener)
    for _ in range(4):
        simulation.stepForward()
    assert listener.getCount() == 4
    assert listener.getLastTime() == pytest.approx(simulation.getTimeStamp())
    assert simulation.remove(listener)
    simulation.stepForward()
    assert listener.getCount() == 4


def test_a_listener_added_lives_on_with_the_simulation(simulation):
    listener = kit.CountingStepListener()
    simulation.add(listener)
    counted = [listener]
    del listener
    gc.collect()
    simulation.stepForward()
    assert counted[0].getCount() == 1


def test_a_mapped_joint_reads_its_angle_and_speed_through_the_engines_module(simulation,
                                                                            pendulum):
    hinge = api.Result_assembly(pendulum).get().getConstraint("hinge", True)
    assert isinstance(hinge, kvoengine.Constraint1DOF)
    assert (hinge.getAngle(), hinge.getCurrentSpeed()) == (pytest.approx(1.2), 0.0)
    step = simulation.getTimeStep()
    angles = [hinge.getAngle()]
    speeds = [hinge.getCurrentSpeed()]
    for _ in range(10):
        simulation.stepForward()
        angles.append(hinge.getAngle())
        speeds.append(hinge.getCurrentSpeed())
    # The speed is the angle's rate at the step's end (the central difference of the angles
    # around it); the bob falls back towards the vertical.
    for k in range(1, 10):
        assert speeds[k] == pytest.approx((angles[k + 1] - angles[k - 1]) / (2 * step), rel=1e-2)
        assert speeds[k] < 0


def test_engine_objects_from_the_system_hold_their_own_references(simulation, pendulum):
    assembly = api.Result_assembly(pendulum).get()
    references = assembly.referenceCount()
    held = api.Result_assembly(pendulum)
    assert assembly.referenceCount() == references + 1
    del held
    gc.collect()
    assert assembly.referenceCount() == references
    simulation.remove(assembly)
    del pendulum
    gc.collect()
    assert assembly.getName() == "Pendulum"


@pytest.mark.parametrize("order", [
    ["_KvoVelmoraPyApi", "kvoengine"],
    ["kvoengine", "_KvoVelmoraPyApi"],
])
def test_the_modules_load_into_each_other_in_either_import_order(order):
    script = "\n".join(f"import {module}" for module in order) + f"""
import _KvoVelmoraPyApi as api, kvoengine
simulation = kvoengine.Simulation()
result = api.load_from_file(simulation, {str(PENDULUM)!r}, {str(DATA)!r})
assert api.Result_errors(result) == (), api.get_error_strings(api.Result_errors(result))
assert simulation.add(api.Result_assembly(result))
simulation.stepForward()
print(type(api.Result_assembly(result)).__name__)
"""
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                               check=False)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout == "AssemblyRef\n"


def test_bodies_piled_beyond_the_pair_bound_are_refused_until_python_raises_it(simulation):
    # 250 boxes at one place overlap in 31,125 pairs, beyond the default bound of 30,000.
    text = "Piled is Physics3D.System:\n" + "".join(
        f"    b{i} is Physics3D.Bodies.RigidBody:\n        shell is Physics3D.Charges.Box\n"
        for i in range(250))
    result = api.load_from_string(simulation, text, str(DATA))
    assert api.Result_errors(result) == ()
    assert simulation.add(api.Result_assembly(result))
    with pytest.raises(RuntimeError, match=r"overlap in more than the 30000 pairs it takes .*"
                       r"raise the bound with BulletBackend::setMaxOverlappingPairs, "
                       r"Simulation.setMaxOverlappingPairs in Python or velmora "
                       r"--max-overlapping-pairs"):
        simulation.stepForward()
    assert simulation.getTimeStamp() == 0.0
    assert simulation.setMaxOverlappingPairs(31125)
    simulation.stepForward()
    assert simulation.getTimeStamp() > 0.0
    assert not kvoengine.Simulation(False).setMaxOverlappingPairs(31125)


# (engine maker, its sizes, the language's shape of the same sizes, its fields); a box's size in
# the language is twice its half extents.
SHAPES = [
    (kvoengine.makeSphere, (1,), "Sphere", ["radius: 1"]),
    (kvoengine.makeSphere, (-1,), "Sphere", ["radius: -1"]),
    (kvoengine.makeSphere, (1e200,), "Sphere", ["radius: 1e200"]),
    (kvoengine.makeSphere, (1e-320,), "Sphere", ["radius: 1e-320"]),
    (kvoengine.makeSphere, (1e-60,), "Sphere", ["radius: 1e-60"]),
    (kvoengine.makeSphere, (1e-50,), "Sphere", ["radius: 1e-50"]),
    (kvoengine.makeBox, ((0.5, 1, 1.5),), "Box", ["size: Math.Vec3.from_xyz(1, 2, 3)"]),
    (kvoengine.makeBox, ((1e200, 1e200, 1e200),), "Box",
     ["size: Math.Vec3.from_xyz(2e200, 2e200, 2e200)"]),
    (kvoengine.makeBox, ((1e-60, 1, 1),), "Box", ["size: Math.Vec3.from_xyz(2e-60, 2, 2)"]),
    (kvoengine.makeCylinder, (1, 2), "Cylinder", ["radius: 1", "height: 2"]),
    (kvoengine.makeCylinder, (1, 0), "Cylinder", ["radius: 1", "height: 0"]),
    (kvoengine.makeCylinder, (1e200, 1e200), "Cylinder", ["radius: 1e200", "height: 1e200"]),
    (kvoengine.makeCapsule, (1, 0), "Capsule", ["radius: 1", "height: 0"]),
    (kvoengine.makeCapsule, (1, -1), "Capsule", ["radius: 1", "height: -1"]),
    (kvoengine.makeCapsule, (1e200, 1), "Capsule", ["radius: 1e200", "height: 1"]),
]


@pytest.mark.parametrize("make, sizes, kind, fields", SHAPES)
def test_shape_makers_take_and_refuse_the_shapes_the_language_does(simulation, make, sizes, kind,
                                                                   fields):
    text = ("Scene is Physics3D.System:\n    body is Physics3D.Bodies.RigidBody:\n"
            f"        shape is Physics3D.Charges.{kind}:\n"
            + "".join(f"            {field}\n" for field in fields))
    result = api.load_from_string(simulation, text, str(DATA))
    # The language's error, with the value as Python writes it and without the shape's name.
    refused = []
    for error in api.get_error_strings(api.Result_errors(result)):
        if found := re.search(r"Shape (size|volume) Scene\.body\.shape\S* = (\S+) (must .*)",
                              error):
            refused.append(f"Shape {found[1]} {float(found[2])!r} {found[3]}")
    try:
        make(*sizes)
    except ValueError as error:
        assert [str(error)] == refused
    else:
        assert refused == []
