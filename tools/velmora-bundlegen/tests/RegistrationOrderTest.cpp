// The generated registration stores the factories in ascending byte order of their keys, however
// the model files were found on disk.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the generated source back as plain text, so the order checked is the order in which the
// calls stand in the file.
TEST(RegistrationOrder, FactoriesFollowTheByteOrderOfTheirKeys)
{
    std::ifstream source(std::string(VELMORA_FIXTURE_OUTPUT_DIR) + "/src/FixtureRegistration.cpp");
    ASSERT_TRUE(source.good());
    std::stringstream text;
    text << source.rdbuf();
    const std::string registration = text.str();
    // The raw string needs its own delimiter because the pattern holds a parenthesis followed by a
    // quote, which would end a plain one. The capture group is the key alone.
    const std::regex factory(R"re(registerTypeFactory\(context, "([^"]+)")re");
    std::vector<std::string> keys;
    for (auto match = std::sregex_iterator(registration.begin(), registration.end(), factory);
         match != std::sregex_iterator(); ++match) {
        keys.push_back((*match)[1]);
    }
    // Byte order puts capitals before small letters, so Servo comes before spare_motor ('S' is
    // 0x53, 's' is 0x73). A sort that ignored case or followed a locale could place them
    // differently.
    const std::vector<std::string> expected = {
        "Fixture::Body",
        "Fixture::Codes",
        "Fixture::Kinematics",
        "Fixture::Mount",
        "Fixture::Parts::Motors::Motor",
        "Fixture::Parts::Motors::Servo",
        "Fixture::Parts::Motors::spare_motor",
        "Fixture::Probe",
        "Fixture::Rack",
        "Fixture::RigidBody",
        "Fixture::RigidKinematics",
        "Fixture::Vec",
        "Fixture::WideRack",
    };
    EXPECT_EQ(keys, expected);
}

} // namespace
