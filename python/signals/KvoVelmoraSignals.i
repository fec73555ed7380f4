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
%}

%shared_holder(velmora::Physics::Signals::InputSignal)
%shared_holder(velmora::Physics::Signals::RealInputSignal)
%shared_holder(velmora::Physics::Signals::BoolInputSignal)
%shared_holder(velmora::Robotics::Signals::RobotInputSignal)
%shared_holder(velmora::Physics::Signals::OutputSignal)
%shared_holder(velmora::Physics::Signals::ValueOutputSignal)
%shared_holder(velmora::Physics::Signals::Value)

%model_class(velmora::Physics::Signals, InputSignal, )
%model_class(velmora::Physics::Signals, RealInputSignal, double value() const;)
%model_class(velmora::Physics::Signals, BoolInputSignal, bool value() const;)
%model_class(velmora::Robotics::Signals, RobotInputSignal, )
%model_class(velmora::Physics::Signals, OutputSignal, )
%model_class(velmora::Physics::Signals, ValueOutputSignal, )
%model_class(velmora::Physics::Signals, Value, )

%template() std::vector< double >;
%template() std::vector< bool >;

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

// The value of a value output signal: a float, int or bool, a 3-tuple for a vector, None
// without a value.
PyObject* output_signal_value(const std::shared_ptr<velmora::Physics::Signals::OutputSignal>& signal)
{
    using namespace velmora::Physics::Signals;
    const auto valueSignal = std::dynamic_pointer_cast<ValueOutputSignal>(signal);
    const std::shared_ptr<Value> value = valueSignal ? valueSignal->value() : nullptr;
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

} // namespace kvovelmora::signals
%}

%include "HolderDeletions.i"
