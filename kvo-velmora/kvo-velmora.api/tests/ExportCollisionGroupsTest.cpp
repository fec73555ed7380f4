// What the exporter writes of the collision groups that disabled pairs name.

#include "ExportSupport.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::box;
using test::geometry;
using test::memberTexts;
using test::model;
using test::rigidBody;

// A body b with a geometry in groups 1, 3 and wheels.left, and a free geometry f in groups 3
// and 7.
class ExportCollisionGroups : public ::testing::Test {
protected:
    // The free geometry is added before the body, yet group 3 is expected to list the body's
    // geometry first, so the order in a group's list is not the order of adding.
    ExportCollisionGroups()
    {
        auto body = rigidBody("b");
        auto inBody = geometry("g", box(1, 1, 1));
        inBody->addGroup(1);
        inBody->addGroup(3);
        inBody->addGroup(kvo::Name("wheels.left"));
        body->add(inBody.get());
        auto free = geometry("f", box(1, 1, 1));
        free->addGroup(3);
        free->addGroup(7);
        assembly->add(free.get());
        assembly->add(body.get());
    }

    // The members of the root system after its seven transform members, its shape and its body.
    std::vector<std::string> groupMembers()
    {
        // The mapper needs the simulation here, because the disabled pairs are kept in its
        // collision space and not in the assembly.
        KvoToVelmoraMapper exporter(simulation.get(), KvoToVelmoraTrimeshMode::INLINE);
        auto texts = memberTexts(model(exporter.assemblyToDocument(assembly), "Root"));
        // Needs at least nine members to be there. A change to what the fixture adds to the
        // assembly, or to the transform members, changes this count.
        texts.erase(texts.begin(), texts.begin() + 9);
        return texts;
    }

    // Members are constructed in the order of declaration and destroyed in reverse, so init must
    // stay first to be there before the simulation and the assembly and to outlast them.
    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("Root"));
};

// Pairs keep the order in which they were disabled and the order of their two groups, with number
// pairs ahead of name pairs. The groups follow, numbers ascending and then names. Group 3 occurs
// in three pairs and is written once; groups 5, 9 and ground hold no geometry and still appear,
// with an empty list, because a pair refers to them.
TEST_F(ExportCollisionGroups, EachPairIsWrittenAndEachGroupItNamesOnceInAscendingOrder)
{
    auto* space = simulation->getSpace();
    space->setEnablePair(9, 3, false);
    space->setEnablePair(3, 7, false);
    // A group paired with itself: its name stands on both sides of the pair, but the group is
    // written only once.
    space->setEnablePair(5, 5, false);
    space->setEnablePair(1, 3, false);
    // The dot in wheels.left cannot stay within a member name, so it is written as an underscore
    // in both the pair and the group.
    space->setEnablePair(kvo::Name("wheels.left"), kvo::Name("ground"), false);
    EXPECT_EQ(groupMembers(),
              (std::vector<std::string>{
                  "disable_collisions_id_pair_9_3 is Simulation.DisableCollisionPair:\n"
                  "    group1: collision_group_id_9\n    group2: collision_group_id_3",
                  "disable_collisions_id_pair_3_7 is Simulation.DisableCollisionPair:\n"
                  "    group1: collision_group_id_3\n    group2: collision_group_id_7",
                  "disable_collisions_id_pair_5_5 is Simulation.DisableCollisionPair:\n"
                  "    group1: collision_group_id_5\n    group2: collision_group_id_5",
                  "disable_collisions_id_pair_1_3 is Simulation.DisableCollisionPair:\n"
                  "    group1: collision_group_id_1\n    group2: collision_group_id_3",
                  "disable_collisions_name_pair_wheels_left_ground is "
                  "Simulation.DisableCollisionPair:\n"
                  "    group1: collision_group_name_wheels_left\n"
                  "    group2: collision_group_name_ground",
                  "collision_group_id_1 is Simulation.CollisionGroup:\n    geometries: [b.b_g_0]",
                  "collision_group_id_3 is Simulation.CollisionGroup:\n"
                  "    geometries: [b.b_g_0, Root_f_0]",
                  "collision_group_id_5 is Simulation.CollisionGroup:\n    geometries: []",
                  "collision_group_id_7 is Simulation.CollisionGroup:\n    geometries: [Root_f_0]",
                  "collision_group_id_9 is Simulation.CollisionGroup:\n    geometries: []",
                  "collision_group_name_ground is Simulation.CollisionGroup:\n    geometries: []",
                  "collision_group_name_wheels_left is Simulation.CollisionGroup:\n"
                  "    geometries: [b.b_g_0]",
              }));
}

// The geometries are in groups 1, 3, 7 and wheels.left, but no pair is disabled, so nothing
// follows the nine leading members.
TEST_F(ExportCollisionGroups, GroupsThatNoPairNamesAreNotWritten)
{
    EXPECT_TRUE(groupMembers().empty());
}

} // namespace
} // namespace kvovelmora
