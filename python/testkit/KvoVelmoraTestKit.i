// _KvoVelmoraTestKit: what the Python tests need of "another module" of the process, which the
// system's module leaves to others: classes bound to model holders (the model base, rigid
// systems and bodies; the signal classes are the installed _KvoVelmoraSignals'), makers of
// loading contexts, plug-ins, shared material managers, error reporters and engine gear boxes,
// model members by path, output signals made as the output-signal listener makes them, a
// counting step listener, a capture of the engine's message stream, and faults to inject
// (plug-ins, listeners and a message server that fail). Not installed.

%module KvoVelmoraTestKit

%include "Guard.i"
%include "ModelHolders.i"
%include "EngineRefs.i"
%include "MostDerived.i"
%include "ModelClasses.i"

%{
#include "TestKit.h"

#include "kvovelmora/ModelMembers.h"

#include "velmora/Math/Vec3.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
%}

%shared_holder(kvovelmora::KvoCache)
%shared_holder(velmora::Physics3D::System)
%shared_holder(velmora::Physics3D::Bodies::RigidBody)
%shared_holder(kvovelmora::InputSignalQueue)
%shared_holder(kvovelmora::OutputSignalQueue)
%shared_holder(quorl::Server)

namespace kvovelmora {
class KvoCache;
class VelmoraMaterialManager;
class InputSignalQueue;
class OutputSignalQueue;
class InputSignalListener;
class OutputSignalListener;
namespace python {
typedef std::shared_ptr< velmora::Core::Object > MostDerivedObject;
}
}

%{
namespace kvovelmora::python {
using MostDerivedObject = std::shared_ptr<velmora::Core::Object>;
}
%}

%model_class(velmora::Core, Object, )
%model_class(velmora::Physics3D, System, )
%model_class(velmora::Physics3D::Bodies, RigidBody, )

%feature("ref") kvovelmora::testkit::CountingStepListener "if ($this) $this->ref();"
%feature("unref") kvovelmora::testkit::CountingStepListener "if ($this) $this->unref();"

namespace kvovelmora {

%rename(member) modelMember;
kvovelmora::python::MostDerivedObject modelMember(std::shared_ptr< velmora::Core::Object > const & object,
                                                  std::string const & path);

namespace testkit {

std::shared_ptr< velmora::Core::Api::VelmoraContext > make_context(std::vector< std::string > const & bundle_paths);
std::vector< std::string > context_bundle_paths(std::shared_ptr< velmora::Core::Api::VelmoraContext > const & context);
std::shared_ptr< velmora::Plugin > context_plugin(std::shared_ptr< velmora::Core::Api::VelmoraContext > const & context,
                                                  std::string const & extension);
std::shared_ptr< kvovelmora::KvoCache > plugin_cache(std::shared_ptr< velmora::Plugin > const & plugin);
std::shared_ptr< velmora::Plugin > urdf_plugin();
std::shared_ptr< velmora::Plugin > engine_file_plugin(std::shared_ptr< kvovelmora::KvoCache > cache);
std::shared_ptr< velmora::Plugin > failing_plugin(std::string const & text);
std::shared_ptr< kvovelmora::VelmoraMaterialManager > shared_material_manager();
std::shared_ptr< velmora::ErrorReporter > error_reporter();
size_t error_count(std::shared_ptr< velmora::ErrorReporter > const & reporter);
unsigned long long error_code(std::shared_ptr< velmora::Error > const & error);
kvoDriveTrain::GearBoxRef engine_gear_box(size_t gears);
long use_count(std::shared_ptr< velmora::Core::Object > const & object);
std::vector< std::string > shape_uuids(kvoSDK::AssemblyRef const & assembly);
kvoCollide::ShapeRef optional_shape(std::optional< kvoCollide::ShapeRef > const & shape);
kvoSDK::AssemblyRef assembly_with_twin_uuids();

%newobject failing_input_signal_listener;
%newobject failing_output_signal_listener;
kvovelmora::InputSignalListener *failing_input_signal_listener(kvoSDK::Assembly *assembly,
                                                               std::shared_ptr< kvovelmora::InputSignalQueue > queue,
                                                               std::string const & text);
kvovelmora::OutputSignalListener *failing_output_signal_listener(kvoSDK::Assembly *assembly,
                                                                 std::shared_ptr< velmora::Core::Object > const & scene,
                                                                 std::shared_ptr< kvovelmora::OutputSignalQueue > queue,
                                                                 std::string const & text);
std::shared_ptr< quorl::Server > stopped_server();

class CountingStepListener {
public:
    CountingStepListener();
    size_t getCount() const;
    double getLastTime() const;
};

} // namespace testkit
} // namespace kvovelmora

// The listener passes wherever the engine takes a listener (kvoengine's Simulation.add).
namespace kvoSDK {
class StepEventListener;
}
%types(kvoSDK::EventListener *, kvoSDK::StepEventListener *);
%types(kvovelmora::testkit::CountingStepListener = kvoSDK::EventListener) %{
  return static_cast< kvoSDK::EventListener * >(static_cast< kvovelmora::testkit::CountingStepListener * >($from));
%}
%types(kvovelmora::testkit::CountingStepListener = kvoSDK::StepEventListener) %{
  return static_cast< kvoSDK::StepEventListener * >(static_cast< kvovelmora::testkit::CountingStepListener * >($from));
%}

%inline %{
namespace kvovelmora::testkit {

// A value output signal read from the output that `path` reaches from `scene` (None for no
// output), as the output-signal listener makes one: a bool, int or float value (an angle), a
// 3-tuple (a position), or None for a signal without a value.
kvovelmora::python::MostDerivedObject
output_signal(const std::shared_ptr<velmora::Core::Object>& scene, PyObject* path, PyObject* value)
{
    using namespace velmora::Physics::Signals;
    std::shared_ptr<Output> output;
    if (path != Py_None) {
        const char* text = PyUnicode_AsUTF8(path);
        if (text == nullptr)
            throw kvovelmora::python::PythonError();
        output = std::dynamic_pointer_cast<Output>(kvovelmora::modelMember(scene, text));
        if (!output)
            throw std::runtime_error(std::string(text) + " reaches no output");
    }
    if (PyBool_Check(value))
        return ValueOutputSignal::from_bool(value == Py_True, output);
    if (PyLong_Check(value))
        return ValueOutputSignal::from_int(PyLong_AsLongLong(value), output);
    if (PyFloat_Check(value))
        return ValueOutputSignal::from_angle(PyFloat_AsDouble(value), output);
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (PyTuple_Check(value) && PyArg_ParseTuple(value, "ddd", &x, &y, &z))
        return ValueOutputSignal::from_position_3d(velmora::Math::Vec3::from_xyz(x, y, z), output);
    PyErr_Clear();
    return ValueOutputSignal::create(nullptr, output);
}

} // namespace kvovelmora::testkit
%}

// Probes of the conversions the modules share: each hands back what it was given, converted as
// a parameter of its kind and back as a result.
%{
#include "kvovelmora/OptParams.h"
%}
namespace kvovelmora {
class OptParams;
}
%inline %{
namespace kvovelmora::testkit {

bool echo_bool(bool value) { return value; }
double echo_double(double value) { return value; }
double echo_float(float value) { return value; }
int echo_int(int value) { return value; }
unsigned int echo_unsigned(unsigned int value) { return value; }
size_t echo_size(size_t value) { return value; }
std::string echo_text(const std::string& text) { return text; }
std::string echo_text_value(std::string text) { return text; }
// A text that is not UTF-8: "a", the byte 0xff, "b".
std::string non_utf8_text() { return "a\xff" "b"; }
// Options whose model name is not UTF-8.
kvovelmora::OptParams options_named_non_utf8() { return kvovelmora::OptParams().with_model_name(non_utf8_text()); }

} // namespace kvovelmora::testkit
%}

// Message servers without a network (kvovelmora::testing::ScriptedServer): frames and replies are
// bytes.
%{
#include "kvovelmora/testing/ScriptedServer.h"
%}
%inline %{
namespace kvovelmora::testkit {

std::shared_ptr<quorl::Server> scripted_server()
{
    return std::make_shared<kvovelmora::testing::ScriptedServer>();
}

kvovelmora::testing::ScriptedServer& scripted(const std::shared_ptr<quorl::Server>& server)
{
    auto* scripted = dynamic_cast<kvovelmora::testing::ScriptedServer*>(server.get());
    if (scripted == nullptr)
        throw std::runtime_error("not a scripted server");
    return *scripted;
}

// Queues the frame; with `take`, the server receives it at once, so that a reply is pending.
void scripted_request(const std::shared_ptr<quorl::Server>& server, PyObject* frame, bool take)
{
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(frame, &data, &size) != 0)
        throw kvovelmora::python::PythonError();
    scripted(server).frames.emplace_back(std::string(data, static_cast<std::size_t>(size)));
    if (take)
        scripted(server).receive(false);
}

// The replies sent so far, as a list of bytes.
PyObject* scripted_replies(const std::shared_ptr<quorl::Server>& server)
{
    const auto& replies = scripted(server).replies;
    PyObject* list = PyList_New(0);
    for (const auto& reply : replies) {
        PyObject* item = PyBytes_FromStringAndSize(reply.data(), static_cast<Py_ssize_t>(reply.size()));
        if (item == nullptr || PyList_Append(list, item) != 0) {
            Py_XDECREF(item);
            Py_DECREF(list);
            return nullptr;
        }
        Py_DECREF(item);
    }
    return list;
}

} // namespace kvovelmora::testkit
%}

// Whether the input listener a holder of its shared pointer shares is still alive, asked after
// the holders are gone.
%{
#include "kvovelmora/QuorlInputListener.h"
%}
%inline %{
namespace kvovelmora::testkit {

class InputListenerWatch {
public:
    explicit InputListenerWatch(PyObject* holder)
    {
        void* shared = nullptr;
        swig_type_info* type = SWIG_TypeQuery("std::shared_ptr< kvovelmora::QuorlInputListener > *");
        if (type == nullptr || !SWIG_IsOK(SWIG_ConvertPtr(holder, &shared, type, 0)) || !shared)
            throw std::runtime_error("not a holder of an input listener");
        m_listener = *static_cast<std::shared_ptr<kvovelmora::QuorlInputListener>*>(shared);
    }
    bool expired() const { return m_listener.expired(); }

private:
    std::weak_ptr<kvovelmora::QuorlInputListener> m_listener;
};

} // namespace kvovelmora::testkit
%}

// The records of the engine's message stream written while a capture lives, as tuples (level,
// function, line, text).
%{
#include "kvo/Notify.h"
%}
%inline %{
namespace kvovelmora::testkit {

class NotifyCapture {
public:
    PyObject* records() const
    {
        const auto records = m_capture.records();
        PyObject* list = PyList_New(0);
        for (const auto& record : records) {
            PyObject* text = PyUnicode_DecodeUTF8(record.text.data(),
                                                  static_cast<Py_ssize_t>(record.text.size()),
                                                  "surrogateescape");
            PyObject* item = text ? Py_BuildValue("(isiN)", record.level, record.function.c_str(),
                                                  record.line, text)
                                  : nullptr;
            if (item == nullptr || PyList_Append(list, item) != 0) {
                Py_XDECREF(item);
                Py_DECREF(list);
                return nullptr;
            }
            Py_DECREF(item);
        }
        return list;
    }
    void clear() { m_capture.clear(); }

private:
    kvo::NotifyCapture m_capture;
};

} // namespace kvovelmora::testkit
%}

%include "HolderDeletions.i"
