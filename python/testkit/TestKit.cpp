/*
 * Builds the objects and faults that tests ask for through free functions, and hands them out by
 * shared pointer, engine reference or raw pointer. The failing listeners and the failing plug-in
 * each carry a text and pass it to one helper that throws, so a single argument chooses the kind
 * of exception. The other functions make ordinary objects, or read a value from one that the
 * caller already holds. No state is kept between calls: what an object remembers lives in that
 * object.
 */
#include "TestKit.h"

#include "kvovelmora/KvoPlugin.h"

#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include <optional>
#include <stdexcept>

namespace kvovelmora::testkit {

namespace {

// Throws what the kit's failing objects throw: a std::runtime_error with the text, or, for an empty
// text, something that is no std::exception.
[[noreturn]] void fail(const std::string& text)
{
    // An int matches no handler for std::exception, so only a catch-all (or a handler for int)
    // stops it. The empty text is thus reserved as a switch and can't be thrown as a message.
    if (text.empty())
        throw 42;
    throw std::runtime_error(text);
}

// Throws from both callbacks on every call, not just the first, since the text stays in the
// member.
class FailingInputSignalListener : public InputSignalListener {
public:
    FailingInputSignalListener(kvoSDK::Assembly* assembly, std::shared_ptr<InputSignalQueue> queue,
                               std::string text)
        : InputSignalListener(assembly, std::move(queue))
        , m_text(std::move(text))
    {}
    void addNotification() override
    {
        // The base runs first, so its effects are in place when the exception leaves; throwing
        // earlier would test a listener that did nothing.
        InputSignalListener::addNotification();
        fail(m_text);
    }
    void preCollide(const kvo::TimeStamp& time) override
    {
        InputSignalListener::preCollide(time);
        fail(m_text);
    }

private:
    std::string m_text;
};

class FailingOutputSignalListener : public OutputSignalListener {
public:
    FailingOutputSignalListener(kvoSDK::Assembly* assembly,
                                const std::shared_ptr<velmora::Core::Object>& scene,
                                std::shared_ptr<OutputSignalQueue> queue, std::string text)
        : OutputSignalListener(assembly, scene, std::move(queue))
        , m_text(std::move(text))
    {}
    void post(const kvo::TimeStamp& time) override
    {
        // As in the input listener, the base's work comes before the throw.
        OutputSignalListener::post(time);
        fail(m_text);
    }

private:
    std::string m_text;
};

// The two overrides answer with constants, so the server reports something to send and nothing to
// receive even though it is stopped from construction on.
class StoppedServer : public quorl::Server {
public:
    StoppedServer() { stop(); }
    bool mustSend() const override { return true; }
    bool mustReceive() const override { return false; }
};

class FailingPlugin : public velmora::Plugin {
public:
    explicit FailingPlugin(std::string text)
        : m_text(std::move(text))
    {}

    // No return statement is needed because the helper is declared noreturn. The error reporter is
    // left untouched: the failure shows only as an exception.
    velmora::DocPtr parse(const std::string&, velmora::ImportPtr, velmora::ErrorReporter&) override
    {
        fail(m_text);
    }
    std::vector<std::string> getExtensions() override { return {".failing"}; }
    void setPrecision(std::int32_t) override {}
    bool wantsFileContents() override { return false; }

private:
    std::string m_text;
};

} // namespace

std::shared_ptr<velmora::Core::Api::VelmoraContext>
make_context(const std::vector<std::string>& bundle_paths)
{
    return std::make_shared<velmora::Core::Api::VelmoraContext>(bundle_paths);
}

std::vector<std::string>
context_bundle_paths(const std::shared_ptr<velmora::Core::Api::VelmoraContext>& context)
{
    return context->getBundlePaths();
}

std::shared_ptr<velmora::Plugin>
context_plugin(const std::shared_ptr<velmora::Core::Api::VelmoraContext>& context,
               const std::string& extension)
{
    return context->findPlugin(extension);
}

std::shared_ptr<KvoCache> plugin_cache(const std::shared_ptr<velmora::Plugin>& plugin)
{
    const auto engineFile = std::dynamic_pointer_cast<KvoPlugin>(plugin);
    // The cast gives null for a null pointer as well as for a plug-in of another type, so both end
    // here without a call on the plug-in.
    return engineFile ? engineFile->getCache() : nullptr;
}

std::shared_ptr<velmora::Plugin> urdf_plugin()
{
    return std::make_shared<velmora::Plugins::Urdf::UrdfPlugin>();
}

std::shared_ptr<velmora::Plugin> engine_file_plugin(std::shared_ptr<KvoCache> cache)
{
    return std::make_shared<KvoPlugin>(std::move(cache));
}

std::shared_ptr<velmora::Plugin> failing_plugin(const std::string& text)
{
    return std::make_shared<FailingPlugin>(text);
}

std::shared_ptr<VelmoraMaterialManager> shared_material_manager()
{
    return std::make_shared<VelmoraMaterialManager>();
}

std::shared_ptr<velmora::ErrorReporter> error_reporter()
{
    return std::make_shared<velmora::ErrorReporter>();
}

std::size_t error_count(const std::shared_ptr<velmora::ErrorReporter>& reporter)
{
    // A missing reporter counts as zero errors, whereas error_code throws for a missing error.
    return reporter ? reporter->getErrors().size() : 0;
}

std::uint64_t error_code(const std::shared_ptr<velmora::Error>& error)
{
    if (!error)
        throw std::runtime_error("no error");
    return error->getErrorCode();
}

kvoDriveTrain::GearBoxRef engine_gear_box(std::size_t gears)
{
    kvoDriveTrain::GearBoxRef gearBox = new kvoDriveTrain::GearBox();
    std::vector<double> ratios;
    // Counting starts at 1 so that no ratio is zero: 3 gears give 1.0, 2.0, 3.0, and 0 gears give
    // an empty list.
    for (std::size_t i = 1; i <= gears; ++i)
        ratios.push_back(static_cast<double>(i));
    gearBox->setGearRatios(ratios);
    return gearBox;
}

// Taking the pointer by reference matters: a by-value parameter would be one more owner and raise
// the result by one. A null pointer gives 0.
long use_count(const std::shared_ptr<velmora::Core::Object>& object)
{
    return object.use_count();
}

// Walks depth first: an assembly's own bodies come before its sub-assemblies, each of which is
// finished before the next. With body shapes A and B, and a sub-assembly holding C, the result is
// A, B, C. Repeated uuids are kept, so the length is the number of shapes visited.
std::vector<std::string> shape_uuids(const kvoSDK::AssemblyRef& assembly)
{
    std::vector<std::string> uuids;
    for (const auto& body : assembly->getRigidBodies())
        for (const auto& geometry : body->getGeometries())
            for (const auto& shape : geometry->getShapes())
                uuids.push_back(shape->getUuid().str());
    for (const auto& sub : assembly->getAssemblies()) {
        const auto inner = shape_uuids(sub);
        uuids.insert(uuids.end(), inner.begin(), inner.end());
    }
    return uuids;
}

kvoSDK::AssemblyRef assembly_with_twin_uuids()
{
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("twins"));
    kvo::RigidBodyRef first = new kvo::RigidBody(kvo::Name("twin"));
    kvo::RigidBodyRef second = new kvo::RigidBody(kvo::Name("twin"));
    // The equal names alone would leave two distinct uuids; copying the first body's uuid makes
    // the clash.
    second->setUuid(first->getUuid());
    assembly->add(first.get());
    assembly->add(second.get());
    return assembly;
}

kvoCollide::ShapeRef optional_shape(const std::optional<kvoCollide::ShapeRef>& shape)
{
    // An empty optional and one that holds a null reference give the same null result, so the
    // caller can't tell them apart.
    return shape.value_or(nullptr);
}

// Registers for the post-step event alone, the one whose callback does the counting.
CountingStepListener::CountingStepListener()
    : kvoSDK::StepEventListener(kvoSDK::EventListener::POST_STEP)
{}

InputSignalListener* failing_input_signal_listener(kvoSDK::Assembly* assembly,
                                                   std::shared_ptr<InputSignalQueue> queue,
                                                   const std::string& text)
{
    auto* listener = new FailingInputSignalListener(assembly, std::move(queue), text);
    // The count is raised before the raw pointer leaves, so the caller receives a reference it
    // must release; without it, a temporary reference taken and dropped by the caller could
    // destroy the listener.
    listener->ref();
    return listener;
}

OutputSignalListener*
failing_output_signal_listener(kvoSDK::Assembly* assembly,
                               const std::shared_ptr<velmora::Core::Object>& scene,
                               std::shared_ptr<OutputSignalQueue> queue, const std::string& text)
{
    auto* listener = new FailingOutputSignalListener(assembly, scene, std::move(queue), text);
    // The same hand-over of one reference as for the input listener.
    listener->ref();
    return listener;
}

std::shared_ptr<quorl::Server> stopped_server()
{
    return std::make_shared<StoppedServer>();
}

void CountingStepListener::post(const kvo::TimeStamp& time)
{
    ++m_count;
    // Only the latest time is kept; until the first call it is the initial 0.0, so the count tells
    // whether a step was seen.
    m_lastTime = time;
}

} // namespace kvovelmora::testkit
