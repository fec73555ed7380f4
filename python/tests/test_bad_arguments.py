"""Every argument of every function of the module, given None, a value of a wrong type and a
number out of any range, while the others are sound: a Python exception (or, where None is
allowed, a result), never a crash."""

import subprocess
import sys
import types

import pytest

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi
import KvoVelmoraSignals as signals
import KvoVelmoraTestKit as kit
import kvoengine

from conftest import DATA, PARTS, PENDULUM

MOTOR = DATA / "Motor.velmora"

BAD = [None, object(), 2**70]


@pytest.fixture(scope="module")
def world():
    """Sound arguments for every function."""
    w = types.SimpleNamespace()
    w.simulation = kvoengine.Simulation()
    w.result = api.load_from_file(w.simulation, str(PENDULUM), str(DATA))
    w.parts = api.load_from_file(w.simulation, str(PARTS), str(DATA))
    w.gears = api.load_from_file(w.simulation, str(PARTS), str(DATA),
                                 KvoVelmoraPyApi.OptParams().with_model_name("Gears"))
    w.scene = api.Result_scene(w.result)
    w.assembly = api.Result_assembly(w.result)
    w.mapper_holder = api.Result_to_kvo_mapper(w.result)
    w.cache = KvoVelmoraPyApi.KvoCache()
    w.manager = kit.shared_material_manager()
    w.reporter = kit.error_reporter()
    w.mapper = KvoVelmoraPyApi.VelmoraToKvoMapper(w.simulation, "model", w.cache)
    w.materials = KvoVelmoraPyApi.VelmoraMaterialManager()
    w.options = KvoVelmoraPyApi.OptParams()
    w.pair = KvoVelmoraPyApi.AssemblyVelmoraObjectPair(w.scene, w.assembly)
    w.context = kit.make_context([str(DATA)])
    w.plugin = kit.urdf_plugin()
    w.shape = kvoengine.makeBox((1, 1, 1))
    w.body = kit.member(w.scene, "bob")
    w.terrain = kit.member(api.Result_scene(w.parts), "ground")
    w.gear_box = kit.member(api.Result_scene(w.gears), "gears")
    w.engine_gear_box = kit.engine_gear_box(8)
    w.app = kvoengine.ExampleApplication()
    w.root = w.app.getSceneRoot()
    w.motor = api.Result_scene(api.load_from_file(w.simulation, str(MOTOR), str(DATA)))
    w.inputs = KvoVelmoraPyApi.InputSignalQueue.create()
    w.outputs = KvoVelmoraPyApi.OutputSignalQueue.create()
    w.input_signal = signals.real_input_signal(w.motor, "drive.torque_input", 1.0)
    w.output_signal = kit.output_signal(w.motor, "hinge.angle_output", 1.0)
    w.input_listener = KvoVelmoraPyApi.InputSignalListener(w.assembly, w.inputs)
    w.output_listener = KvoVelmoraPyApi.OutputSignalListener(w.assembly, w.scene, w.outputs)
    w.exporter = KvoVelmoraPyApi.KvoToVelmoraMapper(w.simulation, 1)
    w.unique = KvoVelmoraPyApi.EnsureUniqueId()
    w.uuid = w.assembly.get().getUuid()
    w.names = kvoengine.StringSet()
    w.server = kit.scripted_server()
    w.link_output = KvoVelmoraPyApi.QuorlOutputListener(w.server, w.outputs)
    w.link_input = KvoVelmoraPyApi.QuorlInputListener(w.server, w.scene, w.inputs, 0.01, True)
    w.viewer_input = KvoVelmoraPyApi.OsgQuorlInputListener(w.server, w.scene, w.inputs, 0.01,
                                                           True)
    w.adapter = KvoVelmoraPyApi.OsgQuorlAdapter()
    w.shared_input = w.adapter.createQuorlInputListener(w.scene, w.inputs, 0.01, True)
    w.keys = KvoVelmoraPyApi.QuorlKeyboardEventListener(w.shared_input, w.app, w.adapter)
    w.watch = KvoVelmoraPyApi.FileChangedListener(str(PENDULUM))
    return w


def queue_functions(kind, queue, signal):
    """The entries of the signal queue class of the kind, with the world's queue and signal."""
    functions = {f"{kind}SignalQueue_create": lambda w: [],
                 f"{kind}SignalQueue_send": lambda w: [getattr(w, queue), getattr(w, signal)]}
    for method in ("getSignals", "popSignals", "clear", "size", "empty"):
        functions[f"{kind}SignalQueue_{method}"] = lambda w: [getattr(w, queue)]
    return functions


# Each function with sound arguments.
FUNCTIONS = {
    "load_from_string": lambda w: [w.simulation, "M is Physics3D.System\n", str(DATA), w.options],
    "load_from_file": lambda w: [w.simulation, str(PENDULUM), str(DATA), w.options],
    "serialize_file": lambda w: [str(PENDULUM), str(DATA), w.options],
    "register_bundles": lambda w: [w.context],
    "register_plugins": lambda w: [w.context, w.cache],
    "set_log_level": lambda w: ["info"],
    "check_if_migrate_hint_is_justified": lambda w: ["0.16.8", ()],
    "parse_and_evaluate_string": lambda w: [str(DATA), "M is Physics3D.System\n", "M"],
    "parseWithPlugin": lambda w: [w.plugin, str(PENDULUM)],
    "get_error_strings": lambda w: [()],
    "addVisuals": lambda w: [w.result, w.root, False],
    "addDeformableVisualUpdaters": lambda w: [w.result, w.root],
    "add_file_changed_listener": lambda w: [w.app, str(PENDULUM)],
    "new_Result": lambda w: [w.assembly, w.scene, (), w.mapper_holder],
    "Result_assembly": lambda w: [w.result],
    "Result_scene": lambda w: [w.result],
    "Result_errors": lambda w: [w.result],
    "Result_to_kvo_mapper": lambda w: [w.result],
    "OptParams_with_model_name": lambda w: [w.options, "M"],
    "OptParams_with_uuidv5": lambda w: [w.options, "6ba7b810-9dad-11d1-80b4-00c04fd430c8"],
    "OptParams_model_name": lambda w: [w.options],
    "OptParams_uuidv5_namespace_id": lambda w: [w.options],
    "new_AssemblyVelmoraObjectPair": lambda w: [w.scene, w.assembly],
    "AssemblyVelmoraObjectPair_first_set": lambda w: [w.pair, w.scene],
    "AssemblyVelmoraObjectPair_first_get": lambda w: [w.pair],
    "AssemblyVelmoraObjectPair_second_set": lambda w: [w.pair, w.assembly],
    "AssemblyVelmoraObjectPair_second_get": lambda w: [w.pair],
    "KvoCache_readCollisionShape": lambda w: [w.cache, "uuid"],
    "KvoCache_readCollisionShapeAndTransform": lambda w: [w.cache, "uuid"],
    "KvoCache_writeCollisionShape": lambda w: [w.cache, w.shape],
    "KvoCache_cacheShapes": lambda w: [w.cache, w.assembly],
    "KvoCache_flagAsConsumed": lambda w: [w.cache, "uuid"],
    "KvoCache_isConsumed": lambda w: [w.cache, "uuid"],
    "new_VelmoraToKvoMapper": lambda w: [w.simulation, "model", w.cache, w.manager, w.reporter],
    "VelmoraToKvoMapper_mapObject": lambda w: [w.mapper, w.scene],
    "VelmoraToKvoMapper_getErrorReporter": lambda w: [w.mapper],
    "VelmoraToKvoMapper_getPowerLine": lambda w: [w.mapper],
    "VelmoraToKvoMapper_getSimulation": lambda w: [w.mapper],
    "VelmoraToKvoMapper_getKvoCache": lambda w: [w.mapper],
    "VelmoraToKvoMapper_lookupKvoRigidBody": lambda w: [w.mapper, w.body],
    "VelmoraToKvoMapper_getKvoTerrainFor": lambda w: [w.mapper, w.terrain],
    "VelmoraToKvoMapper_getEventListeners": lambda w: [w.mapper],
    "VelmoraToKvoMapper_getTracksMap": lambda w: [w.mapper],
    "VelmoraToKvoMapper_mapGearBoxGear": lambda w: [w.gear_box, w.engine_gear_box, 1],
    "VelmoraMaterialManager_registerAndMergeScene": lambda w: [w.materials, w.scene],
    "new_EnsureUniqueId": lambda w: [],
    "EnsureUniqueId_ensureUniqueId": lambda w: [w.unique, "name", w.uuid, w.names],
    "EnsureUniqueId_lookupId": lambda w: [w.unique, w.uuid],
    "EnsureUniqueId_clear": lambda w: [w.unique],
    "new_KvoToVelmoraMapper": lambda w: [w.simulation, 1, 6, False, False, 1],
    "KvoToVelmoraMapper_nameOrUuid": lambda w: [w.exporter, "a.b", w.uuid],
    "KvoToVelmoraMapper_nameWithIndexOrUuid": lambda w: [w.exporter, "a.b", 3, w.uuid],
    "KvoToVelmoraMapper_assemblyToDocument": lambda w: [w.exporter, w.assembly],
    "KvoToVelmoraMapper_assemblyToVelmora": lambda w: [w.exporter, w.assembly],
    **queue_functions("Input", "inputs", "input_signal"),
    **queue_functions("Output", "outputs", "output_signal"),
    "new_InputSignalListener": lambda w: [w.assembly, w.inputs],
    "InputSignalListener_preCollide": lambda w: [w.input_listener, 0.5],
    "InputSignalListener_addNotification": lambda w: [w.input_listener],
    "new_OutputSignalListener": lambda w: [w.assembly, w.scene, w.outputs],
    "OutputSignalListener_syncOutputSignals": lambda w: [w.output_listener],
    "OutputSignalListener_post": lambda w: [w.output_listener, 0.5],
    "new_QuorlOutputListener": lambda w: [w.server, w.outputs],
    "QuorlOutputListener_post": lambda w: [w.link_output, 0.5],
    "QuorlOutputListener_last": lambda w: [w.link_output, 0.5],
    "QuorlOutputListener_sendResetMessage": lambda w: [w.link_output],
    "new_QuorlInputListener": lambda w: [w.server, w.scene, w.inputs, 0.01, True],
    "QuorlInputListener_preFrame": lambda w: [w.link_input, 0.5],
    "QuorlInputListener_set_autostepping_enabled": lambda w: [w.link_input, True],
    "QuorlInputListener_is_autostepping_enabled": lambda w: [w.link_input],
    "QuorlInputListener_is_quorl_signal_available": lambda w: [w.link_input],
    "QuorlInputListener_setSensorRequestCallback": lambda w: [w.link_input, None],
    "QuorlInputListener_updateScene": lambda w: [w.link_input, w.scene],
    "QuorlInputListener_updateInputQueue": lambda w: [w.link_input, w.inputs],
    "QuorlInputListener_autostepOffCallback": lambda w: [w.link_input],
    "QuorlInputListener_autostepOnCallback": lambda w: [w.link_input],
    "QuorlInputListener_stopApplicationCallback": lambda w: [w.link_input],
    "QuorlInputListener_resetCallback": lambda w: [w.link_input],
    "QuorlInputListener_getScene": lambda w: [w.link_input],
    "QuorlInputListener_hasQueue": lambda w: [w.link_input, w.inputs],
    "new_OsgQuorlInputListener": lambda w: [w.server, w.scene, w.inputs, 0.01, True],
    "OsgQuorlInputListener_preFrame": lambda w: [w.viewer_input, w.app],
    "OsgQuorlInputListener_autostepOffCallback": lambda w: [w.viewer_input],
    "OsgQuorlInputListener_autostepOnCallback": lambda w: [w.viewer_input],
    "OsgQuorlInputListener_stopApplicationCallback": lambda w: [w.viewer_input],
    "new_QuorlKeyboardEventListener": lambda w: [w.shared_input, w.app, w.adapter],
    "QuorlKeyboardEventListener_keyboard": lambda w: [w.keys, ord("x"), 0, 0.0, 0.0, True],
    "new_OsgQuorlAdapter": lambda w: [],
    "OsgQuorlAdapter_add_listeners": lambda w: [w.adapter, w.app, w.simulation,
                                                "inproc://bad-arguments", w.scene, w.inputs,
                                                w.outputs, w.output_listener],
    "OsgQuorlAdapter_createQuorlInputListener": lambda w: [w.adapter, w.scene, w.inputs, 0.01,
                                                           True],
    "OsgQuorlAdapter_sendResetMessage": lambda w: [w.adapter],
    "OsgQuorlAdapter_willSendResetMessage": lambda w: [w.adapter],
    "new_FileChangedListener": lambda w: [str(PENDULUM)],
    "FileChangedListener_preFrame": lambda w: [w.watch, w.app],
    "FileChangedListener_postFrame": lambda w: [w.watch, w.app],
}

# The deletions, each given only what it must refuse or ignore.
DELETIONS = ["delete_Result", "delete_OptParams", "delete_AssemblyVelmoraObjectPair",
             "delete_KvoCache", "delete_VelmoraToKvoMapper", "delete_VelmoraMaterialManager",
             "delete_InputSignalQueue", "delete_OutputSignalQueue", "delete_InputSignalListener",
             "delete_OutputSignalListener", "delete_QuorlOutputListener",
             "delete_EnsureUniqueId", "delete_KvoToVelmoraMapper", "delete_QuorlInputListener",
             "delete_OsgQuorlInputListener", "delete_QuorlKeyboardEventListener",
             "delete_OsgQuorlAdapter", "delete_FileChangedListener"]



class Placeholders:
    """Stands for the world where only the number of arguments counts."""

    def __getattr__(self, name):
        return None


CASES = [(name, position, bad) for name, arguments in FUNCTIONS.items()
         for position in range(len(arguments(Placeholders()))) for bad in BAD]


@pytest.mark.parametrize("name, position, bad", CASES)
def test_a_bad_argument_raises_and_never_crashes(world, name, position, bad):
    arguments = FUNCTIONS[name](world)
    arguments[position] = bad
    try:
        getattr(api, name)(*arguments)
    except Exception:
        pass


@pytest.mark.parametrize("name", DELETIONS)
@pytest.mark.parametrize("bad", BAD)
def test_a_deletion_given_what_is_no_object_of_its_class(name, bad):
    if bad is None:
        assert getattr(api, name)(bad) is None
    else:
        with pytest.raises(TypeError):
            getattr(api, name)(bad)


def test_class_registration_and_initialisation_given_anything():
    # Registering something that is no class takes the class's place for the rest of the
    # process, so this runs in an interpreter of its own.
    script = """
import _KvoVelmoraPyApi as api
for bad in [None, object(), 2**70]:
    for name in ["Result", "OptParams", "AssemblyVelmoraObjectPair", "KvoCache",
                 "VelmoraToKvoMapper", "VelmoraMaterialManager", "InputSignalListener",
                 "OutputSignalListener", "InputSignalQueue", "OutputSignalQueue",
                 "QuorlOutputListener", "EnsureUniqueId", "KvoToVelmoraMapper",
                 "QuorlInputListener", "OsgQuorlInputListener", "QuorlKeyboardEventListener",
                 "OsgQuorlAdapter", "FileChangedListener"]:
        for function, arguments in [(name + "_swiginit", (bad, bad)),
                                    (name + "_swiginit", (bad,)),
                                    (name + "_swigregister", (bad,))]:
            if not hasattr(api, function):
                continue
            try:
                getattr(api, function)(*arguments)
            except Exception:
                pass
    try:
        api.OptParams_model_name(api.new_OptParams())
    except Exception:
        pass
print("alive")
"""
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                               check=False)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout.splitlines()[-1] == "alive"
