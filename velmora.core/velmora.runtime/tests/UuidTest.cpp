/*
 * Checks name-based uuids, the validity test for uuid text, parsing into bytes, and generateUuid,
 * whose result depends on the mode held by the RuntimeContext. The expected name-based uuids are
 * in upper case, the random ones in lower case. Each generateUuid test gets a new context from the
 * fixture, so a mode set in one test does not reach another.
 */
#include "velmora/Uuid.h"
#include "velmora/ErrorReporter.h"
#include "velmora/RuntimeContext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace velmora::Core {
namespace {

constexpr const char* DnsNamespace = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
constexpr const char* NilUuid = "00000000-0000-0000-0000-000000000000";

TEST(UuidTest, NameBasedVectors)
{
    struct Case {
        const char* namespaceId;
        const char* name;
        const char* uuid;
    };
    // The second case gives the first namespace in upper case and expects the same uuid, so the
    // letter case of a namespace must not matter.
    const std::vector<Case> cases = {
        {DnsNamespace, "www.example.com", "2ED6657D-E927-568B-95E1-2665A8AEA6A2"},
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "www.example.com",
         "2ED6657D-E927-568B-95E1-2665A8AEA6A2"},
        {NilUuid, "obj", "0E2EC1FD-2823-5878-AD1E-E299DBCA04F4"},
        // A namespace that is not a uuid counts as the nil namespace.
        {"abc", "obj", "0E2EC1FD-2823-5878-AD1E-E299DBCA04F4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.namespaceId) + " " + c.name);
        EXPECT_EQ(uuidV5(c.namespaceId, c.name), c.uuid);
    }
}

TEST(UuidTest, ValidUuidTexts)
{
    struct Case {
        std::string text;
        bool valid;
    };
    // The invalid texts have a hyphen one place late, 35 or 37 characters, a letter that is no hex
    // digit, a plus for a hyphen, or no characters.
    const std::vector<Case> cases = {
        {DnsNamespace, true},
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8", true},
        {NilUuid, true},
        {"6ba7b8109-dad-11d1-80b4-00c04fd430c8", false},
        {"6ba7b810-9dad-11d1-80b4-00c04fd430c", false},
        {"6ba7b810-9dad-11d1-80b4-00c04fd430c8a", false},
        {"6ba7b810-9dad-11d1-80b4-00c04fd430g8", false},
        {"6ba7b810-9dad-11d1-80b4+00c04fd430c8", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidUuid(c.text), c.valid);
    }
}

TEST(UuidTest, ParseReadsTheBytesInOrder)
{
    // The bytes follow the text from left to right: 6ba7b810 gives 6b, a7, b8, 10, with no
    // swapping inside a group.
    const UuidBytes bytes = parseUuid(DnsNamespace);
    const UuidBytes expected = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    EXPECT_EQ(bytes, expected);
    // Text that is no uuid gives all zero bytes.
    EXPECT_EQ(parseUuid("not a uuid"), UuidBytes{});
}

class GenerateUuidTest : public ::testing::Test {
protected:
    RuntimeContext context{std::make_shared<ErrorReporter>()};
};

TEST_F(GenerateUuidTest, RandomUuidsAreLowerCaseVersion4)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string uuid = generateUuid(context, "same");
        // Stops the test on a wrong length, since the checks below index into the text.
        ASSERT_EQ(uuid.size(), 36u);
        EXPECT_TRUE(isValidUuid(uuid)) << uuid;
        // Position 14 starts the third group and holds the version; position 19 starts the fourth,
        // where the variant bits 10 allow only 8, 9, a or b.
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos) << uuid;
        for (char c : uuid) {
            EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << uuid;
        }
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(GenerateUuidTest, EveryContextDrawsItsOwnRandomUuids)
{
    // Two contexts drawing the same sequence would give only 50 different uuids instead of 100.
    RuntimeContext other{std::make_shared<ErrorReporter>()};
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        seen.insert(generateUuid(context, "same"));
        seen.insert(generateUuid(other, "same"));
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST_F(GenerateUuidTest, NameBasedUuidsDependOnTheNameOnly)
{
    // Setting the namespace also switches the mode, with no call to setUuidMode.
    context.setUuidv5Namespace(DnsNamespace);
    EXPECT_EQ(context.getUuidMode(), RuntimeContext::NameBasedUuids);
    const std::string uuid = generateUuid(context, "www.example.com");
    EXPECT_EQ(uuid, "2ED6657D-E927-568B-95E1-2665A8AEA6A2");
    EXPECT_EQ(uuid[14], '5');
    EXPECT_EQ(generateUuid(context, "www.example.com"), uuid);
    EXPECT_NE(generateUuid(context, "other"), uuid);
}

TEST_F(GenerateUuidTest, UnknownModeGivesTheNilUuid)
{
    // The setter takes an unknown mode without complaint; it shows only in the nil uuid that
    // generateUuid returns.
    context.setUuidMode(2);
    EXPECT_EQ(generateUuid(context, "x"), NilUuid);
    context.setUuidMode(-1);
    EXPECT_EQ(generateUuid(context, "x"), NilUuid);
}

TEST_F(GenerateUuidTest, NewContextIsRandomWithEmptyNamespace)
{
    EXPECT_EQ(context.getUuidMode(), RuntimeContext::RandomUuids);
    EXPECT_EQ(context.getUuidNamespace(), "");
    EXPECT_NE(context.getErrorReporter(), nullptr);
}

} // namespace
} // namespace velmora::Core
