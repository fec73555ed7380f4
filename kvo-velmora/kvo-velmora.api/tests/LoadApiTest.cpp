#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/OptParams.h"

#include "ApiFixture.h"

#include "velmora/LogCapture.h"
#include "velmora/Physics3D/System.h"
#include "velmora/StringParameterError.h"
#include "velmora/Uuid.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::ApiTest;
using test::boldRed;

// The text a call raises as a runtime error; empty when it raises nothing.
template <typename Call>
std::string raisedBy(Call&& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

const std::string sceneText = "Scene is Physics3D.System:\n    inner is Physics3D.System\n";

TEST(OptParamsTest, SettersReturnChangedCopies)
{
    const std::string uuid = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
    const OptParams none;
    const OptParams named = none.with_model_name("Arm");
    const OptParams both = named.with_uuidv5(uuid);
    EXPECT_FALSE(none.model_name());
    EXPECT_FALSE(none.uuidv5_namespace_id());
    EXPECT_EQ(named.model_name(), "Arm");
    EXPECT_FALSE(named.uuidv5_namespace_id());
    EXPECT_EQ(both.model_name(), "Arm");
    EXPECT_EQ(both.uuidv5_namespace_id(), uuid);
}

TEST(OptParamsTest, ANamespaceThatIsNoUuidIsLoggedAndIgnored)
{
    const char* refused[]{"", "6ba7b810-9dad-11d1-80b4-00c04fd430c",
                          "6ba7b810x9dad-11d1-80b4-00c04fd430c8",
                          "6ba7b810-9dad-11d1-80b4-00c04fd430cg"};
    for (const std::string text : refused) {
        SCOPED_TRACE(text);
        velmora::log::LogCapture capture;
        const OptParams kept = OptParams().with_model_name("Arm").with_uuidv5(text);
        EXPECT_FALSE(kept.uuidv5_namespace_id());
        EXPECT_EQ(kept.model_name(), "Arm");
        EXPECT_EQ(capture.texts(spdlog::level::err),
                  std::vector<std::string>{"uuidv5_namespace_id " + text +
                                           " is not a valid UUID, parameter ignored"});
    }
}

class BundlePathsTest : public ApiTest {};

TEST_F(BundlePathsTest, PiecesBecomeCanonicalPathsInOrder)
{
    const auto first = files.mkdir("one");
    const auto second = files.mkdir("two/deeper");
    std::filesystem::create_directory_symlink(second, files.path("link"));
    const std::string root = std::filesystem::canonical(files.root()).string();
    EXPECT_EQ(
        split_bundle_paths(files.path("one/../two/./deeper").string() + ";" +
                           files.path("link").string() + ";" + first.string()),
        (std::vector<std::string>{root + "/two/deeper", root + "/two/deeper", root + "/one"}));
}

TEST_F(BundlePathsTest, TheFirstMissingPieceRaises)
{
    const std::string there = files.mkdir("there").string();
    const std::string missing = files.path("missing").string();
    const std::string alsoMissing = files.path("also-missing").string();
    struct Case {
        std::string paths;
        std::string raised;
    };
    const Case cases[]{
        {there + ";" + missing, "No such file or directory \"" + missing + "\" "},
        {alsoMissing + ";" + there + ";" + missing,
         "No such file or directory \"" + alsoMissing + "\" "},
        {"", "No such file or directory \"\" "},
        {there + ";", "No such file or directory \"\" "},
        {there + ";;" + missing, "No such file or directory \"\" "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.paths);
        EXPECT_EQ(raisedBy([&] { split_bundle_paths(row.paths); }), row.raised);
    }
}

} // namespace
} // namespace kvovelmora
