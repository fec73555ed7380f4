// The Simulation bundle: collision groups and the pairs of groups that do not collide.

#include "velmora/BundleRegistry.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Simulation/Simulation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Simulation {
namespace {

using Core::Any;
using Testing::object;
using Testing::plain;

using SimulationRegistry =
    Testing::BundleRegistry<&registerBundle, &Math::registerBundle, &Physics::registerBundle>;

// A fresh object of either class must list these entries. The fixture registers Math and Physics
// before this bundle, so the tests here can also make bodies, systems and contact geometries by
// key.
TEST_F(SimulationRegistry, ListingsFollowTheTables)
{
    // The third member of a row pairs a field holding a single object with the key of its class.
    // The group's three fields hold arrays, so that member is empty in its row.
    const std::vector<Testing::ListingCase> cases = {
        {"Simulation::CollisionGroup",
         {"bodies", "geometries", "systems"},
         {},
         {"velmora::Core::Object", "velmora::Simulation::CollisionGroup"}},
        {"Simulation::DisableCollisionPair",
         {"group1", "group2"},
         {{"group1", "Simulation::CollisionGroup"}, {"group2", "Simulation::CollisionGroup"}},
         {"velmora::Core::Object", "velmora::Simulation::DisableCollisionPair"}},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkListing);
    const auto group = Testing::make(m_registry, "Simulation::CollisionGroup");
    std::vector<std::pair<std::string, Any>> entries;
    group->extractEntriesTo(entries);
    for (const auto& [name, value] : entries) {
        SCOPED_TRACE(name);
        // Array fields start as empty arrays, not as Undefined. The assertion stops the test
        // before asArray() is called on a value of another kind.
        ASSERT_TRUE(value.isArray());
        EXPECT_TRUE(value.asArray().empty());
    }
}

TEST_F(SimulationRegistry, AssignmentsByNameStoreConvertOrRaise)
{
    const char* group = "Simulation::CollisionGroup";
    const char* pair = "Simulation::DisableCollisionPair";
    // The mark string describes the stored values in order: "=" is kept as given, "-" is left
    // empty. With "=-", a Body and then a ContactGeometry put into "bodies" give the body followed
    // by null. An object of the wrong class raises nothing, whereas a value that is no object
    // raises the quoted message. In the Real element case only the body ahead of 5.0 has a mark.
    // The last list, where present, is what the field held beforehand.
    const std::vector<Testing::AssignmentCase> cases = {
        {"a contact geometry is no body",
         group,
         "bodies",
         {object("Physics::Bodies::Body"), object("Physics::Charges::ContactGeometry")},
         Testing::Form::Array,
         "=-"},
        {"a second array replaces the first",
         group,
         "systems",
         {object("Physics::System"), object("Physics::System")},
         Testing::Form::Array,
         "==",
         nullptr,
         {object("Physics::System"), object("Physics::System"), object("Physics::System")}},
        {"geometries take contact geometries only",
         group,
         "geometries",
         {object("Physics::Charges::ContactGeometry"), object("Physics::Bodies::Body")},
         Testing::Form::Array,
         "=-"},
        {"an Int is no Array",
         group,
         "geometries",
         {plain(Any(std::int64_t(1)))},
         Testing::Form::NoArray,
         "",
         "Any does not represent an Array",
         {object("Physics::Charges::ContactGeometry")}},
        {"a Real element is no Object",
         group,
         "bodies",
         {object("Physics::Bodies::Body"), plain(Any(5.0)), object("Physics::Bodies::Body")},
         Testing::Form::Array,
         "=",
         "Any does not represent an Object"},
        {"a body is no group",
         pair,
         "group1",
         {object("Physics::Bodies::Body")},
         Testing::Form::Single,
         "-"},
        {"a group is a group", pair, "group2", {object(group)}, Testing::Form::Single, "="},
        {"a Real is no group",
         pair,
         "group1",
         {plain(Any(1.0))},
         Testing::Form::Single,
         "",
         "Any does not represent an Object",
         {object(group)}},
        {"other names become dynamic fields",
         group,
         "Systems",
         {plain(Any("x"))},
         Testing::Form::Single,
         "="},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkAssignment);
}

TEST_F(SimulationRegistry, ListsHoldTheirMembersUntilReplacedAndAccessorsCopyThem)
{
    auto first = Testing::make(m_registry, "Physics::System");
    // A weak pointer watches the system without owning it, so its expiry shows when the last owner
    // is gone.
    const std::weak_ptr<Core::Object> released = first;
    CollisionGroup group;
    group.setDynamic("systems", Any(std::vector<Any>{Any(first)}));
    // With the test's own reference dropped, only the group's list can keep the system alive.
    first.reset();
    EXPECT_FALSE(released.expired());
    const auto body = Testing::make(m_registry, "Physics::Bodies::Body");
    const auto geometry = Testing::make(m_registry, "Physics::Charges::ContactGeometry");
    // The same body is given twice and a geometry stands last. The duplicate stays and the misfit
    // becomes null in its own position, so the size is 3 and later indexes do not shift.
    group.setDynamic("bodies", Any(std::vector<Any>{Any(body), Any(body), Any(geometry)}));
    group.setDynamic("geometries", Any(std::vector<Any>{Any(geometry)}));
    EXPECT_EQ(group.systems().size(), 1u);
    const auto bodies = group.bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], body);
    EXPECT_EQ(bodies[1], body);
    EXPECT_EQ(bodies[2], nullptr);
    ASSERT_EQ(group.geometries().size(), 1u);
    EXPECT_EQ(group.geometries()[0], geometry);

    const auto second = Testing::make(m_registry, "Physics::System");
    group.setDynamic("systems", Any(std::vector<Any>{Any(second)}));
    ASSERT_EQ(group.systems().size(), 1u);
    EXPECT_EQ(group.systems()[0], second);
    // Replacing the list released the old system. This holds only while no local variable keeps an
    // earlier result of systems().
    EXPECT_TRUE(released.expired());
}

TEST_F(SimulationRegistry, APairKeepsBothReferencesToOneGroup)
{
    const auto group = std::make_shared<CollisionGroup>();
    DisableCollisionPair pair;
    pair.setDynamic("group1", Any(group));
    pair.setDynamic("group2", Any(group));
    EXPECT_EQ(pair.group1(), group);
    EXPECT_EQ(pair.group2(), group);
    // The one group must be listed twice, once per field, without merging duplicates.
    EXPECT_EQ(Testing::objectFields(pair),
              (std::vector<std::shared_ptr<Core::Object>>{group, group}));
}

// This is a plain TEST because the check compares absolute counts, here two factories and three
// zeros, and so needs a registry without Math and Physics.
TEST(SimulationRegistration, RegistersTheTwoFactoriesAndNothingElse)
{
    Core::Registry registry;
    Testing::checkRegistersOnly(registry, &registerBundle,
                                {"Simulation::CollisionGroup", "Simulation::DisableCollisionPair"});
    // Method tables are static members of the classes, so the registry's counts say nothing about
    // them.
    EXPECT_TRUE(CollisionGroup::s_methods.table.empty());
    EXPECT_TRUE(DisableCollisionPair::s_methods.table.empty());
}

} // namespace
} // namespace velmora::Simulation
