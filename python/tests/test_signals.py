"""The signal queues and the signal listeners from Python: queues made by `create` that keep their
signals in send order and hand them back as their most derived classes, listeners held by engine
references that drive a stepped simulation, and step callbacks whose failures go to the engine's
log as SystemError."""

import gc

import pytest

import _KvoVelmoraPyApi as api
import _kvoengine
import KvoVelmoraPyApi
import KvoVelmoraSignals as signals
import KvoVelmoraTestKit as kit

from conftest import is_bare, load_signal_model, pointer, type_text

SIGNALS = "velmora::Physics::Signals::"


@pytest.fixture
def motor(simulation):
    """The motor fixture loaded and added: its result and scene."""
    result = load_signal_model(simulation, "MotorScene.velmora")
    return result, api.Result_scene(result)


@pytest.fixture
def arms(simulation):
    result = load_signal_model(simulation, "TwoArms.velmora")
    return api.Result_scene(result)


def references(listener):
    return _kvoengine.Referenced_referenceCount(listener)


def test_each_create_makes_a_new_empty_queue():
    for queue_class in (KvoVelmoraPyApi.InputSignalQueue, KvoVelmoraPyApi.OutputSignalQueue):
        first, second = queue_class.create(), queue_class.create()
        assert isinstance(first, queue_class)
        assert (first.size(), first.empty()) == (0, True)
        assert first.popSignals() == [] and first.getSignals() == []
        first.send(None)
        assert (first.size(), second.size()) == (1, 0)


def test_an_input_queue_hands_back_what_was_sent_in_order_as_the_most_derived_classes(arms):
    queue = KvoVelmoraPyApi.InputSignalQueue.create()
    sent = [signals.real_input_signal(arms, "left.speed1", 0.5),
            signals.bool_input_signal(arms, "left.hold", True),
            signals.robot_input_signal(arms, "left.input", [0.5, -0.5], [True])]
    before = [kit.use_count(signal) for signal in sent]
    for signal in sent:
        queue.send(signal)
    got = queue.getSignals()
    assert type(got) is list
    assert [type_text(signal) for signal in got] == [
        f"std::shared_ptr< {SIGNALS}RealInputSignal > *",
        f"std::shared_ptr< {SIGNALS}BoolInputSignal > *",
        "std::shared_ptr< velmora::Robotics::Signals::RobotInputSignal > *"]
    # Shared, not copied: the queue holds one share of each, the list another.
    assert [kit.use_count(signal) for signal in sent] == [count + 2 for count in before]
    assert isinstance(got[0], signals.RealInputSignal) and got[0].value() == 0.5
    assert queue.size() == 3
    popped = queue.popSignals()
    assert [type_text(signal) for signal in popped] == [type_text(signal) for signal in got]
    assert (queue.size(), queue.empty(), queue.popSignals()) == (0, True, [])


@pytest.mark.parametrize("queue_class, base", [
    (KvoVelmoraPyApi.InputSignalQueue, "InputSignal"),
    (KvoVelmoraPyApi.OutputSignalQueue, "OutputSignal"),
])
def test_none_is_queued_as_an_empty_holder_that_can_be_sent_again(queue_class, base):
    queue = queue_class.create()
    queue.send(None)
    [empty] = queue.popSignals()
    assert is_bare(empty)
    assert type_text(empty) == f"std::shared_ptr< {SIGNALS}{base} > *"
    assert pointer(empty).own()
    queue.send(empty)
    assert queue.size() == 1
    queue.clear()
    assert queue.empty()


def test_an_output_queue_keeps_value_and_robot_signals(motor):
    _, scene = motor
    queue = KvoVelmoraPyApi.OutputSignalQueue.create()
    queue.send(kit.output_signal(scene, "hinge_angle", 0.25))
    [signal] = queue.getSignals()
    assert isinstance(signal, signals.ValueOutputSignal)
    assert signals.output_signal_value(signal) == 0.25


def test_a_robot_outputs_signal_comes_as_its_class_with_its_readings(simulation):
    """Each arm's robot output gives a RobotOutputSignal, whose value holds the robot's readings:
    its joints' angles, as the arm's angle outputs read them, and its tip's position."""
    result = load_signal_model(simulation, "TwoArms.velmora")
    outputs = KvoVelmoraPyApi.OutputSignalQueue.create()
    reading = KvoVelmoraPyApi.OutputSignalListener(api.Result_assembly(result),
                                                   api.Result_scene(result), outputs)
    api.OutputSignalListener_syncOutputSignals(reading)
    by_source = {signals.output_signal_source_name(signal): signal
                 for signal in outputs.getSignals()}
    tips = []
    for arm in ("left", "right"):
        robot = by_source[f"Scene.{arm}.output"]
        assert not is_bare(robot) and isinstance(robot, signals.RobotOutputSignal)
        assert type_text(robot) == \
            "std::shared_ptr< velmora::Robotics::Signals::RobotOutputSignal > *"
        value = signals.output_signal_value(robot)
        assert value["angles"] == robot.angles() == tuple(
            signals.output_signal_value(by_source[f"Scene.{arm}.angle{joint}"])
            for joint in (1, 2))
        # The arm's robot output reads angles alone.
        assert value["angular_velocities"] == value["torques"] == ()
        assert value["sensor_values"] == {}
        [tip] = value["object_values"]
        tips.append(tip)
    assert tips[1][0] - tips[0][0] == pytest.approx(2.0)


# (entry, its arguments built from an input queue, an output queue and a signal of each kind, the
# TypeError's text)
WRONG_KINDS = [
    ("OutputSignalQueue_send", lambda i, o, real, value: [o, real],
     "in method 'OutputSignalQueue_send', argument 2 of type 'kvovelmora::OutputSignalPtr'"),
    ("InputSignalQueue_send", lambda i, o, real, value: [i, value],
     "in method 'InputSignalQueue_send', argument 2 of type 'kvovelmora::InputSignalPtr'"),
    ("InputSignalQueue_send", lambda i, o, real, value: [o, real],
     "in method 'InputSignalQueue_send', argument 1 of type 'kvovelmora::InputSignalQueue *'"),
    ("InputSignalQueue_getSignals", lambda i, o, real, value: [o],
     "in method 'InputSignalQueue_getSignals', argument 1 of type "
     "'kvovelmora::InputSignalQueue const *'"),
    ("OutputSignalQueue_size", lambda i, o, real, value: [i],
     "in method 'OutputSignalQueue_size', argument 1 of type "
     "'kvovelmora::OutputSignalQueue const *'"),
    ("new_InputSignalListener", lambda i, o, real, value: [None, o],
     "in method 'new_InputSignalListener', argument 2 of type "
     "'std::shared_ptr< kvovelmora::InputSignalQueue >'"),
    ("new_OutputSignalListener", lambda i, o, real, value: [None, None, i],
     "in method 'new_OutputSignalListener', argument 3 of type "
     "'std::shared_ptr< kvovelmora::OutputSignalQueue >'"),
    ("new_InputSignalListener", lambda i, o, real, value: [i, i],
     "in method 'new_InputSignalListener', argument 1 of type 'kvoSDK::Assembly *'"),
    ("new_OutputSignalListener", lambda i, o, real, value: [o, None, o],
     "in method 'new_OutputSignalListener', argument 1 of type 'kvoSDK::Assembly *'"),
    ("new_OutputSignalListener", lambda i, o, real, value: [None, o, o],
     "in method 'new_OutputSignalListener', argument 2 of type "
     "'std::shared_ptr< velmora::Core::Object > const &'"),
    ("new_InputSignalListener", lambda i, o, real, value: [None],
     "new_InputSignalListener expected 2 arguments, got 1"),
]


@pytest.mark.parametrize("entry, arguments, text", WRONG_KINDS)
def test_a_queue_or_signal_of_the_wrong_kind_is_refused(motor, entry, arguments, text):
    _, scene = motor
    args = arguments(api.InputSignalQueue_create(), api.OutputSignalQueue_create(),
                     signals.real_input_signal(scene, "drive", 1.0),
                     kit.output_signal(scene, "hinge_angle", 1.0))
    with pytest.raises(TypeError) as raised:
        getattr(api, entry)(*args)
    assert str(raised.value) == text


@pytest.mark.parametrize("time", [0.5, 1])
def test_a_listener_without_a_queue_takes_any_number_as_the_time(motor, time):
    result, _ = motor
    listener = KvoVelmoraPyApi.InputSignalListener(api.Result_assembly(result), None)
    assert api.InputSignalListener_preCollide(listener, time) is None
    with pytest.raises(TypeError, match="argument 2 of type 'kvo::TimeStamp'"):
        api.InputSignalListener_preCollide(listener, None)
    with pytest.raises(TypeError, match="in method 'OutputSignalListener_post', argument 2 of "
                                        "type 'kvo::TimeStamp'"):
        api.OutputSignalListener_post(
            KvoVelmoraPyApi.OutputSignalListener(None, None, None), "1")


def test_a_controller_drives_the_motor_and_reads_the_hinge_back(simulation, motor):
    result, scene = motor
    inputs = KvoVelmoraPyApi.InputSignalQueue.create()
    outputs = KvoVelmoraPyApi.OutputSignalQueue.create()
    assembly = api.Result_assembly(result)
    applying = KvoVelmoraPyApi.InputSignalListener(assembly, inputs)
    reading = KvoVelmoraPyApi.OutputSignalListener(assembly, scene, outputs)
    assert simulation.add(applying, api.InputSignalListener_RECOMMENDED_PRIO)
    assert simulation.add(reading, api.OutputSignalListener_RECOMMENDED_PRIO)
    angles = []
    for speed in [2.0] * 30 + [-1.0] * 30:
        inputs.send(signals.real_input_signal(scene, "drive", speed))
        simulation.stepForward()
        assert inputs.empty()
        [signal] = outputs.getSignals()
        assert signals.output_signal_source_name(signal) == "Scene.hinge_angle"
        angles.append(signals.output_signal_value(signal))
    step = simulation.getTimeStep()
    assert angles[29] == pytest.approx(2.0 * 30 * step, rel=1e-3)
    assert angles[59] == pytest.approx(angles[29] - 30 * step, rel=1e-3)
    # Called from Python, the callbacks do what the engine's calls do.
    outputs.clear()
    api.OutputSignalListener_syncOutputSignals(reading)
    assert signals.output_signal_value(outputs.popSignals()[0]) == pytest.approx(angles[59])
    api.OutputSignalListener_post(reading, 0.0)
    assert outputs.size() == 1
    inputs.send(signals.real_input_signal(scene, "drive", 5.0))
    api.InputSignalListener_addNotification(applying)
    assert inputs.empty()


def test_a_listener_added_to_a_simulation_outlives_its_python_object(simulation, motor):
    result, scene = motor
    inputs = KvoVelmoraPyApi.InputSignalQueue.create()
    listener = KvoVelmoraPyApi.InputSignalListener(api.Result_assembly(result), inputs)
    assert references(listener) == 1
    simulation.add(listener, api.InputSignalListener_RECOMMENDED_PRIO)
    assert references(listener) == 2
    del listener
    gc.collect()
    hinge = api.Result_assembly(result).get().getConstraint("hinge", True)
    for _ in range(10):
        inputs.send(signals.real_input_signal(scene, "drive", 3.0))
        simulation.stepForward()
    assert hinge.getAngle() == pytest.approx(3.0 * 10 * simulation.getTimeStep(), rel=1e-3)


def test_a_listener_never_added_goes_with_its_python_object(motor):
    result, scene = motor
    output = kit.member(scene, "hinge_angle")
    before = kit.use_count(output)
    listener = KvoVelmoraPyApi.OutputSignalListener(api.Result_assembly(result), scene, None)
    assert kit.use_count(output) == before + 1
    assert api.delete_OutputSignalListener(listener) is None
    assert pointer(listener).own() is False
    assert kit.use_count(output) == before
    del listener
    gc.collect()
    assert kit.use_count(output) == before


@pytest.mark.parametrize("deletion", [api.delete_InputSignalListener,
                                      api.delete_OutputSignalListener,
                                      api.delete_InputSignalQueue, api.delete_OutputSignalQueue])
def test_deleting_none_gives_back_nothing(deletion):
    assert deletion(None) is None


def test_a_queue_lives_while_a_listener_holds_a_share(simulation, motor):
    result, scene = motor
    queue = KvoVelmoraPyApi.InputSignalQueue.create()
    listener = KvoVelmoraPyApi.InputSignalListener(api.Result_assembly(result), queue)
    queue.send(signals.real_input_signal(scene, "drive", 4.0))
    del queue
    gc.collect()
    # The signal sent before the Python queue went still reaches the motor.
    api.InputSignalListener_preCollide(listener, 0.0)
    simulation.stepForward()
    hinge = api.Result_assembly(result).get().getConstraint("hinge", True)
    assert hinge.getAngle() == pytest.approx(4.0 * simulation.getTimeStep(), rel=1e-3)


# Where a velocity motor of MotorPlacements.velmora sits: the arm, robot or sub-system holding its
# input `speed`, and the arm whose joint (the hinge `joint1.mate` there) it drives.
MOTOR_PLACEMENTS = {
    "beside the joint": ("beside", "beside"),
    "inside the joint's system": ("inside", "inside"),
    "beside the joint of a nested robot": ("cell.beside", "cell.beside"),
    "inside the joint of a nested robot": ("cell.inside", "cell.inside"),
    "in the robot holding the joint's arm": ("cell", "cell.bare"),
    "in a sub-system of the robot holding the joint's arm": ("cell.unit", "cell.held"),
}


def joint_at(assembly, arm):
    for name in arm.split("."):
        assembly = assembly.getAssembly(name)
    return assembly.getAssembly("joint1").getConstraint("mate", False)


@pytest.mark.parametrize("placement", MOTOR_PLACEMENTS)
def test_a_motor_turns_its_joint_wherever_it_is_placed(simulation, placement):
    holder, driven = MOTOR_PLACEMENTS[placement]
    result = load_signal_model(simulation, "MotorPlacements.velmora")
    scene = api.Result_scene(result)
    inputs = KvoVelmoraPyApi.InputSignalQueue.create()
    listener = KvoVelmoraPyApi.InputSignalListener(api.Result_assembly(result), inputs)
    assert simulation.add(listener, api.InputSignalListener_RECOMMENDED_PRIO)
    assert simulation.setTimeStep(1 / 60)
    for _ in range(60):
        inputs.send(signals.real_input_signal(scene, holder + ".speed", 0.5))
        simulation.stepForward()
    root = api.Result_assembly(result).get()
    for _, arm in MOTOR_PLACEMENTS.values():
        expected = 0.5 if arm == driven else 0.0
        assert joint_at(root, arm).getAngle() == pytest.approx(expected, rel=0.05, abs=1e-3), arm


# (maker of a failing listener, entry, arguments after the listener, the wrapper and line of the
# record)
FAILING_CALLBACKS = [
    ("input", "InputSignalListener_preCollide", (0.5,), 80),
    ("input", "InputSignalListener_addNotification", (), 69),
    ("output", "OutputSignalListener_post", (0.5,), 82),
]


@pytest.mark.parametrize("fault, text", [("injected fault", "injected fault"),
                                         ("", "Unknown exception")])
@pytest.mark.parametrize("kind, entry, arguments, line", FAILING_CALLBACKS)
def test_a_failing_step_callback_is_logged_to_the_engine_and_ends_in_system_error(
        motor, kind, entry, arguments, line, fault, text):
    result, scene = motor
    assembly = api.Result_assembly(result)
    if kind == "input":
        listener = kit.failing_input_signal_listener(assembly, api.InputSignalQueue_create(),
                                                     fault)
    else:
        listener = kit.failing_output_signal_listener(assembly, scene,
                                                      api.OutputSignalQueue_create(), fault)
    capture = kit.NotifyCapture()
    with pytest.raises(SystemError):
        getattr(api, entry)(listener, *arguments)
    assert capture.records() == [(4, "_wrap_" + entry, line, text)]
    # Argument errors are raised as usual, and log nothing.
    capture.clear()
    with pytest.raises(TypeError):
        getattr(api, entry)(listener, *arguments, 1)
    assert capture.records() == []
