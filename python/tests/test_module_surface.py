"""The module's surface: what importing it gives, its constants, and its classes with exactly
their functions; the shared type table the engine's module joins."""

import subprocess
import sys

import pytest

import _KvoVelmoraPyApi as api

CONSTANTS = [
    ("SHARED_PTR_DISOWN", 0),
    ("KvoToVelmoraTrimeshMode_OBJ_EXPORT", 0),
    ("KvoToVelmoraTrimeshMode_INLINE", 1),
    ("KvoToVelmoraTrimeshMode_CACHED", 2),
    ("KvoToVelmoraMaterialNamingRule_VELMORA_NAME", 0),
    ("KvoToVelmoraMaterialNamingRule_KVO_NAME", 1),
    ("KvoToVelmoraMaterialNamingRule_KVO_UUID", 2),
    ("InputSignalListener_RECOMMENDED_PRIO", 99),
    ("InputSignalListener_SEND_SIGNAL_PRIO", 100),
    ("OutputSignalListener_RECOMMENDED_PRIO", 100),
    ("QuorlOutputListener_RECOMMENDED_PRIO", 90),
    ("QuorlKeyboardEventListener_RECOMMENDED_PRIO", 99),
]

# Each class with the methods its functions are named after, beside new_, delete_, _swiginit
# and _swigregister.
CLASSES = {
    "VelmoraToKvoMapper": [
        "mapObject", "getErrorReporter", "getPowerLine", "getSimulation", "getKvoCache",
        "lookupKvoRigidBody", "getKvoTerrainFor", "getEventListeners", "getTracksMap",
        "mapGearBoxGear",
    ],
    "AssemblyVelmoraObjectPair": ["first_set", "first_get", "second_set", "second_get"],
    "KvoCache": [
        "readCollisionShape", "readCollisionShapeAndTransform", "writeCollisionShape",
        "cacheShapes", "flagAsConsumed", "isConsumed",
    ],
    "VelmoraMaterialManager": ["registerAndMergeScene"],
    "Result": ["assembly", "scene", "errors", "to_kvo_mapper"],
    "OptParams": ["with_model_name", "with_uuidv5", "model_name", "uuidv5_namespace_id"],
    "EnsureUniqueId": ["ensureUniqueId", "lookupId", "clear"],
    "KvoToVelmoraMapper": ["nameOrUuid", "nameWithIndexOrUuid", "assemblyToDocument",
                           "assemblyToVelmora"],
    "InputSignalListener": ["preCollide", "addNotification"],
    "OutputSignalListener": ["syncOutputSignals", "post"],
    "QuorlInputListener": [
        "preFrame", "set_autostepping_enabled", "is_autostepping_enabled",
        "is_quorl_signal_available", "setSensorRequestCallback", "updateScene",
        "updateInputQueue", "autostepOffCallback", "autostepOnCallback",
        "stopApplicationCallback", "resetCallback", "getScene", "hasQueue"],
    "OsgQuorlInputListener": ["preFrame", "autostepOffCallback", "autostepOnCallback",
                              "stopApplicationCallback", "resetCallback"],
    "QuorlOutputListener": ["post", "last", "sendResetMessage"],
    "QuorlKeyboardEventListener": ["keyboard"],
    "OsgQuorlAdapter": ["add_listeners", "createQuorlInputListener", "sendResetMessage",
                        "willSendResetMessage"],
    "FileChangedListener": ["preFrame", "postFrame"],
}

# The classes made only by a static factory: no new_ and no _swiginit.
FACTORY_CLASSES = {
    name: ["create", "send", "getSignals", "popSignals", "clear", "size", "empty"]
    for name in ["InputSignalQueue", "OutputSignalQueue"]
}

MODULE_FUNCTIONS = [
    "load_from_string", "load_from_file", "serialize_file", "register_bundles",
    "register_plugins", "set_log_level", "check_if_migrate_hint_is_justified",
    "parse_and_evaluate_string", "parseWithPlugin", "get_error_strings", "addVisuals",
    "addDeformableVisualUpdaters", "add_file_changed_listener",
]

ITERATOR_FUNCTIONS = ["delete_SwigPyIterator", "SwigPyIterator_swigregister"] + [
    f"SwigPyIterator_{name}" for name in [
        "value", "incr", "decr", "distance", "equal", "copy", "next", "__next__", "previous",
        "advance", "__eq__", "__ne__", "__iadd__", "__isub__", "__add__", "__sub__"]]


def test_the_constants_are_installed_in_order_as_plain_ints():
    installed = [(name, value) for name, value in vars(api).items()
                 if name in dict(CONSTANTS)]
    assert installed == CONSTANTS
    assert all(type(value) is int for _, value in installed)


def test_each_class_has_exactly_its_functions_and_the_module_nothing_else():
    expected = {"SWIG_PyInstanceMethod_New", "SWIG_PyStaticMethod_New"}
    expected |= set(MODULE_FUNCTIONS) | set(ITERATOR_FUNCTIONS)
    for name, methods in CLASSES.items():
        expected |= {f"new_{name}", f"delete_{name}", f"{name}_swiginit",
                     f"{name}_swigregister"}
        expected |= {f"{name}_{method}" for method in methods}
    for name, methods in FACTORY_CLASSES.items():
        expected |= {f"delete_{name}", f"{name}_swigregister"}
        expected |= {f"{name}_{method}" for method in methods}
    functions = {name for name, value in vars(api).items() if callable(value)}
    assert functions == expected


@pytest.mark.parametrize("function, arguments", [
    ("set_log_level", {"log_level_name": "info"}),
    ("load_from_string", {"simulation": None, "source": "", "bundle_paths": "."}),
    ("new_OptParams", {"x": 1}),
])
def test_no_function_takes_keyword_arguments(function, arguments):
    with pytest.raises(TypeError):
        getattr(api, function)(**arguments)


def test_functions_document_their_signature_and_parameters():
    assert api.set_log_level.__doc__.strip() == (
        "set_log_level(std::string const & log_level_name)\n\n"
        "Parameters\n----------\nlog_level_name: std::string const &")
    assert api.Result_scene.__doc__.strip() == (
        "Result_scene(Result self) -> std::shared_ptr< velmora::Core::Object >")
    assert api.load_from_file.__doc__.startswith(
        "\nload_from_file(velmora_file:str, bundle_paths:str, modelname:str=) -> Result "
        "{ assembly(), velmora_object(), errors() } \n\nLoad velmorafile and return the Velmora "
        "model and corresponding KVO assembly\n")


# (function, the first line of its docstring, whether a parameter block follows)
SIGNATURES = [
    ("InputSignalQueue_create",
     "InputSignalQueue_create() -> std::shared_ptr< kvovelmora::InputSignalQueue >", False),
    ("OutputSignalQueue_popSignals",
     "OutputSignalQueue_popSignals(OutputSignalQueue self) -> Physics_Signals_OutputSignal_Vector",
     False),
    ("InputSignalListener_preCollide",
     "InputSignalListener_preCollide(InputSignalListener self, kvo::TimeStamp const & time)",
     True),
    ("new_OutputSignalListener",
     "new_OutputSignalListener(Assembly assembly, std::shared_ptr< velmora::Core::Object > const "
     "& velmora_scene, std::shared_ptr< kvovelmora::OutputSignalQueue > output_queue) -> "
     "OutputSignalListener", True),
    ("EnsureUniqueId_ensureUniqueId",
     "EnsureUniqueId_ensureUniqueId(EnsureUniqueId self, std::string const & name, Uuid uuid, "
     "std::unordered_set< std::string > & used_names) -> std::string", True),
    ("KvoToVelmoraMapper_assemblyToVelmora",
     "KvoToVelmoraMapper_assemblyToVelmora(KvoToVelmoraMapper self, AssemblyRef assembly) -> "
     "std::string", False),
    ("new_KvoToVelmoraMapper",
     "KvoToVelmoraMapper(Simulation simulation, kvovelmora::KvoToVelmoraTrimeshMode "
     "trimesh_mode, uint32_t precision=6, bool discard_rigid_body_positions=False, bool "
     "regenerate_shape_uuids=False, kvovelmora::KvoToVelmoraMaterialNamingRule "
     "material_naming_rule=KVO_NAME)", True),
]


@pytest.mark.parametrize("function, signature, parameters", SIGNATURES)
def test_the_signal_and_export_functions_document_their_signatures(function, signature,
                                                                    parameters):
    lines = getattr(api, function).__doc__.strip().splitlines()
    assert lines[0] == signature
    assert (lines[2:4] == ["Parameters", "----------"]) == parameters


def test_the_class_layer_forwards_methods_to_the_flat_functions():
    import KvoVelmoraPyApi

    options = KvoVelmoraPyApi.OptParams().with_model_name("Arm")
    assert isinstance(options, KvoVelmoraPyApi.OptParams)
    assert options.model_name() == api.OptParams_model_name(options) == "Arm"
    assert (KvoVelmoraPyApi.VelmoraToKvoMapper.mapGearBoxGear.__name__
            == "VelmoraToKvoMapper_mapGearBoxGear")


def run(code):
    """Runs Python code in a fresh interpreter (with this one's module path); its output."""
    completed = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                               check=False)
    assert completed.returncode == 0, completed.stderr
    return completed.stdout


@pytest.mark.parametrize("first, second", [
    ("_KvoVelmoraPyApi", "kvoengine"),
    ("kvoengine", "_KvoVelmoraPyApi"),
])
def test_both_modules_join_one_type_table_in_either_order(first, second):
    output = run(f"""
import sys
import {first}
import swig_runtime_data4
capsule = swig_runtime_data4.type_pointer_capsule
import {second}
assert swig_runtime_data4.type_pointer_capsule is capsule
import importlib, _KvoVelmoraPyApi
assert importlib.import_module("_KvoVelmoraPyApi") is _KvoVelmoraPyApi
print(type(capsule).__name__)
""")
    assert output == "PyCapsule\n"
