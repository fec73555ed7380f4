// Names of exported models: the unique-name table, names from engine names and uuids.

#include "kvovelmora/Export/EnsureUniqueId.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/UuidGenerator.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kvovelmora {
namespace {

// Feeds names and uuids to EnsureUniqueId and to two static functions of KvoToVelmoraMapper and
// compares the names they return. The table tests share one used set per run of calls, so the
// result of a row depends on the rows before it and the order of the rows matters. The static
// functions get neither a table nor a used set, so their rows are independent of each other.
struct UniqueIdCase {
    std::string name;
    int uuid;             // index into the uuids of the test
    std::string expected; // "<uuid>" stands for the uuid's text; empty: raises "used twice"
};

TEST(ExportNames, EachUuidGetsOneNameAndTakenNamesTheUuidAppended)
{
    kvo::UuidGenerator::seed(42);
    std::vector<kvo::Uuid> uuids;
    for (int i = 0; i < 8; ++i) {
        uuids.push_back(kvo::UuidGenerator::generate());
    }
    // Order matters: "box" is free for uuid 0 and taken for uuids 1 and 2. The second "box" for
    // uuid 0 must raise, while the empty name may be asked twice for uuid 3. "my.part" becomes
    // "my_part" before the check, so uuid 5 finds that name taken.
    const std::vector<UniqueIdCase> cases{
        {"box", 0, "box"},           {"box", 1, "box_<uuid>"},
        {"box", 2, "box_<uuid>"},    {"", 3, "<uuid>"},
        {"", 3, "<uuid>"},           {"box", 0, ""},
        {"my.part", 4, "my_part"},   {"my_part", 5, "my_part_<uuid>"},
        {"a`b\nc\rd", 6, "a_b_c_d"}, {"Root", 7, "Root_<uuid>"},
    };
    EnsureUniqueId table;
    // Root is reserved before any call, which is why uuid 7 gets the suffix although no earlier
    // row used that name.
    NameSet used{"Root"};
    velmora::log::LogCapture capture(spdlog::level::trace);
    for (const auto& c : cases) {
        const auto& uuid = uuids[static_cast<std::size_t>(c.uuid)];
        SCOPED_TRACE(c.name + " " + uuid.str());
        if (c.expected.empty()) {
            try {
                table.ensureUniqueId(c.name, uuid, used);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "UUID " + uuid.str() + " used twice");
            }
            continue;
        }
        auto expected = c.expected;
        // The placeholder may follow a prefix, as in "box_<uuid>", so only its 6 characters are
        // replaced.
        if (const auto at = expected.find("<uuid>"); at != std::string::npos) {
            expected.replace(at, 6, uuid.str());
        }
        EXPECT_EQ(table.ensureUniqueId(c.name, uuid, used), expected);
        EXPECT_TRUE(used.contains(expected)) << "every name chosen is reserved";
        EXPECT_EQ(table.lookupId(uuid), expected);
    }
    EXPECT_TRUE(capture.contains("Adding name box to UUID " + uuids[0].str()));
    EXPECT_TRUE(capture.contains("Lookup up UUID " + uuids[0].str()));

    const auto unknown = kvo::UuidGenerator::generate();
    EXPECT_THROW(
        {
            try {
                table.lookupId(unknown);
            } catch (const std::runtime_error& error) {
                // The message is checked here and the error thrown again, so that the surrounding
                // EXPECT_THROW still sees it.
                EXPECT_EQ(std::string(error.what()),
                          "UUID " + unknown.str() + " not found in names map");
                throw;
            }
        },
        std::runtime_error);
    // Clearing forgets the uuids, so uuid 0 can be named once more without raising "used twice".
    table.clear();
    EXPECT_THROW(table.lookupId(uuids[0]), std::runtime_error);
    EXPECT_EQ(table.ensureUniqueId("again", uuids[0], used), "again");
    // An empty name yields the uuid's text even for a uuid that already has a name, and leaves the
    // stored name "again" in place.
    EXPECT_EQ(table.ensureUniqueId("", uuids[0], used), uuids[0].str());
    EXPECT_EQ(table.lookupId(uuids[0]), "again");
}

TEST(ExportNames, AStandardSetOfNamesGetsTheSameNamesAsTheExportsOwn)
{
    std::vector<kvo::Uuid> uuids;
    for (int i = 0; i < 4; ++i) {
        uuids.push_back(kvo::UuidGenerator::generate());
    }
    // Covers a replaced dot, a repeated name, an empty name and a name that equals an earlier one
    // only after replacement.
    const std::vector<std::pair<std::string, int>> calls{
        {"arm.base", 0}, {"arm.base", 1}, {"", 2}, {"arm_base", 3}};
    EnsureUniqueId flatTable;
    EnsureUniqueId standardTable;
    NameSet flat{"taken"};
    std::unordered_set<std::string> standard{"taken"};
    for (const auto& [name, index] : calls) {
        const auto& uuid = uuids[static_cast<std::size_t>(index)];
        EXPECT_EQ(standardTable.ensureUniqueId(name, uuid, standard),
                  flatTable.ensureUniqueId(name, uuid, flat));
    }
    // The names reserved must agree too, not just those returned; copying into a standard set
    // makes the two types comparable, whatever their order.
    EXPECT_EQ(standard, std::unordered_set<std::string>(flat.begin(), flat.end()));
    EXPECT_THROW(standardTable.ensureUniqueId("again", uuids[0], standard), std::runtime_error);
}

struct NameCase {
    std::string name;
    std::size_t index;
    std::string nameOrUuid;          // "<uuid>" stands for the uuid's text
    std::string nameWithIndexOrUuid; // likewise
};

// The index is appended to the cleaned name, so "tick`" with 1 gives "tick_" and then "tick__1".
// With an empty name the uuid stands alone and the index 7 is dropped.
TEST(ExportNames, NamesFromEngineNamesOrUuids)
{
    const auto uuid = kvo::UuidGenerator::generate();
    const std::vector<NameCase> cases{
        {"a.b", 3, "a_b", "a_b_3"},       {"plain", 0, "plain", "plain_0"},
        {"", 7, "<uuid>", "<uuid>"},      {"with space", 12, "with space", "with space_12"},
        {"tick`", 1, "tick_", "tick__1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expand = [&](std::string text) { return text == "<uuid>" ? uuid.str() : text; };
        EXPECT_EQ(KvoToVelmoraMapper::nameOrUuid(kvo::Name(c.name), uuid), expand(c.nameOrUuid));
        EXPECT_EQ(KvoToVelmoraMapper::nameWithIndexOrUuid(kvo::Name(c.name), c.index, uuid),
                  expand(c.nameWithIndexOrUuid));
    }
}

} // namespace
} // namespace kvovelmora
