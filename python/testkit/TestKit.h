#pragma once

// What the Python tests need beside the system's modules: what another module of the process
// would provide (loading contexts, plug-ins, shared material managers, error reporters, engine
// gear boxes) and faults to inject.

#include "kvovelmora/InputSignalListener.h"
#include "kvovelmora/KvoCache.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/VelmoraMaterialManager.h"

#include "kvo/TimeStamp.h"
#include "kvoDriveTrain/GearBox.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/StepEventListener.h"
#include "quorl/Server.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Object.h"
#include "velmora/Plugin.h"
#include "velmora/VelmoraContext.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kvovelmora::testkit {

// A loading context on the bundle paths, with nothing registered.
std::shared_ptr<velmora::Core::Api::VelmoraContext>
make_context(const std::vector<std::string>& bundle_paths);
// The context's bundle paths, in search order.
std::vector<std::string>
context_bundle_paths(const std::shared_ptr<velmora::Core::Api::VelmoraContext>& context);
// The plug-in the context has for the extension (".urdf"); empty for none.
std::shared_ptr<velmora::Plugin>
context_plugin(const std::shared_ptr<velmora::Core::Api::VelmoraContext>& context,
               const std::string& extension);
// The shape cache of an engine-file plug-in; empty for another plug-in or none.
std::shared_ptr<KvoCache> plugin_cache(const std::shared_ptr<velmora::Plugin>& plugin);

std::shared_ptr<velmora::Plugin> urdf_plugin();
std::shared_ptr<velmora::Plugin> engine_file_plugin(std::shared_ptr<KvoCache> cache);
// A plug-in whose parse throws: a std::runtime_error with `text`, or, when `text` is empty,
// something that is no std::exception.
std::shared_ptr<velmora::Plugin> failing_plugin(const std::string& text);

std::shared_ptr<VelmoraMaterialManager> shared_material_manager();
std::shared_ptr<velmora::ErrorReporter> error_reporter();
std::size_t error_count(const std::shared_ptr<velmora::ErrorReporter>& reporter);
std::uint64_t error_code(const std::shared_ptr<velmora::Error>& error);

// An engine gear box of `gears` gears (ratios 1 to `gears`).
kvoDriveTrain::GearBoxRef engine_gear_box(std::size_t gears);

// The number of owners of the model object (each holder passed on by reference is one).
long use_count(const std::shared_ptr<velmora::Core::Object>& object);

// The uuids of the collision shapes of the geometries of the assembly's rigid bodies, and of its
// sub-assemblies', in order (a group's children, not the group).
std::vector<std::string> shape_uuids(const kvoSDK::AssemblyRef& assembly);

// An assembly of two bodies named "twin" that carry one uuid, which the export refuses.
kvoSDK::AssemblyRef assembly_with_twin_uuids();

// The shape an optional cache read holds; empty for none.
kvoCollide::ShapeRef optional_shape(const std::optional<kvoCollide::ShapeRef>& shape);

// A step listener that counts the steps it is called after.
class CountingStepListener : public kvoSDK::StepEventListener {
public:
    CountingStepListener();
    void post(const kvo::TimeStamp& time) override;
    std::size_t getCount() const { return m_count; }
    kvo::TimeStamp getLastTime() const { return m_lastTime; }

private:
    std::size_t m_count = 0;
    kvo::TimeStamp m_lastTime = 0.0;
};

// Signal listeners whose callbacks throw after doing their work: a std::runtime_error with
// `text`, or, when `text` is empty, something that is no std::exception. Each comes with one
// engine reference, which its Python object holds.
InputSignalListener* failing_input_signal_listener(kvoSDK::Assembly* assembly,
                                                   std::shared_ptr<InputSignalQueue> queue,
                                                   const std::string& text);
OutputSignalListener*
failing_output_signal_listener(kvoSDK::Assembly* assembly,
                               const std::shared_ptr<velmora::Core::Object>& scene,
                               std::shared_ptr<OutputSignalQueue> queue, const std::string& text);

// A message server stopped while a request was pending: it must send, and every send throws
// zmq::error_t.
std::shared_ptr<quorl::Server> stopped_server();

} // namespace kvovelmora::testkit
