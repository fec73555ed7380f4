/*
 * Connects the plug-in interface to UrdfPluginImpl, which does the parsing, and registers the
 * plug-in with a context.
 */
#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include "UrdfPluginImpl.h"

#include "velmora/VelmoraContext.h"

namespace velmora::Plugins::Urdf {

UrdfPlugin::UrdfPlugin()
    : m_impl(std::make_unique<UrdfPluginImpl>())
{}

UrdfPlugin::~UrdfPlugin() = default;

DocPtr UrdfPlugin::parse(const std::string& text, ImportPtr import, ErrorReporter& reporter)
{
    // A rejected text yields a null document, with the reason sent to reporter.
    return m_impl->parse(text, import, reporter);
}

std::vector<std::string> UrdfPlugin::getExtensions()
{
    return {".urdf"};
}

void UrdfPlugin::setPrecision(std::int32_t precision)
{
    // Outlasts a parse, since clear leaves the precision alone.
    m_impl->setPrecision(precision);
}

bool UrdfPlugin::wantsFileContents()
{
    return true;
}

void registerUrdfPlugin(Core::Api::VelmoraContext& context)
{
    Core::Api::registerPlugin(std::make_shared<UrdfPlugin>(), context);
}

} // namespace velmora::Plugins::Urdf
