"""Engine objects found from Python by the names `velmora --simulate` prints: every body and joint
key of its lines is a name the assembly's lookups find, the object whose state the tool printed;
a name that several objects have raises LookupError naming their keys instead of handing out one
of them."""

import json
import os
import subprocess

import pytest

import _KvoVelmoraPyApi as api
import kvoengine

from conftest import DATA, SIGNAL_MODELS, SOURCE

WAM = SOURCE / "examples" / "wam" / "Scene.velmora"
# (model, the seconds stepped)
MODELS = {
    "the WAM arm": (WAM, 0.5),
    "motors at every level of nested robots": (SIGNAL_MODELS / "MotorPlacements.velmora", 0.5),
    "links and joints with dots in their names": (DATA / "DottedNames.velmora", 0.5),
}


def tool_frame(model, seconds):
    """The last line `velmora --simulate` prints for the model. The tool runs without the
    interpreter's preloaded libraries: in the sanitizer tree it carries a sanitizer runtime of its
    own, which refuses to start beside the preloaded one."""
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    completed = subprocess.run([os.environ["VELMORA_TOOL"], "--simulate", str(seconds), str(model)],
                               capture_output=True, text=True, check=True, timeout=300,
                               env=environment)
    return json.loads(completed.stdout.splitlines()[-1])


def stepped(model, seconds):
    """The model loaded, as the tool loads it, and stepped for the seconds: its assembly."""
    simulation = kvoengine.Simulation()
    result = api.load_from_file(simulation, str(model), str(model.parent))
    assert api.Result_errors(result) == ()
    assembly = api.Result_assembly(result)
    assert simulation.add(assembly)
    for _ in range(round(seconds / simulation.getTimeStep())):
        simulation.stepForward()
    return simulation, result, assembly.get()


@pytest.mark.parametrize("model", MODELS)
def test_the_names_the_tool_prints_find_what_it_printed(model):
    path, seconds = MODELS[model]
    frame = tool_frame(path, seconds)
    _, _, assembly = stepped(path, seconds)
    assert frame["joints"] and frame["bodies"]
    for key, joint in frame["joints"].items():
        found = assembly.getConstraint(key, True)
        assert isinstance(found, kvoengine.Constraint1DOF), key
        assert (found.getAngle(), found.getCurrentSpeed()) == pytest.approx(
            (joint["angle"], joint["speed"]), abs=1e-9), key
    for key, body in frame["bodies"].items():
        assert assembly.getRigidBody(key, True).getPosition() == pytest.approx(
            body["position"], abs=1e-9), key


def test_a_joint_named_like_the_hinge_of_another_has_a_key_of_its_own():
    """The joint joint_1.mate beside the joint joint_1, whose hinge is joint_1.mate: the tool
    prints every body and both hinges, each under its own key (a key written twice would leave
    one line of the JSON object, and one key short here)."""
    frame = tool_frame(DATA / "DottedNames.velmora", 0)
    assert sorted(frame["bodies"]) == ["arm.`c.x`", "arm.base_link", "arm.x", "arm.y"]
    assert sorted(frame["joints"]) == ["arm.`joint_1.001`.mate", "arm.`joint_1.mate`.mate",
                                       "arm.joint_1.mate"]


# (lookup, name, recursive, the error's text or None for a unique find)
LOOKUPS = [
    ("getConstraint", "mate", True,
     "'mate' names 8 constraints of the assembly 'Scene': arm./j2.mate, arm./j3.mate, "
     "arm./j4.mate, arm./j5.mate, arm./j6.mate, arm./j7.mate, arm./j1.mate, arm./j0.mate; "
     "ask for one by its key"),
    ("getConstraint", "arm./j2.mate", True, None),
    ("getRigidBody", "/wam2", True, None),
    ("getRigidBody", "arm./wam2", True, None),
    ("getAssembly", "arm./j2", True, None),
    ("getAssembly", "/j2", True, None),
]


@pytest.mark.parametrize("lookup, name, recursive, error", LOOKUPS)
def test_a_lookup_finds_one_object_or_raises(lookup, name, recursive, error):
    _, _, assembly = stepped(WAM, 0)
    if error is None:
        assert getattr(assembly, lookup)(name, recursive) is not None
        return
    with pytest.raises(LookupError) as raised:
        getattr(assembly, lookup)(name, recursive)
    assert str(raised.value) == error


def test_the_path_of_a_key_is_not_a_name_outside_a_recursive_lookup():
    _, _, assembly = stepped(WAM, 0)
    assert assembly.getConstraint("arm./j2.mate") is None
    assert assembly.getConstraint("j2.mate", True) is None


def test_a_name_that_many_objects_share_raises_a_bounded_line():
    """Twelve bodies named with a thousand characters: the name and each key are echoed as
    every message echoes input, and only the first eight keys are listed."""
    name = "b" * 1000
    holders = "".join(f"    h{i} is Holder\n" for i in range(12))
    text = (f"Holder is Physics3D.System:\n    {name} is Physics3D.Bodies.RigidBody:\n"
            f"        ball is Physics3D.Charges.Sphere:\n            radius: 0.1\n\n"
            f"Scene is Physics3D.System:\n{holders}")
    simulation = kvoengine.Simulation()
    result = api.load_from_string(simulation, text, str(SIGNAL_MODELS))
    assert api.Result_errors(result) == ()
    assembly = api.Result_assembly(result).get()
    with pytest.raises(LookupError) as raised:
        assembly.getRigidBody(name, True)
    cut = "b" * 200 + "\u2026"
    keys = [f"h{i}." + "b" * (200 - len(f"h{i}.")) + "\u2026" for i in range(12)]
    listed = str(raised.value).split(": ", 1)[1].rsplit("; ", 1)[0]
    assert str(raised.value) == (f"'{cut}' names 12 rigid bodies of the assembly 'Scene': "
                                 f"{listed}; ask for one by its key")
    shown, more = listed.split(" and ")
    assert more == "4 more"
    assert len(set(shown.split(", "))) == 8 and set(shown.split(", ")) <= set(keys)
