"""Result, OptParams and AssemblyVelmoraObjectPair: the value classes a load gives and takes.

No module here binds classes to model holders (the test kit is not imported), so model objects
come back as bare pointer objects of their holder types."""

import gc
import subprocess
import sys

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi
import kvoengine

from conftest import DATA, PENDULUM, is_bare, pointer, type_text

OBJECT = "std::shared_ptr< velmora::Core::Object > *"
PAIR = "std::pair< std::shared_ptr< velmora::Core::Object >,kvoSDK::AssemblyRef >"
VALID_UUID = "6ba7b810-9dad-11d1-80b4-00c04fd430c8"


def test_options_are_copied_never_changed(capfd):
    options = KvoVelmoraPyApi.OptParams()
    assert options.model_name() is None and options.uuidv5_namespace_id() is None
    named = options.with_model_name("Arm")
    assert named.model_name() == "Arm" and options.model_name() is None
    both = named.with_uuidv5(VALID_UUID)
    assert (both.model_name(), both.uuidv5_namespace_id()) == ("Arm", VALID_UUID)
    assert named.uuidv5_namespace_id() is None
    ignored = named.with_uuidv5("not a uuid")
    assert (ignored.model_name(), ignored.uuidv5_namespace_id()) == ("Arm", None)
    assert "uuidv5_namespace_id not a uuid is not a valid UUID, parameter ignored" in (
        capfd.readouterr().out)


@pytest.mark.parametrize("function", [api.OptParams_with_model_name, api.OptParams_with_uuidv5])
@pytest.mark.parametrize("value", [None, 1, b"Arm"])
def test_options_take_texts_only(function, value):
    with pytest.raises(TypeError, match=f"in method '{function.__name__}', argument 2 of type "
                                        "'std::string'"):
        function(api.new_OptParams(), value)


def test_a_result_keeps_what_it_holds_and_hands_out_fresh_objects(simulation, pendulum):
    assembly = api.Result_assembly(pendulum)
    assert isinstance(assembly, kvoengine.AssemblyRef) and assembly.valid()
    assert assembly.get().getName() == "Pendulum"
    scene = api.Result_scene(pendulum)
    assert type_text(scene) == "std::shared_ptr< velmora::Physics3D::System > *"
    again = api.Result_scene(pendulum)
    assert again is not scene and type_text(again) == type_text(scene)
    assert api.Result_errors(pendulum) == ()
    mapper = api.Result_to_kvo_mapper(pendulum)
    assert is_bare(mapper)
    assert type_text(mapper) == "std::shared_ptr< kvovelmora::VelmoraToKvoMapper > *"


def test_a_result_made_by_hand(simulation, pendulum):
    mapper = api.Result_to_kvo_mapper(pendulum)
    errors = api.Result_errors(api.load_from_string(simulation, "Broken is Nothing\n", str(DATA)))
    result = api.new_Result(None, None, errors, mapper)
    assert is_bare(result) and type_text(result) == "kvovelmora::Result *"
    assembly = api.Result_assembly(result)
    assert assembly is not None and not assembly.valid()
    assert api.Result_scene(result) is None
    assert len(api.Result_errors(result)) == len(errors) == 1
    rebuilt = api.new_Result(api.Result_assembly(pendulum), api.Result_scene(pendulum), (),
                             mapper)
    assert api.Result_assembly(rebuilt).get().getName() == "Pendulum"


@pytest.mark.parametrize("position, value, error, text", [
    (1, 1, TypeError, "argument 1 of type 'kvoSDK::Assembly *'"),
    (2, 1, TypeError, "argument 2 of type 'std::shared_ptr< velmora::Core::Object >'"),
    (3, None, TypeError, "argument 3 of type 'velmora::Errors'"),
    (3, (1,), TypeError, "argument 3 of type 'velmora::Errors'"),
    (4, None, ValueError, "invalid null reference in method 'new_Result', argument 4 of type "
                          "'std::shared_ptr< kvovelmora::VelmoraToKvoMapper >'"),
    (4, api.new_OptParams(), TypeError,
     "argument 4 of type 'std::shared_ptr< kvovelmora::VelmoraToKvoMapper >'"),
])
def test_a_result_refuses_what_it_cannot_hold(pendulum, position, value, error, text):
    arguments = [None, None, (), api.Result_to_kvo_mapper(pendulum)]
    arguments[position - 1] = value
    with pytest.raises(error) as raised:
        api.new_Result(*arguments)
    assert type(raised.value) is error and text in str(raised.value)


def test_the_scene_is_handed_out_as_its_most_derived_class(simulation):
    body = api.load_from_string(simulation, """
Crate is Physics3D.Bodies.RigidBody:
    box is Physics3D.Charges.Box:
        size: Math.Vec3.from_xyz(1, 1, 1)
""", str(DATA))
    assert type_text(api.Result_scene(body)) == (
        "std::shared_ptr< velmora::Physics3D::Bodies::RigidBody > *")
    failed = api.load_from_string(simulation, "Broken is Physics3D.System:\n    x is Nothing\n",
                                  str(DATA))
    assert type_text(api.Result_scene(failed)) == OBJECT


def test_the_mapper_of_a_result_is_no_mapper_self(pendulum):
    with pytest.raises(TypeError) as raised:
        api.VelmoraToKvoMapper_getPowerLine(api.Result_to_kvo_mapper(pendulum))
    assert str(raised.value) == ("in method 'VelmoraToKvoMapper_getPowerLine', argument 1 of "
                                 "type 'kvovelmora::VelmoraToKvoMapper const *'")


def test_a_pair_holds_an_object_and_an_assembly(pendulum):
    assert api.AssemblyVelmoraObjectPair_first_get(api.new_AssemblyVelmoraObjectPair()) is None
    scene, assembly = api.Result_scene(pendulum), api.Result_assembly(pendulum)
    for pair in [KvoVelmoraPyApi.AssemblyVelmoraObjectPair(scene, assembly),
                 KvoVelmoraPyApi.AssemblyVelmoraObjectPair((scene, assembly)),
                 KvoVelmoraPyApi.AssemblyVelmoraObjectPair([scene, assembly])]:
        assert type_text(pair.first) == OBJECT
        assert pair.second.get().getName() == "Pendulum"
    copied = KvoVelmoraPyApi.AssemblyVelmoraObjectPair(pair)
    copied.first = None
    assert copied.first is None and pair.first is not None
    copied.second = kvoengine.AssemblyRef()
    assert not copied.second.valid() and pair.second.valid()


def test_the_pairs_assembly_keeps_the_pair_alive(pendulum):
    pair = KvoVelmoraPyApi.AssemblyVelmoraObjectPair(api.Result_scene(pendulum),
                                                     api.Result_assembly(pendulum))
    second = pair.second
    assert pointer(second).own() is False
    del pair
    gc.collect()
    assert second.get().getName() == "Pendulum"


def overload(*lines):
    return ("Wrong number or type of arguments for overloaded function "
            "'new_AssemblyVelmoraObjectPair'.\n  Possible C/C++ prototypes are:\n"
            f"    {PAIR}::pair()\n"
            f"    {PAIR}::pair(std::shared_ptr< velmora::Core::Object >,kvo::ref_ptr< kvoSDK::Assembly >)\n"
            f"    {PAIR}::pair({PAIR} const &)\n")


@pytest.mark.parametrize("arguments, error, text", [
    (lambda scene, assembly: ((scene, assembly, assembly),), TypeError, overload()),
    (lambda scene, assembly: ((scene, 1),), TypeError, overload()),
    (lambda scene, assembly: (scene, None), TypeError, overload()),
    (lambda scene, assembly: (None,), ValueError,
     f"invalid null reference in method 'new_AssemblyVelmoraObjectPair', argument 1 of type "
     f"'{PAIR} const &'"),
    (lambda scene, assembly: ((None, assembly),), TypeError,
     f"in method 'new_AssemblyVelmoraObjectPair', argument 1 of type '{PAIR} const &'"),
    (lambda scene, assembly: (scene, assembly, 1), TypeError,
     "new_AssemblyVelmoraObjectPair expected at most 2 arguments, got 3\nAdditional "
     "information:\n" + overload()),
])
def test_a_pair_refuses_what_it_cannot_hold(pendulum, arguments, error, text):
    with pytest.raises(error) as raised:
        api.new_AssemblyVelmoraObjectPair(*arguments(api.Result_scene(pendulum),
                                                     api.Result_assembly(pendulum)))
    assert type(raised.value) is error and str(raised.value) == text


@pytest.mark.parametrize("function, value, error, text", [
    (api.AssemblyVelmoraObjectPair_first_set, 1, TypeError,
     "in method 'AssemblyVelmoraObjectPair_first_set', argument 2 of type "
     "'std::shared_ptr< velmora::Core::Object > const &'"),
    (api.AssemblyVelmoraObjectPair_second_set, None, ValueError,
     "invalid null reference in method 'AssemblyVelmoraObjectPair_second_set', argument 2 of "
     "type 'kvo::ref_ptr< kvoSDK::Assembly > const &'"),
    (api.AssemblyVelmoraObjectPair_second_set, 1, TypeError,
     "in method 'AssemblyVelmoraObjectPair_second_set', argument 2 of type "
     "'kvo::ref_ptr< kvoSDK::Assembly > const &'"),
])
def test_a_pairs_members_take_their_own_kinds(function, value, error, text):
    with pytest.raises(error) as raised:
        function(api.new_AssemblyVelmoraObjectPair(), value)
    assert type(raised.value) is error and str(raised.value) == text


def test_a_load_by_file_takes_the_named_model(simulation):
    result = api.load_from_file(simulation, str(PENDULUM), str(DATA),
                                KvoVelmoraPyApi.OptParams().with_model_name("Still"))
    assert api.Result_errors(result) == ()
    assert api.Result_assembly(result).get().getName() == "Still"


def test_without_a_class_for_assembly_references_the_pairs_assembly_is_a_copy():
    # Without the engine's module no class is bound to assembly references: the pair's
    # assembly, a bare pointer object, cannot keep the pair alive and is an owned copy instead.
    script = """
import gc
import _KvoVelmoraPyApi as api
pair = api.new_AssemblyVelmoraObjectPair()
second = api.AssemblyVelmoraObjectPair_second_get(pair)
assert type(second).__name__ == "SwigPyObject" and second.own()
api.delete_AssemblyVelmoraObjectPair(pair)
del pair
gc.collect()
other = api.new_AssemblyVelmoraObjectPair()
api.AssemblyVelmoraObjectPair_second_set(other, second)
print("kept")
"""
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                               check=False)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout == "kept\n"
