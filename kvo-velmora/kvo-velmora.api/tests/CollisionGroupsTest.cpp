/*
 * Checks how collision groups, disabled group pairs and kinematic locks come out of the mapper.
 * Each test loads a small model from text, maps it, and reads the result back from the engine
 * objects: group names from geometries and tracks, disabled pairs from the simulation's space,
 * edges from merged bodies. The helpers of the fixture turn these into plain strings, so that a
 * failed comparison shows names.
 */
#include "MapperFixture.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {
namespace {

using Names = std::vector<std::string>;
using NamePairs = std::vector<std::pair<std::string, std::string>>;

// The helpers read only engine objects, never the model, so they show what the mapping really
// produced.
class CollisionGroupsTest : public test::MapperFixture {
protected:
    // The group names of the geometry `geometry` of the body `body` (searched in every
    // sub-assembly), or of the free geometry of that name in `body`'s place when it names an
    // assembly.
    static Names groupsOf(const kvoSDK::Assembly& assembly, const std::string& body,
                          const std::string& geometry)
    {
        const kvoCollide::Geometry* found = nullptr;
        // Bodies are tried first, so an assembly is searched only when no body has the name.
        if (const auto* engineBody = assembly.getRigidBody(kvo::Name(body), true)) {
            found = engineBody->getGeometry(kvo::Name(geometry));
        } else if (const auto* holder = assembly.getAssembly(kvo::Name(body), true)) {
            for (const auto& free : holder->getGeometries()) {
                if (free->getName().str() == geometry) {
                    found = free.get();
                }
            }
        }
        // A text in place of an empty list, so that a mistyped name cannot pass for a geometry
        // without groups.
        if (found == nullptr) {
            return {"no geometry"};
        }
        Names names;
        for (const auto& name : found->getGroups().getNames()) {
            names.push_back(name.str());
        }
        return names;
    }

    // The group pairs the simulation's space disables, in the order disabled.
    NamePairs disabledPairs() const
    {
        // Asks the space for its present state, so pairs disabled by an earlier mapping into the
        // same simulation would show up as well.
        const kvoCollide::DisabledCollisionsState state =
            simulation->getSpace()->findDisabledCollisionsState();
        NamePairs pairs;
        for (const auto& [group1, group2] : state.getDisabledNames()) {
            pairs.emplace_back(group1.str(), group2.str());
        }
        return pairs;
    }

    // "body-body" for each edge of each merged body of the assembly, one text per merged body.
    static Names mergedBodies(const kvoSDK::Assembly& assembly)
    {
        Names texts;
        for (const auto& merged : assembly.getMergedBodies()) {
            std::string text;
            for (const auto& edge : merged->getEdgeInteractions()) {
                text += (text.empty() ? "" : " ") + edge->getRigidBody1()->getName().str() + "-" +
                        edge->getRigidBody2()->getName().str();
            }
            // A merged body without edges still gives a text, which sets it apart from having no
            // merged body at all.
            texts.push_back(text.empty() ? "no edge" : text);
        }
        return texts;
    }
};

// One model covers the three ways to list members, by body, system and geometry, and the overlaps
// between them: cart and post are in two groups each, and both Cab and Scene have a group called
// solid.
TEST_F(CollisionGroupsTest, GroupsNameTheGeometriesOfWhatTheyList)
{
    const auto root = scenes.load(R"(Wheel is Physics3D.System:
    rim is Physics3D.Bodies.RigidBody:
        tyre is Physics3D.Charges.Cylinder

Axle is Physics3D.System:
    left is Wheel
    bumper is Physics3D.Charges.Box

Cab is Physics3D.System:
    seat is Physics3D.Bodies.RigidBody:
        cushion is Physics3D.Charges.Box
    solid is Simulation.CollisionGroup:
        bodies: [seat]

Scene is Physics3D.System:
    cart is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
        bell is Physics3D.Charges.Sphere
    post is Physics3D.Bodies.RigidBody:
        pole is Physics3D.Charges.Box
    axle is Axle
    cab is Cab
    by_body is Simulation.CollisionGroup:
        bodies: [cart]
    by_system is Simulation.CollisionGroup:
        systems: [axle]
    by_geometry is Simulation.CollisionGroup:
        geometries: [post.pole, axle.bumper]
    solid is Simulation.CollisionGroup:
        bodies: [cart, post]
)");
    // Starts after the load, so only the lines of the mapping are captured, and at trace level,
    // where the group messages are logged.
    velmora::log::LogCapture capture(spdlog::level::trace);
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), Names{});
    struct Case {
        const char* title;
        const char* body;
        const char* geometry;
        Names groups;
    };
    // The expected names stand in the order the groups are declared. The bumper is listed directly
    // and also lies in the listed axle, yet has no group, since it belongs to no body. The tyre
    // sits two systems below Scene and is still reached through axle.
    const Case cases[]{
        {"a listed body's box", "cart", "hull", {"by_body", "solid"}},
        {"and its sphere", "cart", "bell", {"by_body", "solid"}},
        {"a listed geometry", "post", "pole", {"by_geometry", "solid"}},
        {"a body of a sub-system of a listed system", "rim", "tyre", {"by_system"}},
        {"a free geometry, listed or in a listed system", "axle", "bumper", {}},
        {"a like-named group of another system is the same group", "seat", "cushion", {"solid"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(groupsOf(*assembly, row.body, row.geometry), row.groups);
    }
    const Names lines = capture.texts(spdlog::level::trace);
    for (const char* line :
         {"Adding hull to collision group by_body", "Adding bell to collision group by_body",
          "Adding tyre to collision group by_system",
          "Adding pole to collision group by_geometry"}) {
        // Exactly one line each: a geometry that was added twice to the same group would count 2.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    }
}

// A mapped track takes the group itself, for its nodes, beside the bodies of its system.
TEST_F(CollisionGroupsTest, ATrackSystemJoinsWithItsTrackAndItsBodies)
{
    // The belt has four links, so four nodes are expected, each with one box that must carry the
    // group. The hub is an ordinary body inside the track system and joins through the same
    // listing.
    const auto assembly = mapper.mapObject(scenes.load(R"(Scene is Physics3D.System:
    track is Vehicles.Tracks.System:
        belt becomes Vehicles.Tracks.FixedLinkCountBelt:
            link_count: 4
            link_description becomes Vehicles.Tracks.BoxLinkDescription:
                width: 0.5
                height: 0.1
        hub is Physics3D.Bodies.RigidBody:
            disc is Physics3D.Charges.Cylinder
    treads is Simulation.CollisionGroup:
        systems: [track]
)"));
    EXPECT_EQ(errors(), Names{});
    // An assertion that ends the test, because the next line dereferences the first entry of the
    // map.
    ASSERT_EQ(mapper.getTracksMap().size(), 1u);
    const auto& track = mapper.getTracksMap().begin()->second;
    EXPECT_EQ(track->getGroupNames(), std::vector<kvo::Name>{kvo::Name("treads")});
    ASSERT_EQ(track->getNodes().size(), 4u);
    for (const auto& node : track->getNodes()) {
        ASSERT_EQ(node->getRigidBody()->getGeometries().size(), 1u);
        EXPECT_EQ(node->getRigidBody()->getGeometries()[0]->getGroups().getNames(),
                  std::vector<kvo::Name>{kvo::Name("treads")});
    }
    EXPECT_EQ(groupsOf(*assembly, "hub", "disc"), Names{"treads"});
}

// Only the names count: the groups need not cover anything, and a sub-system's pairs come first.
TEST_F(CollisionGroupsTest, DisabledPairsAreSwitchedOffByNameSubSystemsFirst)
{
    // None of the groups has members. The pair of Cab comes first although Scene declares its own
    // pair after the cab, and cab.frame is known to the engine by its last name alone, frame.
    mapper.mapObject(scenes.load(R"(Cab is Physics3D.System:
    seats is Simulation.CollisionGroup
    frame is Simulation.CollisionGroup
    apart is Simulation.DisableCollisionPair:
        group1: seats
        group2: frame

Scene is Physics3D.System:
    wheels is Simulation.CollisionGroup
    cab is Cab
    off is Simulation.DisableCollisionPair:
        group1: wheels
        group2: cab.frame
)"));
    EXPECT_EQ(disabledPairs(), (NamePairs{{"seats", "frame"}, {"wheels", "frame"}}));
}

// A group a pair never set is the pair's own default group, named only "group1" or "group2"
// (and so is another pair's): switching that name off would part whatever groups of the model
// happen to carry it.
TEST_F(CollisionGroupsTest, APairWithAGroupLeftAtItsDefaultIsSkippedWithAWarning)
{
    // Scene deliberately has groups called group1 and group2, so a default group taken by name
    // would show up as a disabled pair. In half one side is unset, in unset both are, and borrowed
    // sets its group1 to the default group of half, which counts as unset too.
    const auto root = scenes.load(R"(Scene is Physics3D.System:
    group1 is Simulation.CollisionGroup
    group2 is Simulation.CollisionGroup
    half is Simulation.DisableCollisionPair:
        group2: group2
    unset is Simulation.DisableCollisionPair
    borrowed is Simulation.DisableCollisionPair:
        group1: half.group1
        group2: group2
)");
    velmora::log::LogCapture capture(spdlog::level::warn);
    mapper.mapObject(root);
    EXPECT_EQ(disabledPairs(), NamePairs{});
    // One warning per pair, in the order declared, each naming the pair by its full path.
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              (Names{"DisableCollisionPair Scene.half skipped: group1 and group2 must both be set "
                     "to collision groups of the model",
                     "DisableCollisionPair Scene.unset skipped: group1 and group2 must both be set "
                     "to collision groups of the model",
                     "DisableCollisionPair Scene.borrowed skipped: group1 and group2 must both be "
                     "set to collision groups of the model"}));
}

// A lock over a, b and c gives the edges a-b and a-c, both from the first body, and not a chain
// a-b, b-c. If any listed body has no engine body, the whole lock is dropped rather than joining
// the rest.
TEST_F(CollisionGroupsTest, AKinematicLockIsAStarFromItsFirstBodyOrNothing)
{
    // The body hollow has neither geometry nor mass, so it is not mapped. The text ends inside
    // Scene, which lets each row append its lock as one more member.
    const std::string bodies = R"(Scene is Physics3D.System:
    a is Physics3D.Bodies.RigidBody:
        box is Physics3D.Charges.Box
    b is Physics3D.Bodies.RigidBody:
        box is Physics3D.Charges.Box
    c is Physics3D.Bodies.RigidBody:
        box is Physics3D.Charges.Box
    hollow is Physics3D.Bodies.RigidBody
)";
    struct Case {
        const char* title;
        std::string bodies;
        Names merged;
    };
    const Case cases[]{
        {"three mapped bodies", "[a, b, c]", {"a-b a-c"}},
        {"one body", "[b]", {"no edge"}},
        {"an unmapped third body", "[a, b, hollow]", {}},
        {"an unmapped first body", "[hollow, a]", {}},
        {"no bodies", "[]", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // A new mapper for each row, so that neither the bodies nor the errors of one row reach
        // the next.
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        const auto assembly = own.mapObject(scenes.load(
            bodies + "    lock is Physics.KinematicLock:\n        bodies: " + row.bodies + "\n"));
        EXPECT_EQ(mergedBodies(*assembly), row.merged);
        // The body without geometries and mass is the only error.
        EXPECT_EQ(errorsOf(own).size(), 1u);
    }
}

} // namespace
} // namespace kvovelmora
