// A generated class opens its members only to the operator implementations that take or answer
// it and, when its directives say so, to the bundle's hand-written Natives helpers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Keeps whole lines, indentation included, in file order, so the expected strings must match
// exactly. A header that cannot be opened fails the test through EXPECT_TRUE and yields an empty
// list; without that check a missing file would pass for the cases that expect no friends.
std::vector<std::string> friendLines(const std::string& header)
{
    std::ifstream in(std::string(VELMORA_FIXTURE_OUTPUT_DIR) + "/" + header);
    EXPECT_TRUE(in.good()) << header;
    std::vector<std::string> friends;
    for (std::string line; std::getline(in, line);) {
        if (line.find("friend ") != std::string::npos) {
            friends.push_back(line);
        }
    }
    return friends;
}

struct AccessCase {
    const char* header;
    std::vector<std::string> friends;
};

TEST(Access, ClassesBefriendOnlyTheirOperatorsAndTheNativesTheyAreWrittenBy)
{
    // Vec lists the helpers first, then each operator that takes or returns it; an empty list
    // demands that the header holds no friend line at all.
    const std::vector<AccessCase> cases = {
        {"velmora/Fixture/Vec.h",
         {"    friend struct velmora::Fixture::Natives;",
          "    friend std::shared_ptr<velmora::Fixture::Vec> "
          "velmora::Fixture::operator+(std::shared_ptr<velmora::Fixture::Vec>, "
          "std::shared_ptr<velmora::Fixture::Vec>);",
          "    friend std::shared_ptr<velmora::Fixture::Vec> "
          "velmora::Fixture::operator-(std::shared_ptr<velmora::Fixture::Vec>);",
          "    friend std::shared_ptr<velmora::Fixture::Vec> velmora::Fixture::operator*(double, "
          "std::shared_ptr<velmora::Fixture::Vec>);"}},
        {"velmora/Fixture/Body.h", {}},
        {"velmora/Fixture/Parts/Motors/Motor.h", {}},
    };
    for (const auto& [header, friends] : cases) {
        SCOPED_TRACE(header);
        EXPECT_EQ(friendLines(header), friends);
    }
}

} // namespace
