// _KvoVelmoraSignals, with its class layer KvoVelmoraSignals.py: the signal model classes for a
// controller in the process. It makes input signals aimed at a loaded model's inputs, which the
// system's input queue (InputSignalQueue.send) takes, and reads the output signals that the
// output queue hands back (as these classes once this module is imported): their values and the
// model outputs they were read from. It shares the type table of _KvoVelmoraPyApi.

%module KvoVelmoraSignals

%include "Guard.i"
%include "ModelHolders.i"
%include "MostDerived.i"
%include "ModelClasses.i"

%{
#include "kvovelmora/ModelMembers.h"

#include "velmora/Physics/Signals/BoolInputSignal.h"
#include "velmora/Physics/Signals/BoolValue.h"
#include "velmora/Physics/Signals/IntValue.h"
#include "velmora/Physics/Signals/OutputSignal.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics/Signals/Vec3Value.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"
#include "velmora/Robotics/Signals/SensorValues.h"
%}

%shared_holder(velmora::Physics::Signals::InputSignal)
%shared_holder(velmora::Physics::Signals::RealInputSignal)
%shared_holder(velmora::Physics::Signals::BoolInputSignal)
%shared_holder(velmora::Robotics::Signals::RobotInputSignal)
%shared_holder(velmora::Physics::Signals::OutputSignal)
%shared_holder(velmora::Physics::Signals::ValueOutputSignal)
%shared_holder(velmora::Robotics::Signals::RobotOutputSignal)
%shared_holder(velmora::Physics::Signals::Value)

%template() std::vector< double >;
%template() std::vector< bool >;

%model_class(velmora::Physics::Signals, InputSignal, )
%model_class(velmora::Physics::Signals, RealInputSignal, double value() const;)
%model_class(velmora::Physics::Signals, BoolInputSignal, bool value() const;)
%model_class(velmora::Robotics::Signals, RobotInputSignal, )
%model_class(velmora::Physics::Signals, OutputSignal, )
%model_class(velmora::Physics::Signals, ValueOutputSignal, )
%model_class(velmora::Robotics::Signals, RobotOutputSignal,
             std::vector< double > angles() const;
             std::vector< double > angular_velocities() const;
             std::vector< double > torques() const;)
%model_class(velmora::Physics::Signals, Value, )

%{
namespace kvovelmora::signals {

// A signal value as Python has it: a float, int or bool, a 3-tuple for a vector, None without a
// value.
PyObject* pythonValue(const std::shared_ptr<velmora::Physics::Signals::Value>& value)
{
    using namespace velmora::Physics::Signals;
    if (const auto real = std::dynamic_pointer_cast<RealValue>(value))
        return PyFloat_FromDouble(real->value());
    if (const auto integer = std::dynamic_pointer_cast<IntValue>(value))
        return PyLong_FromLongLong(integer->value());
    if (const auto boolean = std::dynamic_pointer_cast<BoolValue>(value))
        return PyBool_FromLong(boolean->value());
    if (const auto vector = std::dynamic_pointer_cast<Vec3Value>(value)) {
        if (const auto xyz = vector->value())
            return Py_BuildValue("(ddd)", xyz->x(), xyz->y(), xyz->z());
    }
    Py_RETURN_NONE;
}

// A list of the values, each as pythonValue has it.
PyObject* pythonValues(const std::vector<std::shared_ptr<velmora::Physics::Signals::Value>>& values)
{
    PyObject* list = PyList_New(0);
    for (const auto& value : values) {
        PyObject* item = list ? pythonValue(value) : nullptr;
        if (item == nullptr || PyList_Append(list, item) != 0) {
            Py_XDECREF(item);
            Py_XDECREF(list);
            return nullptr;
        }
        Py_DECREF(item);
    }
    return list;
}

// A dict of a robot output signal's readings: "angles", "angular_velocities" and "torques" of
// its joints (tuples of floats), "object_values" (a list of values) and "sensor_values" (each
// sensor's name to the list of its values).
PyObject* robotValues(const velmora::Robotics::Signals::RobotOutputSignal& signal)
{
    const auto tuple = [](const std::vector<double>& numbers) {
        PyObject* made = PyTuple_New(static_cast<Py_ssize_t>(numbers.size()));
        for (std::size_t i = 0; made && i < numbers.size(); ++i)
            PyTuple_SET_ITEM(made, static_cast<Py_ssize_t>(i), PyFloat_FromDouble(numbers[i]));
        return made;
    };
    PyObject* sensors = PyDict_New();
    for (const auto& sensor : signal.sensor_values()) {
        if (sensors == nullptr || !sensor)
            continue;
        PyObject* values = pythonValues(sensor->values());
        if (values == nullptr || PyDict_SetItemString(sensors, sensor->name().c_str(), values) != 0)
            Py_CLEAR(sensors);
        Py_XDECREF(values);
    }
    return Py_BuildValue("{s:N,s:N,s:N,s:N,s:N}", "angles", tuple(signal.angles()),
                         "angular_velocities", tuple(signal.angular_velocities()), "torques",
                         tuple(signal.torques()), "object_values",
                         pythonValues(signal.object_values()), "sensor_values", sensors);
}

} // namespace kvovelmora::signals
%}

%inline %{
namespace kvovelmora::signals {

// Input signals aimed at the input that `path` (member names joined with ".") reaches from
// `scene`, a loaded model's scene: a real value, a bool, and a robot input's values and control
// events, matched to its targets in order. RuntimeError when the path reaches no input, or one
// that a signal of that kind does not drive (a real value an enable input, say), naming the path
// and the input's model.
std::shared_ptr<velmora::Physics::Signals::RealInputSignal>
real_input_signal(const std::shared_ptr<velmora::Core::Object>& scene, const std::string& path, double value)
{
    return velmora::Physics::Signals::RealInputSignal::create(value,
        kvovelmora::modelInputFor(scene, path, kvovelmora::InputSignalKind::Real));
}

std::shared_ptr<velmora::Physics::Signals::BoolInputSignal>
bool_input_signal(const std::shared_ptr<velmora::Core::Object>& scene, const std::string& path, bool value)
{
    return velmora::Physics::Signals::BoolInputSignal::create(value,
        kvovelmora::modelInputFor(scene, path, kvovelmora::InputSignalKind::Bool));
}

std::shared_ptr<velmora::Robotics::Signals::RobotInputSignal>
robot_input_signal(const std::shared_ptr<velmora::Core::Object>& scene, const std::string& path,
                   const std::vector<double>& values, const std::vector<bool>& events)
{
    return velmora::Robotics::Signals::RobotInputSignal::create(values, events,
        kvovelmora::modelInputFor(scene, path, kvovelmora::InputSignalKind::Robot));
}

// The getName() of the model output the signal was read from; "" without one.
std::string output_signal_source_name(const std::shared_ptr<velmora::Physics::Signals::OutputSignal>& signal)
{
    return signal && signal->source() ? signal->source()->getName() : std::string();
}

// The value of an output signal: for a value output signal its value as pythonValue has it; for
// a robot output signal the dict of robotValues; None for any other.
PyObject* output_signal_value(const std::shared_ptr<velmora::Physics::Signals::OutputSignal>& signal)
{
    using namespace velmora::Physics::Signals;
    if (const auto robot =
            std::dynamic_pointer_cast<velmora::Robotics::Signals::RobotOutputSignal>(signal))
        return robotValues(*robot);
    const auto valueSignal = std::dynamic_pointer_cast<ValueOutputSignal>(signal);
    return pythonValue(valueSignal ? valueSignal->value() : nullptr);
}

} // namespace kvovelmora::signals
%}

%include "HolderDeletions.i"
