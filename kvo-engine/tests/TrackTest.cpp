// Tracks: the node bound, node creation through the callback, wheels, groups given to the
// whole track, and its settings.

#include "kvoVehicle/Track.h"
#include "kvoCollide/Box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace kvoVehicle {
namespace {

// Takes tracks from construction through node creation to their wheels, groups and settings.
// Constructing a track stores its values and makes no nodes; createNodes makes them once, handing
// each to an optional callback where a caller can add geometry. The node length therefore has to
// be set before that call, while groups may be added on either side of it. Invalid constructor
// values throw, and refused later calls return false.
TEST(TrackTest, TracksOutsideTheBoundsAreRefusedBeforeAllocating)
{
    const std::int64_t max = kvo::defaults::maxTrackNodes;
    EXPECT_EQ(max, 100'000);
    // Each row spoils one value: the node count in the first four, then width, height and tension.
    // A tension of zero appears in valid tracks too, so the last row is refused for its NaN.
    const struct {
        std::int64_t nodes;
        double width;
        double height;
        double tension;
    } refused[] = {
        {0, 0.1, 0.1, 0.0},         {-1, 0.1, 0.1, 0.0},      {max + 1, 0.1, 0.1, 0.0},
        {INT64_MAX, 0.1, 0.1, 0.0}, {10, 0.0, 0.1, 0.0},      {10, 0.1, -0.1, 0.0},
        {10, NAN, 0.1, 0.0},        {10, 0.1, HUGE_VAL, 0.0}, {10, 0.1, 0.1, NAN},
    };
    for (const auto& r : refused) {
        EXPECT_THROW(Track(r.nodes, r.width, r.height, r.tension), std::invalid_argument)
            << r.nodes << " " << r.width << " " << r.height << " " << r.tension;
    }
    // The cap itself is allowed. The node list is still empty, since nodes wait for createNodes.
    TrackRef largest(new Track(max, 0.5, 0.1, 0.0));
    EXPECT_EQ(largest->getNumNodes(), max);
    EXPECT_TRUE(largest->getNodes().empty());
}

TEST(TrackTest, NodeCreationCallsTheCallbackOncePerNodeInOrder)
{
    TrackRef track(new Track(5, 0.5, 0.1, 0.01));
    EXPECT_EQ(track->getNodeLength(), kvo::defaults::trackNodeLength);
    // Zero and NaN are refused; the valid length that follows is asserted because the sizes
    // checked in the callback depend on it.
    EXPECT_FALSE(track->setNodeLength(0.0));
    EXPECT_FALSE(track->setNodeLength(NAN));
    ASSERT_TRUE(track->setNodeLength(1.0));

    std::vector<std::size_t> indices;
    std::vector<kvo::RigidBody*> bodies;
    // The body must already exist when the callback runs, so that the caller can fit it out there.
    // The raw pointers collected stay valid because the track holds the nodes.
    ASSERT_TRUE(track->createNodes([&](TrackNode& node) {
        indices.push_back(node.getIndex());
        bodies.push_back(node.getRigidBody());
        EXPECT_EQ(node.getLength(), 1.0);
        // Half of height, width and length, in that order: 0.1 / 2, 0.5 / 2 and 1.0 / 2. A node's
        // local x is thus its thickness, y its width and z the direction along the track.
        EXPECT_EQ(node.getHalfExtents(), kvo::Vec3(0.05, 0.25, 0.5));
    }));
    EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    ASSERT_EQ(track->getNodes().size(), 5u);
    ASSERT_EQ(track->getRigidBodies().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(track->getNodes()[i]->getRigidBody(), bodies[i]);
        EXPECT_EQ(track->getRigidBodies()[i].get(), bodies[i]);
    }

    // The nodes exist once: no second creation, no new length.
    int calls = 0;
    // The counter shows that a second call is refused before it reaches the callback, not after
    // some nodes have been visited again.
    EXPECT_FALSE(track->createNodes([&](TrackNode&) { ++calls; }));
    EXPECT_EQ(calls, 0);
    // Nodes already built have the size that follows from 1.0, so a later length would no longer
    // describe them.
    EXPECT_FALSE(track->setNodeLength(2.0));
    EXPECT_EQ(track->getNodeLength(), 1.0);

    TrackRef plain(new Track(3, 0.1, 0.1, 0.0));
    // The callback is optional: without one the nodes are still made.
    EXPECT_TRUE(plain->createNodes(nullptr));
    EXPECT_EQ(plain->getNodes().size(), 3u);
}

TEST(TrackTest, GroupsReachEveryNodeGeometryMadeBeforeOrAfter)
{
    TrackRef track(new Track(3, 0.5, 0.1, 0.0));
    // No node or geometry exists yet, so the track has to remember this name and give it to
    // geometry that arrives later.
    EXPECT_TRUE(track->addGroup("early"));
    // The geometry is added inside the callback, between the two addGroup calls. "early" must
    // reach shapes made after it, and "late" must reach shapes that are already there.
    ASSERT_TRUE(track->createNodes([](TrackNode& node) {
        kvoCollide::GeometryRef geometry(
            new kvoCollide::Geometry(new kvoCollide::Box(node.getHalfExtents())));
        node.getRigidBody()->add(geometry.get(), false);
    }));
    EXPECT_TRUE(track->addGroup("late"));
    // A repeated name is refused and must not appear twice, either in the track's list or on a
    // geometry.
    EXPECT_FALSE(track->addGroup("early"));
    EXPECT_EQ(track->getGroupNames(), (std::vector<kvo::Name>{"early", "late"}));
    for (const auto& node : track->getNodes()) {
        ASSERT_EQ(node->getRigidBody()->getGeometries().size(), 1u);
        EXPECT_EQ(node->getRigidBody()->getGeometries()[0]->getGroups().getNames(),
                  (std::vector<kvo::Name>{"early", "late"}));
    }

    // Through the base the mapper knows.
    kvoSDK::LinkedStructure* structure = track.get();
    // A call through the base pointer must still reach the node geometries, which is why the last
    // node's shape is inspected and not the track's own list.
    EXPECT_TRUE(structure->addGroup("third"));
    EXPECT_EQ(
        track->getNodes()[2]->getRigidBody()->getGeometries()[0]->getGroups().getNames().size(),
        3u);
}

TEST(TrackTest, WheelsCheckTheirValuesAndKeepTheirProperties)
{
    kvo::RigidBodyRef body(new kvo::RigidBody());
    const kvo::AffineMatrix4x4 transform(kvo::Quat(), {0, 0, 1});
    // Models 0 to 2 are valid, and 3 and -1 are the nearest values outside. The remaining rows
    // keep a valid model and spoil the radius or the body.
    const struct {
        int model;
        double radius;
        kvo::RigidBody* body;
        bool accepted;
    } cases[] = {
        {0, 0.3, body.get(), true},  {1, 0.3, body.get(), true},   {2, 0.3, body.get(), true},
        {3, 0.3, body.get(), false}, {-1, 0.3, body.get(), false}, {0, 0.0, body.get(), false},
        {0, NAN, body.get(), false}, {0, 0.3, nullptr, false},
    };
    for (const auto& c : cases) {
        if (c.accepted) {
            TrackWheelRef wheel(new TrackWheel(c.model, c.radius, c.body, transform));
            EXPECT_EQ(wheel->getModel(), c.model);
        } else {
            EXPECT_THROW(TrackWheel(c.model, c.radius, c.body, transform), std::invalid_argument)
                << c.model << " " << c.radius;
        }
    }

    TrackWheelRef wheel(new TrackWheel(TrackWheel::IDLER, 0.3, body.get(), transform));
    EXPECT_EQ(wheel->getRadius(), 0.3);
    EXPECT_EQ(wheel->getRigidBody(), body.get());
    EXPECT_EQ(wheel->getTransform(), transform);
    EXPECT_EQ(wheel->getProperties(), 0u);
    // Properties are bits of one mask: enabling 16 and then 8 gives 24, and disabling 16 leaves 8.
    // The query for 24 is made while both bits are set, so it does not settle the answer for a
    // mask with just one of them set.
    wheel->setEnableProperty(16, true);
    wheel->setEnableProperty(8, true);
    EXPECT_TRUE(wheel->getEnableProperty(16));
    EXPECT_TRUE(wheel->getEnableProperty(8));
    EXPECT_TRUE(wheel->getEnableProperty(24));
    EXPECT_FALSE(wheel->getEnableProperty(4));
    wheel->setEnableProperty(16, false);
    EXPECT_EQ(wheel->getProperties(), 8u);

    TrackRef track(new Track(10, 0.5, 0.1, 0.0));
    TrackWheelRef sprocket(new TrackWheel(TrackWheel::SPROCKET, 0.4, body.get(), transform));
    // The sprocket is created after the idler but added before it, so the expected list proves the
    // order of adding.
    EXPECT_TRUE(track->add(sprocket.get()));
    EXPECT_TRUE(track->add(wheel.get()));
    EXPECT_FALSE(track->add(wheel.get()));
    EXPECT_FALSE(track->add(static_cast<TrackWheel*>(nullptr)));
    EXPECT_EQ(track->getWheels(), (std::vector<TrackWheelRef>{sprocket, wheel}));
}

TEST(TrackTest, TrackSettingsStartAtTheTableAndKeepWhatIsSet)
{
    TrackRef track(new Track(10, 0.5, 0.1, 0.02));
    track->setName("left_track");
    EXPECT_EQ(track->getWidth(), 0.5);
    EXPECT_EQ(track->getHeight(), 0.1);
    EXPECT_EQ(track->getInitialTension(), 0.02);
    EXPECT_EQ(track->getMaterial(), nullptr);
    kvo::MaterialRef material(new kvo::Material("rubber"));
    track->setMaterial(material.get());
    EXPECT_EQ(track->getMaterial(), material.get());

    // Compared by value with a default-constructed set. The hinge range starts unbounded and
    // disabled; range and flag are separate fields, so both are set below.
    EXPECT_EQ(*track->getProperties(), TrackProperties());
    EXPECT_EQ(track->getProperties()->hingeRange, kvo::RangeReal(-HUGE_VAL, HUGE_VAL));
    EXPECT_FALSE(track->getProperties()->hingeRangeEnabled);
    track->getProperties()->hingeRangeEnabled = true;
    track->getProperties()->hingeRange = kvo::RangeReal(-HUGE_VAL, 0.5);
    track->getProperties()->numNodesIncludedInAverageDirection = 3;
    EXPECT_NE(*track->getProperties(), TrackProperties());
    EXPECT_EQ(track->getInternalMergeProperties()->contactReduction, MINIMAL);
    track->getInternalMergeProperties()->contactReduction = MODERATE;
    // Compared with the number and not the enumerator, which pins the value of MODERATE:
    // renumbering the enumeration would fail here.
    EXPECT_EQ(track->getInternalMergeProperties()->contactReduction, 2);

    // A track is an assembly: its frame places its nodes, and it is found by name.
    track->getFrame()->setLocalTranslate({0, 1, 0});
    ASSERT_TRUE(track->createNodes(nullptr));
    // Node frames hang below the track's frame, so moving the track carries its nodes along.
    EXPECT_EQ(track->getNodes()[0]->getRigidBody()->getFrame()->getParent(), track->getFrame());
    kvoSDK::AssemblyRef system(new kvoSDK::Assembly("system"));
    EXPECT_TRUE(system->add(track.get()));
    EXPECT_EQ(system->getAssembly("left_track"), track.get());
}

} // namespace
} // namespace kvoVehicle
