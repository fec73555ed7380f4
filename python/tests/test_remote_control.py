"""The remote-control classes from Python: the output listener that answers a controller's pending
request, held by engine references, its step callbacks logged to the engine on failure."""

import gc

import pytest

import _KvoVelmoraPyApi as api
import _kvoengine
import KvoVelmoraPyApi
import KvoVelmoraTestKit as kit
import Messaging_pb2 as pb

from conftest import load_signal_model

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


def test_a_stopped_server_under_last_is_logged_to_the_engine_and_ends_in_system_error(
        output_queue):
    listener = KvoVelmoraPyApi.QuorlOutputListener(kit.stopped_server(), output_queue)
    capture = kit.NotifyCapture()
    with pytest.raises(SystemError):
        api.QuorlOutputListener_last(listener, 0.5)
    [(level, wrapper, line, text)] = capture.records()
    assert (level, wrapper, line) == (4, "_wrap_QuorlOutputListener_last", 83)
    assert text == "Socket operation on non-socket"
    with pytest.raises(TypeError, match="in method 'QuorlOutputListener_last', argument 2 of "
                                        "type 'kvo::TimeStamp'"):
        api.QuorlOutputListener_last(listener, "0.5")
