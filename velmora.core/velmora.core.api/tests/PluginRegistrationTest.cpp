/*
 * Checks how registerPlugin fills the plugin map of a VelmoraContext, which is keyed by file
 * extension. The tests register stub plugins that claim chosen extensions, then read the map back
 * through the context's internal state. Together they pin down who owns a contested extension, how
 * extensions are compared and who keeps a plugin alive. The fixture makes a new context for each
 * test, so no registration carries over.
 */
#include "velmora/LogCapture.h"
#include "velmora/Plugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"

#include <gtest/gtest.h>

namespace velmora::Core::Api {
namespace {

class CountingPlugin : public Plugin {
public:
    explicit CountingPlugin(std::vector<std::string> served)
        : extensions(std::move(served))
    {}

    DocPtr parse(const std::string&, ImportPtr, ErrorReporter&) override { return {}; }
    std::vector<std::string> getExtensions() override
    {
        ++extensionQueries;
        return extensions;
    }
    void setPrecision(std::int32_t) override {}
    bool wantsFileContents() override { return true; }

    std::vector<std::string> extensions;
    // Counts calls to getExtensions, so a test can tell how often registration asked for the list.
    int extensionQueries = 0;
};

class PluginRegistrationTest : public ::testing::Test {
protected:
    // Turns a missing entry into null, so a test can compare an unclaimed extension with nullptr.
    std::shared_ptr<Plugin> pluginFor(const std::string& extension) const
    {
        const auto& plugins = context.getInternal().getPlugins();
        const auto found = plugins.find(extension);
        return found == plugins.end() ? nullptr : found->second;
    }

    VelmoraContext context{{}};
};

TEST_F(PluginRegistrationTest, FirstPluginForAnExtensionKeepsIt)
{
    auto first = std::make_shared<CountingPlugin>(std::vector<std::string>{".urdf"});
    auto second = std::make_shared<CountingPlugin>(std::vector<std::string>{".urdf"});
    // Has to exist before the registrations, since the second one logs the warning.
    log::LogCapture capture;
    registerPlugin(first, context);
    registerPlugin(second, context);
    EXPECT_EQ(pluginFor(".urdf"), first);
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              std::vector<std::string>{"Conflicting plugins for file extension: .urdf"});
    // Even a plugin that loses its only extension is asked for its list just once.
    EXPECT_EQ(second->extensionQueries, 1);
}

TEST_F(PluginRegistrationTest, PluginLosingOneExtensionKeepsTheOthers)
{
    auto first = std::make_shared<CountingPlugin>(std::vector<std::string>{".urdf"});
    auto second = std::make_shared<CountingPlugin>(std::vector<std::string>{".urdf", ".sdf"});
    registerPlugin(first, context);
    registerPlugin(second, context);
    EXPECT_EQ(pluginFor(".urdf"), first);
    EXPECT_EQ(pluginFor(".sdf"), second);
    // Entries count extensions, not plugins: .urdf belongs to first and .sdf to second, which
    // makes two.
    EXPECT_EQ(context.getInternal().getPlugins().size(), 2u);
}

TEST_F(PluginRegistrationTest, ExtensionsCompareByteForByte)
{
    auto lower = std::make_shared<CountingPlugin>(std::vector<std::string>{".urdf"});
    auto upper = std::make_shared<CountingPlugin>(std::vector<std::string>{".URDF"});
    log::LogCapture capture;
    registerPlugin(lower, context);
    registerPlugin(upper, context);
    EXPECT_EQ(pluginFor(".urdf"), lower);
    EXPECT_EQ(pluginFor(".URDF"), upper);
    // The leading dot is part of the key, so the name without it finds nothing.
    EXPECT_EQ(pluginFor("urdf"), nullptr);
    EXPECT_TRUE(capture.texts(spdlog::level::warn).empty());
}

TEST_F(PluginRegistrationTest, PluginWithoutExtensionsIsNotEntered)
{
    auto plugin = std::make_shared<CountingPlugin>(std::vector<std::string>{});
    registerPlugin(plugin, context);
    EXPECT_TRUE(context.getInternal().getPlugins().empty());
}

TEST_F(PluginRegistrationTest, ContextKeepsItsPluginsAlive)
{
    auto plugin = std::make_shared<CountingPlugin>(std::vector<std::string>{".a", ".b"});
    std::weak_ptr<Plugin> watch = plugin;
    // Moving gives up the test's only owning pointer, and the weak pointer doesn't own, so the
    // plugin survives only if the context holds it.
    registerPlugin(std::move(plugin), context);
    EXPECT_FALSE(watch.expired());
}

} // namespace
} // namespace velmora::Core::Api
