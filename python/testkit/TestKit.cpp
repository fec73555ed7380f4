#include "TestKit.h"

#include "kvovelmora/KvoPlugin.h"

#include "velmora/Physics/Signals/Input.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include <optional>
#include <stdexcept>

namespace kvovelmora::testkit {

namespace {

class FailingPlugin : public velmora::Plugin {
public:
    explicit FailingPlugin(std::string text)
        : m_text(std::move(text))
    {}

    velmora::DocPtr parse(const std::string&, velmora::ImportPtr, velmora::ErrorReporter&) override
    {
        if (m_text.empty())
            throw 42;
        throw std::runtime_error(m_text);
    }
    std::vector<std::string> getExtensions() override { return {".failing"}; }
    void setPrecision(std::int32_t) override {}
    bool wantsFileContents() override { return false; }

private:
    std::string m_text;
};

} // namespace

std::shared_ptr<velmora::Core::Object> member(const std::shared_ptr<velmora::Core::Object>& object,
                                              const std::string& path)
{
    std::shared_ptr<velmora::Core::Object> reached = object;
    std::string::size_type start = 0;
    while (reached) {
        const auto end = path.find('.', start);
        const std::string name = path.substr(start, end - start);
        const velmora::Core::Any value = reached->getDynamic(name);
        if (!value.isObject() || !value.asObject())
            throw std::runtime_error(path + ": " + name + " is no object member");
        reached = value.asObject();
        if (end == std::string::npos)
            return reached;
        start = end + 1;
    }
    throw std::runtime_error(path + ": no object to start from");
}

std::shared_ptr<velmora::Physics::Signals::RealInputSignal>
real_input_signal(const std::shared_ptr<velmora::Core::Object>& scene, const std::string& path,
                  double value)
{
    auto input = std::dynamic_pointer_cast<velmora::Physics::Signals::Input>(member(scene, path));
    if (!input)
        throw std::runtime_error(path + " reaches no input");
    return velmora::Physics::Signals::RealInputSignal::create(value, std::move(input));
}

std::string
output_signal_source_name(const std::shared_ptr<velmora::Physics::Signals::OutputSignal>& signal)
{
    return signal && signal->source() ? signal->source()->getName() : std::string();
}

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
    for (std::size_t i = 1; i <= gears; ++i)
        ratios.push_back(static_cast<double>(i));
    gearBox->setGearRatios(ratios);
    return gearBox;
}

long use_count(const std::shared_ptr<velmora::Core::Object>& object)
{
    return object.use_count();
}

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

kvoCollide::ShapeRef optional_shape(const std::optional<kvoCollide::ShapeRef>& shape)
{
    return shape.value_or(nullptr);
}

CountingStepListener::CountingStepListener()
    : kvoSDK::StepEventListener(kvoSDK::EventListener::POST_STEP)
{}

void CountingStepListener::post(const kvo::TimeStamp& time)
{
    ++m_count;
    m_lastTime = time;
}

} // namespace kvovelmora::testkit
