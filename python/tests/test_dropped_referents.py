"""Every object of the module that refers to other objects, with each of those dropped first (its
last Python reference deleted and collected) and then every method called: each gives a result or
a Python exception, never a crash or a read of freed memory, as the object either keeps what it
refers to alive or checks whether it is still there.

Each row of OBJECTS makes the object and what it refers to, names the referents to drop (with
whatever else would keep one alive, such as the simulation that holds an assembly), and lists the
calls; the calls get the object and what was not dropped, and answer False for a wrong result."""

import gc
import pathlib
import tempfile

import pytest
import zmq

import _KvoVelmoraPyApi as api
import KvoVelmoraPyApi as K
import KvoVelmoraSignals as signals
import KvoVelmoraTestKit as kit
import kvoengine
import Messaging_pb2 as pb

from conftest import DATA, PARTS, PENDULUM, SIGNAL_MODELS

MOTOR = SIGNAL_MODELS / "MotorScene.velmora"
ARMS = SIGNAL_MODELS / "TwoArms.velmora"
SIGNAL_PENDULUM = SIGNAL_MODELS / "Pendulum.velmora"
HANDSHAKE = b""
SENSOR_REQUEST = pb.SensorRequestMessage(
    messageType=pb.SensorRequestMessageType).SerializeToString()


def load(model, folder=None):
    """A new simulation with the model loaded and its assembly added."""
    simulation = kvoengine.Simulation()
    result = api.load_from_file(simulation, str(model), str(folder or model.parent))
    assert api.Result_errors(result) == ()
    assert simulation.add(api.Result_assembly(result))
    return simulation, result


def loaded_parts(model, folder=None):
    """The load's simulation, result, assembly and scene, to be dropped together or one by one."""
    simulation, result = load(model, folder)
    return {"simulation": simulation, "result": result, "assembly": api.Result_assembly(result),
            "scene": api.Result_scene(result)}


def exported_assembly():
    """An assembly of a model loaded into a simulation that is gone, and its uuid."""
    _, result = load(PENDULUM)
    assembly = api.Result_assembly(result)
    return {"assembly": assembly, "uuid": assembly.get().getUuid()}


def make_result():
    parts = loaded_parts(PENDULUM)
    parts["mapper"] = api.Result_to_kvo_mapper(parts["result"])
    parts["object"] = K.Result(parts["assembly"], parts["scene"], (), parts["mapper"])
    return parts


def make_loaded_result():
    parts = loaded_parts(PARTS, DATA)
    parts["object"] = parts.pop("result")
    parts["app"] = kvoengine.ExampleApplication()
    return parts


def make_pair():
    parts = loaded_parts(PENDULUM)
    parts["object"] = K.AssemblyVelmoraObjectPair(parts["scene"], parts["assembly"])
    return parts


def make_pair_view():
    parts = loaded_parts(PENDULUM)
    parts["pair"] = K.AssemblyVelmoraObjectPair(parts["scene"], parts["assembly"])
    parts["object"] = parts["pair"].second
    return parts


def make_cache():
    cache = K.KvoCache()
    shape = kvoengine.makeBox((1, 1, 1))
    cache.writeCollisionShape(shape)
    parts = loaded_parts(PENDULUM)
    cache.cacheShapes(parts["assembly"])
    parts.update(object=cache, shape=shape,
                 uuids=[str(shape.get().getUuid())] + list(kit.shape_uuids(parts["assembly"])))
    return parts


def make_mapper():
    parts = loaded_parts(PARTS, DATA)
    parts["mapped"] = kvoengine.Simulation()
    parts["cache"] = K.KvoCache()
    parts["manager"] = kit.shared_material_manager()
    parts["reporter"] = kit.error_reporter()
    parts["object"] = K.VelmoraToKvoMapper(parts["mapped"], "model", parts["cache"],
                                           parts["manager"], parts["reporter"])
    parts["object"].mapObject(parts["scene"])
    return parts


def make_mapper_view(read):
    def make():
        parts = make_mapper()
        parts["mapper"] = parts["object"]
        parts["object"] = read(parts["mapper"])
        return parts
    return make


def make_material_manager():
    parts = loaded_parts(PENDULUM)
    parts["object"] = K.VelmoraMaterialManager()
    parts["object"].registerAndMergeScene(parts["scene"])
    parts["other"] = api.Result_scene(load(PARTS, DATA)[1])
    return parts


def make_unique_ids():
    parts = exported_assembly()
    parts["names"] = kvoengine.StringSet()
    parts["object"] = K.EnsureUniqueId()
    parts["object"].ensureUniqueId("name", parts["uuid"], parts["names"])
    return parts


def make_exporter():
    parts = exported_assembly()
    parts["simulation"] = kvoengine.Simulation()
    parts["object"] = K.KvoToVelmoraMapper(parts["simulation"], 1)
    return parts


def make_queue(kind, signal):
    def make():
        parts = loaded_parts(MOTOR)
        parts["signal"] = signal(parts["scene"])
        parts["object"] = getattr(K, kind).create()
        parts["object"].send(parts["signal"])
        return parts
    return make


def make_input_listener():
    parts = loaded_parts(MOTOR)
    parts["queue"] = K.InputSignalQueue.create()
    parts["object"] = K.InputSignalListener(parts["assembly"], parts["queue"])
    parts["queue"].send(signals.real_input_signal(parts["scene"], "drive", 1.0))
    return parts


def make_output_listener():
    parts = loaded_parts(SIGNAL_PENDULUM)
    parts["queue"] = K.OutputSignalQueue.create()
    parts["object"] = K.OutputSignalListener(parts["assembly"], parts["scene"], parts["queue"])
    return parts


def link_parts():
    """A load of the two arms, a server without a network with a handshake and a sensor request
    waiting, and the queues."""
    parts = loaded_parts(ARMS)
    parts["server"] = kit.scripted_server()
    for frame in (HANDSHAKE, SENSOR_REQUEST):
        kit.scripted_request(parts["server"], frame, False)
    parts["inputs"] = K.InputSignalQueue.create()
    parts["outputs"] = K.OutputSignalQueue.create()
    return parts


def make_link_output():
    parts = link_parts()
    parts["object"] = K.QuorlOutputListener(parts["server"], parts["outputs"])
    kit.scripted_request(parts["server"], SENSOR_REQUEST, True)
    return parts


def make_link_input(kind):
    def make():
        parts = link_parts()
        parts["object"] = getattr(K, kind)(parts["server"], parts["scene"], parts["inputs"], 0.01,
                                           True)
        return parts
    return make


def make_viewer_input():
    parts = make_link_input("OsgQuorlInputListener")()
    parts["app"] = kvoengine.ExampleApplication()
    parts["object"].preFrame(parts["app"])
    return parts


def make_keys():
    parts = loaded_parts(ARMS)
    parts["app"] = kvoengine.ExampleApplication()
    parts["adapter"] = K.OsgQuorlAdapter()
    parts["shared"] = parts["adapter"].createQuorlInputListener(parts["scene"], None, 0.01, True)
    parts["object"] = K.QuorlKeyboardEventListener(parts["shared"], parts["app"], parts["adapter"])
    return parts


def make_adapter():
    parts = loaded_parts(ARMS)
    parts["folder"] = tempfile.TemporaryDirectory()
    parts["app"] = kvoengine.ExampleApplication()
    parts["inputs"] = K.InputSignalQueue.create()
    parts["outputs"] = K.OutputSignalQueue.create()
    parts["reading"] = K.OutputSignalListener(parts["assembly"], parts["scene"], parts["outputs"])
    parts["address"] = f"ipc://{parts['folder'].name}/link"
    parts["object"] = K.OsgQuorlAdapter()
    parts["object"].add_listeners(parts["app"], parts["simulation"], parts["address"],
                                  parts["scene"], parts["inputs"], parts["outputs"],
                                  parts["reading"])
    return parts


def make_file_watch():
    folder = tempfile.TemporaryDirectory()
    model = pathlib.Path(folder.name) / "Model.velmora"
    model.write_text("M is Physics3D.System\n")
    return {"object": K.FileChangedListener(str(model)), "folder": folder, "model": model,
            "app": kvoengine.ExampleApplication()}


def sensor_exchange(o, k):
    """A controller's sensor request over the adapter's link, answered (with sensors, or with an
    error once the output listener is gone) within the application's frames."""
    if "app" not in k:
        return None
    with zmq.Context() as context, context.socket(zmq.REQ) as controller:
        controller.setsockopt(zmq.LINGER, 0)
        controller.connect(k["address"])
        controller.send(SENSOR_REQUEST)
        for _ in range(200):
            k["app"].frame()
            if controller.poll(10, zmq.POLLIN):
                return pb.Message.FromString(controller.recv()).messageType in (
                    pb.SensorMessageType, pb.ErrorMessageType)
    return False


def answered(call, refusal):
    """The call's result; True when it raises the RuntimeError whose text is `refusal` instead."""
    def answer(o, k):
        try:
            return call(o, k)
        except RuntimeError as error:
            return str(error) == refusal
    return answer


GONE = " needs the simulation of the load result, which is gone"
NO_SIMULATION = "VelmoraToKvoMapper needs a simulation to map into"

LOAD = ("simulation", "result", "assembly", "scene")
SCENE = ("scene", "result")
ASSEMBLY = ("assembly", "simulation", "result")

# object: (maker, {referent: the names dropped together}, calls)
OBJECTS = {
    "Result made of parts": (
        make_result,
        {"assembly": ASSEMBLY, "scene": SCENE, "mapper": ("mapper", "result")},
        [lambda o, k: o.assembly().valid(), lambda o, k: o.scene() is not None,
         lambda o, k: o.errors() == (), lambda o, k: o.to_kvo_mapper()]),
    "Result of a load": (
        make_loaded_result,
        {"simulation": ("simulation",), "assembly": ("assembly", "simulation"),
         "scene": ("scene",)},
        [lambda o, k: o.assembly().valid(), lambda o, k: o.scene() is not None,
         lambda o, k: o.errors() == (), lambda o, k: api.Result_to_kvo_mapper(o),
         answered(lambda o, k: api.addVisuals(o, k["app"].getSceneRoot(), True),
                  "addVisuals" + GONE),
         answered(lambda o, k: api.addDeformableVisualUpdaters(o, k["app"].getSceneRoot()),
                  "addDeformableVisualUpdaters" + GONE)]),
    "AssemblyVelmoraObjectPair": (
        make_pair, {"scene": SCENE, "assembly": ASSEMBLY},
        [lambda o, k: o.first is not None, lambda o, k: o.second.valid(),
         lambda o, k: K.AssemblyVelmoraObjectPair(o).second.valid()]),
    "the assembly of an AssemblyVelmoraObjectPair": (
        make_pair_view, {"pair": ("pair",) + LOAD},
        [lambda o, k: o.valid(), lambda o, k: o.get().getName() == "Pendulum"]),
    "KvoCache": (
        make_cache, {"shape": ("shape",), "assembly": LOAD},
        [lambda o, k: all(kit.optional_shape(o.readCollisionShape(u)).valid() for u in k["uuids"]),
         lambda o, k: [o.readCollisionShapeAndTransform(u) for u in k["uuids"]],
         lambda o, k: [o.flagAsConsumed(u) for u in k["uuids"]],
         lambda o, k: [o.isConsumed(u) for u in k["uuids"]]]),
    "VelmoraToKvoMapper": (
        make_mapper,
        {"simulation": ("mapped",), "cache": ("cache",), "manager": ("manager",),
         "reporter": ("reporter",), "scene": LOAD},
        [lambda o, k: o.getSimulation() is None if "mapped" not in k
         else o.getSimulation().getTimeStep() > 0,
         lambda o, k: o.getPowerLine().valid(),
         lambda o, k: o.getErrorReporter(), lambda o, k: o.getKvoCache(),
         lambda o, k: len(o.getEventListeners()), lambda o, k: len(o.getTracksMap()),
         answered(lambda o, k: o.mapObject(api.Result_scene(load(PARTS, DATA)[1])).valid(),
                  NO_SIMULATION)]),
    "the event listeners of a VelmoraToKvoMapper": (
        make_mapper_view(lambda mapper: mapper.getEventListeners()),
        {"mapper": ("mapper", "mapped", "cache", "manager", "reporter") + LOAD},
        [lambda o, k: len(o), lambda o, k: [listener.referenceCount() for listener in o]]),
    "the simulation of a VelmoraToKvoMapper": (
        make_mapper_view(lambda mapper: mapper.getSimulation()),
        {"mapper": ("mapper", "mapped", "cache", "manager", "reporter") + LOAD},
        [lambda o, k: o.getTimeStep() > 0, lambda o, k: o.stepForward()]),
    "the tracks of a VelmoraToKvoMapper": (
        make_mapper_view(lambda mapper: mapper.getTracksMap()),
        {"mapper": ("mapper", "mapped", "cache", "manager", "reporter") + LOAD},
        [lambda o, k: len(o) == 1, lambda o, k: [track.getName() for track in o.values()]]),
    "VelmoraMaterialManager": (
        make_material_manager, {"scene": LOAD},
        [lambda o, k: o.registerAndMergeScene(k["other"])]),
    "EnsureUniqueId": (
        make_unique_ids, {"names": ("names",), "assembly": ("assembly",)},
        [lambda o, k: o.lookupId(k["uuid"]), lambda o, k: o.clear()]),
    "KvoToVelmoraMapper": (
        make_exporter, {"simulation": ("simulation",)},
        [lambda o, k: "Physics3D.System" in o.assemblyToVelmora(k["assembly"]),
         lambda o, k: o.assemblyToDocument(k["assembly"]),
         lambda o, k: o.nameOrUuid("a.b", k["uuid"]),
         lambda o, k: o.nameWithIndexOrUuid("a.b", 2, k["uuid"])]),
    "InputSignalQueue": (
        make_queue("InputSignalQueue",
                   lambda scene: signals.real_input_signal(scene, "drive", 1.0)),
        {"signal": ("signal",), "scene": ("signal",) + LOAD},
        [lambda o, k: [signal.value() for signal in o.getSignals()], lambda o, k: o.size() == 1,
         lambda o, k: len(o.popSignals()) == 1, lambda o, k: o.empty()]),
    "OutputSignalQueue": (
        make_queue("OutputSignalQueue",
                   lambda scene: kit.output_signal(scene, "hinge_angle", 1.0)),
        {"signal": ("signal",), "scene": ("signal",) + LOAD},
        [lambda o, k: [signals.output_signal_source_name(s) for s in o.getSignals()],
         lambda o, k: o.size() == 1, lambda o, k: len(o.popSignals()) == 1,
         lambda o, k: o.empty()]),
    "InputSignalListener": (
        make_input_listener,
        {"assembly": ASSEMBLY, "scene": SCENE, "queue": ("queue",), "load": LOAD},
        [lambda o, k: api.InputSignalListener_preCollide(o, 0.0),
         lambda o, k: api.InputSignalListener_addNotification(o)]),
    "OutputSignalListener": (
        make_output_listener,
        {"assembly": ASSEMBLY, "scene": SCENE, "queue": ("queue",), "load": LOAD},
        [lambda o, k: o.syncOutputSignals(), lambda o, k: api.OutputSignalListener_post(o, 0.0)]),
    "QuorlOutputListener": (
        make_link_output, {"server": ("server",), "queue": ("outputs",)},
        [lambda o, k: o.sendResetMessage(), lambda o, k: api.QuorlOutputListener_post(o, 0.5),
         lambda o, k: api.QuorlOutputListener_last(o, 0.5)]),
    **{kind: (
        make_link_input(kind),
        {"server": ("server",), "scene": LOAD, "queue": ("inputs",)},
        [lambda o, k: api.QuorlInputListener_preFrame(o, 0.5) in (True, False),
         lambda o, k: api.QuorlInputListener_preFrame(o, 1.0) in (True, False),
         lambda o, k: o.set_autostepping_enabled(False),
         lambda o, k: o.is_autostepping_enabled() is False,
         lambda o, k: o.is_quorl_signal_available() in (True, False),
         lambda o, k: o.getScene() is not None, lambda o, k: o.hasQueue(None) is False,
         lambda o, k: o.autostepOffCallback(),
         lambda o, k: o.autostepOnCallback(), lambda o, k: o.stopApplicationCallback(),
         lambda o, k: o.resetCallback()])
       for kind in ("QuorlInputListener", "OsgQuorlInputListener")},
    "OsgQuorlInputListener after a frame": (
        make_viewer_input,
        {"application": ("app",), "server": ("server",), "scene": LOAD, "queue": ("inputs",)},
        [lambda o, k: o.autostepOffCallback(), lambda o, k: o.autostepOnCallback(),
         lambda o, k: o.stopApplicationCallback(), lambda o, k: o.resetCallback(),
         lambda o, k: api.QuorlInputListener_preFrame(o, 0.5) in (True, False)]),
    "QuorlKeyboardEventListener": (
        make_keys,
        {"input listener": ("shared",), "application": ("app",), "adapter": ("adapter",),
         "scene": LOAD},
        [lambda o, k: [o.keyboard(ord(key), 0, 0.0, 0.0, True) for key in "1Ner"]]),
    "OsgQuorlAdapter": (
        make_adapter,
        {"application": ("app",), "simulation": ("simulation", "result", "assembly"),
         "scene": LOAD, "input queue": ("inputs",), "output queue": ("outputs",),
         "output-signal listener": ("reading",)},
        [sensor_exchange, lambda o, k: o.sendResetMessage(),
         lambda o, k: o.willSendResetMessage() is True, sensor_exchange,
         lambda o, k: o.createQuorlInputListener(None, None, 0.01, True) is not None]),
    "FileChangedListener": (
        make_file_watch, {"file": ("model",), "application": ("app",)},
        [lambda o, k: o.preFrame(k.get("app")), lambda o, k: o.postFrame(k.get("app"))]),
}

CASES = [(name, referent) for name, (_, referents, _) in OBJECTS.items() for referent in referents]


@pytest.mark.parametrize("name, referent", CASES)
def test_an_object_outlives_what_it_refers_to(name, referent):
    make, referents, calls = OBJECTS[name]
    parts = make()
    held = parts.pop("object")
    for dropped in referents[referent]:
        if isinstance(parts[dropped], pathlib.Path):  # a file is dropped by removing it
            parts[dropped].unlink()
        del parts[dropped]
    gc.collect()
    for call in calls:
        assert call(held, parts) is not False
