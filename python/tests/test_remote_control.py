"""The remote-control and viewer classes from Python: the output listener that answers a
controller's pending request, held by engine references, its step callbacks logged to the engine
on failure; the input listeners, the keyboard listener, the viewer-bound adapter and the file
watch, with what each refuses."""

import gc

import pytest

import _KvoVelmoraPyApi as api
import _kvoengine
import KvoVelmoraPyApi
import KvoVelmoraTestKit as kit
import kvoengine
import Messaging_pb2 as pb

from conftest import load_signal_model, type_text

SENSOR_REQUEST = pb.SensorRequestMessage(messageType=pb.SensorRequestMessageType).SerializeToString()


def decoded(frame):
    """A reply decoded in two stages: its type from the common header, then the typed message."""
    kind = pb.Message.FromString(frame).messageType
    typed = {pb.SensorMessageType: pb.SensorMessage, pb.ResetMessageType: pb.ResetMessage,
             pb.ErrorMessageType: pb.ErrorMessage, pb.HandshakeMessageType: pb.HandshakeMessage}
    return kind, typed[kind].FromString(frame)


@pytest.fixture
def output_queue(simulation):
    """The motor fixture's output queue, filled once by its output-signal listener."""
    result = load_signal_model(simulation, "MotorScene.velmora")
    queue = KvoVelmoraPyApi.OutputSignalQueue.create()
    reading = KvoVelmoraPyApi.OutputSignalListener(api.Result_assembly(result),
                                                   api.Result_scene(result), queue)
    reading.syncOutputSignals()
    assert queue.size() == 1
    return queue


def test_the_output_listener_answers_the_pending_request_with_sensors_or_a_reset(output_queue):
    server = kit.scripted_server()
    listener = KvoVelmoraPyApi.QuorlOutputListener(server, output_queue)
    listener.last(0.25)
    assert kit.scripted_replies(server) == []
    kit.scripted_request(server, SENSOR_REQUEST, True)
    listener.last(0.5)
    kind, sensor = decoded(kit.scripted_replies(server)[-1])
    assert kind == pb.SensorMessageType
    assert sensor.simVars.simulatedTime == 0.5
    [reading] = sensor.objects["signals"].sensors["Scene.hinge_angle"].sensor
    assert reading.angle == pytest.approx(0.0)
    listener.sendResetMessage()
    kit.scripted_request(server, SENSOR_REQUEST, True)
    listener.last(0.75)
    assert decoded(kit.scripted_replies(server)[-1])[0] == pb.ResetMessageType
    assert api.QuorlOutputListener_post(listener, 1.0) is None
    assert len(kit.scripted_replies(server)) == 2


# (arguments, exception, text)
CONSTRUCTION_ERRORS = [
    ((None, None), ValueError, "invalid null reference in method 'new_QuorlOutputListener', "
                               "argument 1 of type 'std::shared_ptr< quorl::Server > &'"),
    ((api.OutputSignalQueue_create(), None), TypeError,
     "in method 'new_QuorlOutputListener', argument 1 of type "
     "'std::shared_ptr< quorl::Server > &'"),
    ((kit.scripted_server(), api.InputSignalQueue_create()), TypeError,
     "in method 'new_QuorlOutputListener', argument 2 of type "
     "'std::shared_ptr< kvovelmora::OutputSignalQueue >'"),
    ((kit.scripted_server(),), TypeError, "new_QuorlOutputListener expected 2 arguments, got 1"),
]


@pytest.mark.parametrize("arguments, error, text", CONSTRUCTION_ERRORS)
def test_the_output_listener_needs_a_server(arguments, error, text):
    with pytest.raises(error) as raised:
        api.new_QuorlOutputListener(*arguments)
    assert type(raised.value) is error and str(raised.value) == text


def test_the_output_listener_is_held_by_engine_references(simulation):
    listener = KvoVelmoraPyApi.QuorlOutputListener(kit.scripted_server(), None)
    assert _kvoengine.Referenced_referenceCount(listener) == 1
    assert simulation.add(listener, api.QuorlOutputListener_RECOMMENDED_PRIO)
    assert _kvoengine.Referenced_referenceCount(listener) == 2
    held = [listener]
    del listener
    gc.collect()
    assert _kvoengine.Referenced_referenceCount(held[0]) == 2
    simulation.stepForward()
    assert api.delete_QuorlOutputListener(None) is None


def test_a_stopped_server_under_last_is_logged_and_raises_nothing(output_queue, capfd):
    listener = KvoVelmoraPyApi.QuorlOutputListener(kit.stopped_server(), output_queue)
    capture = kit.NotifyCapture()
    capfd.readouterr()
    assert api.QuorlOutputListener_last(listener, 0.5) is None
    assert capture.records() == []
    logged = capfd.readouterr().out
    assert "Remote-control socket failed: Socket operation on non-socket - reopening it" in logged
    assert "Remote-control socket not reopened: Socket operation on non-socket" in logged
    with pytest.raises(TypeError, match="in method 'QuorlOutputListener_last', argument 2 of "
                                        "type 'kvo::TimeStamp'"):
        api.QuorlOutputListener_last(listener, "0.5")


@pytest.fixture
def arms(simulation):
    """The two-arm fixture loaded and added: its scene."""
    return api.Result_scene(load_signal_model(simulation, "TwoArms.velmora"))


def test_the_adapter_requests_a_reset_and_hands_out_input_listeners_the_keys_take(arms):
    adapter = KvoVelmoraPyApi.OsgQuorlAdapter()
    assert adapter.willSendResetMessage() is False
    adapter.sendResetMessage()
    assert adapter.willSendResetMessage() is True
    shared = adapter.createQuorlInputListener(arms, None, 0.01, True)
    assert type_text(shared) == "std::shared_ptr< kvovelmora::QuorlInputListener > *"
    with pytest.raises(TypeError) as raised:
        api.QuorlInputListener_is_autostepping_enabled(shared)
    assert str(raised.value) == ("in method 'QuorlInputListener_is_autostepping_enabled', "
                                 "argument 1 of type 'kvovelmora::QuorlInputListener const *'")
    keys = KvoVelmoraPyApi.QuorlKeyboardEventListener(shared, None, adapter)
    assert _kvoengine.Referenced_referenceCount(keys) == 1
    assert keys.keyboard(ord("x"), 0, 0.0, 0.0, True) is False
    # The listener lives while a holder or the keyboard listener shares it, and no longer.
    watch = kit.InputListenerWatch(shared)
    del shared
    gc.collect()
    assert not watch.expired()
    api.delete_QuorlKeyboardEventListener(keys)
    assert watch.expired()
    assert api.delete_QuorlKeyboardEventListener(None) is None


@pytest.mark.parametrize("listener_class", [KvoVelmoraPyApi.QuorlInputListener,
                                            KvoVelmoraPyApi.OsgQuorlInputListener])
def test_an_input_listener_holds_its_scene_and_queue_and_its_callbacks_do_nothing_unbound(
        arms, listener_class):
    queue = KvoVelmoraPyApi.InputSignalQueue.create()
    listener = listener_class(kit.scripted_server(), arms, queue, 0.01, False)
    assert isinstance(listener.getScene(), kit.System)
    assert listener.getScene().getName() == "Scene"
    assert (listener.hasQueue(queue), listener.hasQueue(api.InputSignalQueue_create()),
            listener.hasQueue(None)) == (True, False, False)
    bare = listener_class(kit.scripted_server(), None, None, 0.01, True)
    assert (bare.getScene(), bare.hasQueue(None), bare.is_autostepping_enabled()) == (
        None, True, True)
    for callback in ("autostepOffCallback", "autostepOnCallback", "stopApplicationCallback",
                     "resetCallback"):
        assert getattr(api, "QuorlInputListener_" + callback)(listener) is None
    # Nothing came: preFrame receives nothing and the listener stays as it was.
    assert api.QuorlInputListener_preFrame(listener, 0.5) is False
    assert listener.is_quorl_signal_available() is False
    listener.updateScene(None)
    listener.updateInputQueue(None)
    assert (listener.getScene(), listener.hasQueue(None)) == (None, True)


# (entry, arguments with "s" for a scripted server, "l" an input listener, "k" a keyboard
# listener, "a" an adapter; exception; text)
REMOTE_REFUSALS = [
    ("new_QuorlInputListener", [None, None, None, 0.01, True], ValueError,
     "invalid null reference in method 'new_QuorlInputListener', argument 1 of type "
     "'std::shared_ptr< quorl::Server > &'"),
    ("new_OsgQuorlInputListener", [1, None, None, 0.01, True], TypeError,
     "in method 'new_OsgQuorlInputListener', argument 1 of type "
     "'std::shared_ptr< quorl::Server > &'"),
    ("new_QuorlInputListener", ["s", None, None, 0.01], TypeError,
     "new_QuorlInputListener expected 5 arguments, got 4"),
    ("QuorlInputListener_setSensorRequestCallback", ["l", lambda time: None], TypeError,
     "in method 'QuorlInputListener_setSensorRequestCallback', argument 2 of type "
     "'std::function< void (kvo::TimeStamp const &) >'"),
    ("QuorlInputListener_setSensorRequestCallback", ["l", None], ValueError,
     "invalid null reference in method 'QuorlInputListener_setSensorRequestCallback', argument 2 "
     "of type 'std::function< void (kvo::TimeStamp const &) >'"),
    ("QuorlKeyboardEventListener_keyboard", ["k", 120, 0, 0.0, 0.0, 1], TypeError,
     "in method 'QuorlKeyboardEventListener_keyboard', argument 6 of type 'bool'"),
    ("QuorlKeyboardEventListener_keyboard", ["k", 120, -1, 0.0, 0.0, True], OverflowError,
     "in method 'QuorlKeyboardEventListener_keyboard', argument 3 of type 'unsigned int'"),
    ("QuorlKeyboardEventListener_keyboard", ["k", 2**31, 0, 0.0, 0.0, True], OverflowError,
     "in method 'QuorlKeyboardEventListener_keyboard', argument 2 of type 'int'"),
    ("QuorlKeyboardEventListener_keyboard", ["k", 120, 0, 1e39, 0.0, True], OverflowError,
     "in method 'QuorlKeyboardEventListener_keyboard', argument 4 of type 'float'"),
    ("new_QuorlKeyboardEventListener", [None, None, None], ValueError,
     "invalid null reference in method 'new_QuorlKeyboardEventListener', argument 1 of type "
     "'std::shared_ptr< kvovelmora::QuorlInputListener >'"),
    ("new_QuorlKeyboardEventListener", ["l", None, None], TypeError,
     "in method 'new_QuorlKeyboardEventListener', argument 1 of type "
     "'std::shared_ptr< kvovelmora::QuorlInputListener >'"),
    ("OsgQuorlAdapter_add_listeners", ["a", None, None, None, None, None, None, None], ValueError,
     "invalid null reference in method 'OsgQuorlAdapter_add_listeners', argument 4 of type "
     "'std::string const &'"),
    ("OsgQuorlAdapter_add_listeners", ["a", None, None, 4, None, None, None, None], TypeError,
     "in method 'OsgQuorlAdapter_add_listeners', argument 4 of type 'std::string const &'"),
    ("OsgQuorlAdapter_add_listeners", ["a", None, None, "tcp://127.0.0.1:1", None, None, None,
                                       None], RuntimeError,
     "OsgQuorlAdapter::add_listeners needs an application"),
    ("OsgQuorlAdapter_createQuorlInputListener", ["a", None, None, "0.01", True], TypeError,
     "in method 'OsgQuorlAdapter_createQuorlInputListener', argument 4 of type 'double'"),
    ("OsgQuorlInputListener_preFrame", ["o", None], RuntimeError,
     "OsgQuorlInputListener::preFrame needs an application"),
    ("new_FileChangedListener", [None], TypeError,
     "in method 'new_FileChangedListener', argument 1 of type 'std::string'"),
    ("new_FileChangedListener", ["/no/such/model.velmora"], RuntimeError,
     "File does not exist: /no/such/model.velmora"),
]


@pytest.mark.parametrize("entry, arguments, error, text", REMOTE_REFUSALS)
def test_remote_control_entries_refuse_what_they_cannot_take(entry, arguments, error, text):
    server = kit.scripted_server()
    adapter = KvoVelmoraPyApi.OsgQuorlAdapter()
    values = {"s": server, "a": adapter,
              "l": KvoVelmoraPyApi.QuorlInputListener(server, None, None, 0.01, True),
              "o": KvoVelmoraPyApi.OsgQuorlInputListener(server, None, None, 0.01, True),
              "k": KvoVelmoraPyApi.QuorlKeyboardEventListener(
                  adapter.createQuorlInputListener(None, None, 0.01, True), None, adapter)}
    arguments = [values.get(a, a) if isinstance(a, str) and len(a) == 1 else a
                 for a in arguments]
    with pytest.raises(error) as raised:
        getattr(api, entry)(*arguments)
    assert type(raised.value) is error and str(raised.value) == text


def test_a_file_changed_listener_does_nothing_after_a_frame_or_without_an_application(tmp_path):
    model = tmp_path / "Model.velmora"
    model.write_text("M is Physics3D.System\n")
    listener = KvoVelmoraPyApi.FileChangedListener(str(model))
    assert listener.postFrame(kvoengine.ExampleApplication()) is None
    assert listener.postFrame(None) is None
    assert listener.preFrame(None) is None
