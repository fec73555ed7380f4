#pragma once

// The heap a load takes: the model "Top" of a file loaded into a fresh context with the built-in
// bundles, measured with HeapPeak.

#include "HeapPeak.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::Testing {

// The most the heap held beyond what it held before, while the model "Top" of `file` loaded with
// the bundle paths; the test fails when the load reports an error.
inline std::size_t topLoadPeak(const std::filesystem::path& file,
                               std::vector<std::string> bundlePaths)
{
    Core::Api::VelmoraContext context(std::move(bundlePaths));
    registerBuiltinBundles(context);
    const std::size_t before = heapInUse();
    resetHeapPeak();
    const auto root = Core::Api::loadModelFromFile(file.string(), "Top", context);
    EXPECT_TRUE(root && context.getErrors().empty());
    return heapPeak() - before;
}

} // namespace velmora::Testing
