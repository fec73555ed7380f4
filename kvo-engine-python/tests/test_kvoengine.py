"""kvoengine: the engine's objects in Python, each holding its own engine reference."""

import gc
import math

import pytest

import kvoengine


def test_a_simulation_steps_with_its_physics_backend_by_default():
    simulation = kvoengine.Simulation()
    assert simulation.hasDynamicsSystem()
    assert simulation.getUniformGravity() == (0.0, 0.0, -9.80665)
    step = simulation.getTimeStep()
    for _ in range(3):
        simulation.stepForward()
    assert simulation.getTimeStamp() == pytest.approx(3 * step)
    assert not kvoengine.Simulation(False).hasDynamicsSystem()


@pytest.mark.parametrize("setter, value, accepted", [
    ("setTimeStep", 0.01, True),
    ("setTimeStep", 0, False),
    ("setTimeStep", -0.01, False),
    ("setTimeStep", math.inf, False),
    ("setUniformGravity", (0, 0, -1), True),
    ("setUniformGravity", [1.5, 2, 3], True),
    ("setUniformGravity", (0, 0, math.nan), False),
])
def test_settings_the_engine_refuses_change_nothing(setter, value, accepted):
    simulation = kvoengine.Simulation()
    before = (simulation.getTimeStep(), simulation.getUniformGravity())
    assert getattr(simulation, setter)(value) is accepted
    changed = (simulation.getTimeStep(), simulation.getUniformGravity()) != before
    assert changed is accepted


@pytest.mark.parametrize("gravity", [(0, 0), (0, 0, 0, 0), "xyz", (0, "0", 0), None, 3])
def test_a_vector_is_a_sequence_of_three_numbers(gravity):
    with pytest.raises((TypeError, ValueError)):
        kvoengine.Simulation().setUniformGravity(gravity)


def test_nothing_is_added_twice_or_from_none():
    simulation = kvoengine.Simulation()
    assert simulation.add(None) is False
    assert simulation.remove(None) is False
    assert simulation.getAssemblies() == ()
    assert simulation.add(kvoengine.AssemblyRef()) is False


def test_python_objects_hold_their_own_engine_references():
    simulation = kvoengine.Simulation()
    assert simulation.referenceCount() == 1
    app = kvoengine.ExampleApplication()
    first = app.getSimulation()
    second = app.getSimulation()
    assert first.referenceCount() == 3
    del second
    gc.collect()
    assert first.referenceCount() == 2


def test_a_reload_never_leaves_python_with_a_freed_simulation():
    app = kvoengine.ExampleApplication()
    before = app.getSimulation()
    loaded = []
    app.setSceneLoader(lambda application: loaded.append(application.getSimulation()))
    app.reloadScene()
    after = app.getSimulation()
    assert len(loaded) == 1 and loaded[0].getTimeStamp() == after.getTimeStamp()
    assert before.referenceCount() == 1
    before.stepForward()
    assert before.getTimeStamp() > 0 and after.getTimeStamp() == 0


def test_frames_step_while_auto_stepping():
    app = kvoengine.ExampleApplication()
    assert app.getAutoStepping()
    app.frame()
    stepped = app.getTimeStamp()
    assert stepped > 0
    app.setAutoStepping(False)
    app.frame()
    assert app.getTimeStamp() == stepped and not app.getAutoStepping()
    app.setAutoStepping(True, True)
    assert app.getAutoStepping()


def test_an_error_in_the_scene_loader_leaves_the_reload_as_itself():
    app = kvoengine.ExampleApplication()

    def failing(application):
        raise KeyError("no scene")

    app.setSceneLoader(failing)
    with pytest.raises(KeyError, match="no scene"):
        app.reloadScene()
    app.setSceneLoader(None)
    app.reloadScene()
    with pytest.raises(TypeError, match="argument 2 of type 'callable'"):
        app.setSceneLoader(1)


@pytest.mark.parametrize("key, key_down, handled, reloads", [
    ("1", True, True, 1),
    ("9", True, True, 1),
    ("N", True, True, 1),
    ("5", False, False, 0),
    ("n", True, False, 0),
    ("0", True, False, 0),
    ("e", True, False, 0),
])
def test_reload_keys_reload_the_scene(key, key_down, handled, reloads):
    app = kvoengine.ExampleApplication()
    loaded = []
    app.setSceneLoader(loaded.append)
    assert app.keyboard(ord(key), 0, 1.5, 2.5, key_down) is handled
    assert len(loaded) == reloads


def test_keys_pass_the_loaders_error_on_and_refuse_a_negative_mask():
    app = kvoengine.ExampleApplication()

    def failing(application):
        raise KeyError("no scene")

    app.setSceneLoader(failing)
    with pytest.raises(KeyError, match="no scene"):
        app.keyboard(ord("5"), 0, 0.0, 0.0, True)
    assert app.keyboard(ord("x"), 0, 0.0, 0.0, True) is False
    with pytest.raises(OverflowError):
        app.keyboard(ord("x"), -1, 0.0, 0.0, True)


def test_an_application_runs_frames_until_asked_to_stop():
    app = kvoengine.ExampleApplication()
    assert app.stopRequested() is False
    app.frame()
    assert app.getTimeStamp() > 0 and app.stopRequested() is False


# (a call that gives an integer parameter a bool, which Python counts among the ints, the
# TypeError's text)
BOOLS_AS_INTEGERS = [
    (lambda: kvoengine.Simulation().setMaxOverlappingPairs(True),
     "in method 'Simulation_setMaxOverlappingPairs', argument 2 of type 'size_t'"),
    (lambda: kvoengine.ExampleApplication().keyboard(True, 0, 0.0, 0.0, True),
     "in method 'ExampleApplication_keyboard', argument 2 of type 'int'"),
    (lambda: kvoengine.ExampleApplication().keyboard(ord("x"), False, 0.0, 0.0, True),
     "in method 'ExampleApplication_keyboard', argument 3 of type 'unsigned int'"),
]


@pytest.mark.parametrize("call, text", BOOLS_AS_INTEGERS)
def test_integer_parameters_refuse_a_bool(call, text):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == text


@pytest.mark.parametrize("make, kind, volume", [
    (lambda: kvoengine.makeBox((0.5, 1, 1.5)), "Box", 6.0),
    (lambda: kvoengine.makeSphere(1), "Sphere", 4 / 3 * math.pi),
    (lambda: kvoengine.makeCylinder(1, 2), "Cylinder", 2 * math.pi),
    (lambda: kvoengine.makeCapsule(1, 2), "Capsule", 2 * math.pi + 4 / 3 * math.pi),
    (lambda: kvoengine.makeCapsule(1, 0), "Capsule", 4 / 3 * math.pi),
    (lambda: kvoengine.makeSphere(1e-50), "Sphere", 4 / 3 * math.pi * 1e-150),
    (lambda: kvoengine.makeBox((1e149, 1, 0.5)), "Box", 4e149),
])
def test_shape_makers_hand_out_references(make, kind, volume):
    shape = make()
    assert isinstance(shape, kvoengine.ShapeRef) and shape.valid()
    assert shape.get().getTypeName() == kind
    assert shape.get().getVolume() == pytest.approx(volume)
    assert len(str(shape.get().getUuid())) == 36


# (maker, sizes the language refuses, the size the error names)
REFUSED_SIZES = [
    (kvoengine.makeSphere, (-1,), "-1.0"),
    (kvoengine.makeSphere, (0.0,), "0.0"),
    (kvoengine.makeSphere, (math.inf,), "inf"),
    (kvoengine.makeBox, ((math.nan, 1, 1),), "nan"),
    (kvoengine.makeBox, ((1, -0.0, 1),), "-0.0"),
    (kvoengine.makeBox, ((1, 1, -math.inf),), "-inf"),
    (kvoengine.makeCylinder, (1, 0), "0.0"),
    (kvoengine.makeCylinder, (math.nan, 1), "nan"),
    (kvoengine.makeCapsule, (-2, 1), "-2.0"),
    (kvoengine.makeCapsule, (1, math.inf), "inf"),
]


@pytest.mark.parametrize("make, sizes, named", REFUSED_SIZES)
def test_shape_makers_refuse_what_the_language_refuses(make, sizes, named):
    with pytest.raises(ValueError) as raised:
        make(*sizes)
    assert str(raised.value) == f"Shape size {named} must be a positive, finite number"


# (maker, sizes of a shape whose volume the engine cannot compute with, the volume the error
# names)
REFUSED_VOLUMES = [
    (kvoengine.makeSphere, (1e200,), "inf"),
    (kvoengine.makeSphere, (1e-320,), "0.0"),
    (kvoengine.makeSphere, (1e-60,), "4.188790204786391e-180"),
    (kvoengine.makeBox, ((1e200, 1e200, 1e200),), "inf"),
    (kvoengine.makeBox, ((1e150, 1, 1),), "8e+150"),
    (kvoengine.makeCylinder, (1e200, 1e200), "inf"),
    (kvoengine.makeCapsule, (1e200, 1), "inf"),
    (kvoengine.makeCapsule, (1e-60, 0), "4.18879020478639e-180"),
]


@pytest.mark.parametrize("make, sizes, volume", REFUSED_VOLUMES)
def test_shape_makers_refuse_volumes_beyond_the_physical_range(make, sizes, volume):
    with pytest.raises(ValueError) as raised:
        make(*sizes)
    assert str(raised.value) == (f"Shape volume {volume} must lie from 1e-150 to 1e150 cubic "
                                 "metres")


def test_empty_references_hand_out_none_and_refuse_as_self():
    for holder in [kvoengine.AssemblyRef(), kvoengine.RigidBodyRef(), kvoengine.ShapeRef(),
                   kvoengine.PowerLineRef(), kvoengine.TerrainRef(), kvoengine.GearBoxRef()]:
        assert not holder.valid() and holder.get() is None
    with pytest.raises(ValueError, match="invalid null reference in method "
                                         "'Assembly_getRigidBodies', argument 1"):
        kvoengine.Assembly.getRigidBodies(kvoengine.AssemblyRef())


def test_scene_graph_groups_count_their_references():
    group = kvoengine.Group()
    assert group.getNumChildren() == 0 and group.referenceCount() == 1
    app = kvoengine.ExampleApplication()
    root = app.getSceneRoot()
    assert root.referenceCount() > 1
    del app
    gc.collect()
    assert root.referenceCount() == 1 and root.getNumChildren() == 0


def test_uuids_and_string_sets():
    uuid = kvoengine.makeSphere(1).get().getUuid()
    assert str(uuid) == uuid.str() and not uuid.isNil()
    assert kvoengine.Uuid().isNil()
    names = kvoengine.StringSet()
    names.insert("arm")
    assert "arm" in names and len(names) == 1


@pytest.mark.parametrize("call", [
    lambda: kvoengine.Simulation.stepForward(None),
    lambda: kvoengine.Simulation("yes"),
    lambda: kvoengine.Simulation().add(1),
    lambda: kvoengine.Simulation().add(kvoengine.Simulation()),
    lambda: kvoengine.Simulation().setTimeStep(None),
    lambda: kvoengine.ExampleApplication.frame(None),
    lambda: kvoengine.ExampleApplication.stopRequested(None),
    lambda: kvoengine.ExampleApplication().keyboard("5", 0, 0.0, 0.0, True),
    lambda: kvoengine.ExampleApplication().keyboard(53, 0, 0.0, 0.0, 1),
    lambda: kvoengine.Assembly.getRigidBody(None, "x"),
    lambda: kvoengine.Assembly.getRigidBody(kvoengine.AssemblyRef(), None),
    lambda: kvoengine.makeSphere(None),
    lambda: kvoengine.makeBox(2**70),
    lambda: kvoengine.RigidBody.getPosition(kvoengine.RigidBodyRef()),
    lambda: kvoengine.EventListenerList.__len__(None),
    lambda: kvoengine.TracksMap.values(None),
])
def test_bad_arguments_raise(call):
    with pytest.raises((TypeError, ValueError)):
        call()
