/*
 * Checks that a plug-in built on a KvoCache hands back that same cache, asks for paths rather than
 * file contents, holds no simulation at first, and reports a precision of 10 until setPrecision
 * changes it.
 */
#include "kvovelmora/KvoPlugin.h"

#include "velmora/ErrorReporter.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

TEST(KvoPlugin, ServesEngineFilesByPathWithTenDigitsUntilToldOtherwise)
{
    const auto cache = std::make_shared<KvoCache>();
    KvoPlugin plugin(cache);
    EXPECT_EQ(plugin.getExtensions(), (std::vector<std::string>{".kvo", ".akvo"}));
    EXPECT_FALSE(plugin.wantsFileContents());
    EXPECT_EQ(plugin.getCache(), cache);
    EXPECT_EQ(plugin.getSimulation(), nullptr);
    EXPECT_EQ(plugin.getPrecision(), 10);
    plugin.setPrecision(4);
    EXPECT_EQ(plugin.getPrecision(), 4);
}

} // namespace
} // namespace kvovelmora
