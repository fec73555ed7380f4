// Vacuum grippers: the gripper as an assembly with its vacuum system and cups, the cups'
// values, and the mesh deformer's settings.

#include "kvoModel/SuctionGripper.h"
#include "kvoUtil/TrimeshDeformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace kvoModel {
namespace {

// Builds grippers, cups and a mesh deformer directly, with no simulation running, and checks what
// they keep and what they refuse. A null needed by a constructor throws, while a null or repeated
// operand of a setter or adder returns false and must leave the earlier state as it was. Getters
// are compared by pointer with the objects passed in, so a copy would fail. The tests share no
// state and can run in any order.
TEST(SuctionGripperTest, GripperHoldsOneVacuumSystemAndItsCupsInOrder)
{
    EXPECT_THROW(SuctionGripper(nullptr), std::invalid_argument);
    kvo::RigidBodyRef holder(new kvo::RigidBody("link6"));
    SuctionGripperRef gripper(new SuctionGripper(holder.get()));
    EXPECT_EQ(gripper->getHolderRigidBody(), holder.get());
    EXPECT_EQ(gripper->getVacuumSystem(), nullptr);

    VacuumSystemRef vacuum(new VacuumSystem(0.5));
    // Null is tried before and after a real system is set: the second refusal must not clear the
    // system already held, which the pointer check below it confirms.
    EXPECT_FALSE(gripper->setVacuumSystem(nullptr));
    EXPECT_TRUE(gripper->setVacuumSystem(vacuum.get()));
    EXPECT_FALSE(gripper->setVacuumSystem(nullptr));
    EXPECT_EQ(gripper->getVacuumSystem(), vacuum.get());
    EXPECT_EQ(vacuum->getVacuumLevel(), 0.5);
    EXPECT_EQ(vacuum->getEnablePump(), kvo::defaults::vacuumPumpEnabled);
    // Switched through the gripper's pointer and read through the test's own reference, so both
    // must lead to one object.
    gripper->getVacuumSystem()->setEnablePump(true);
    EXPECT_TRUE(vacuum->getEnablePump());

    kvo::RigidBodyRef first(new kvo::RigidBody());
    kvo::RigidBodyRef second(new kvo::RigidBody());
    SuctionCupRef cupA(new SuctionCup(first.get(), 0.02, 0.01, 8, {0, 0, 1}, 0.01));
    SuctionCupRef cupB(new SuctionCup(second.get(), 0.03, 0.02, 8, {0, 0, -1}, 0.01));
    // cupB goes in before cupA, the reverse of their creation, so the list compared below proves
    // the order of adding. The repeated cupB and the null must leave it at two entries.
    EXPECT_TRUE(gripper->addSuctionCup(cupB.get()));
    EXPECT_TRUE(gripper->addSuctionCup(cupA.get()));
    EXPECT_FALSE(gripper->addSuctionCup(cupB.get()));
    EXPECT_FALSE(gripper->addSuctionCup(nullptr));
    EXPECT_EQ(gripper->getSuctionCups(), (std::vector<SuctionCupRef>{cupB, cupA}));

    // A gripper is an assembly: named, added and found like one.
    gripper->setName("gripper");
    kvoSDK::AssemblyRef system(new kvoSDK::Assembly("system"));
    EXPECT_TRUE(system->add(gripper.get()));
    EXPECT_EQ(system->getAssembly("gripper"), gripper.get());
}

TEST(SuctionGripperTest, CupKeepsItsSixValuesAndALeakageAreaSetFromOutside)
{
    EXPECT_THROW(SuctionCup(nullptr, 0.02, 0.01, 8, {0, 0, 1}, 0.01), std::invalid_argument);
    kvo::RigidBodyRef body(new kvo::RigidBody());
    // Lip radius, resting height and seal tolerance all differ here (0.02, 0.015, 0.01), so
    // swapped constructor arguments would show.
    SuctionCupRef cup(new SuctionCup(body.get(), 0.02, 0.015, 8, {0, 1, 0}, 0.01));
    EXPECT_EQ(cup->getRigidBody(), body.get());
    EXPECT_EQ(cup->getLipRadius(), 0.02);
    EXPECT_EQ(cup->getRestingHeight(), 0.015);
    EXPECT_EQ(cup->getNumLipSegments(), 8u);
    EXPECT_EQ(cup->getLipNormal(), kvo::Vec3(0, 1, 0));
    EXPECT_EQ(cup->getSealTolerance(), 0.01);
    // No seal until something measures one.
    EXPECT_EQ(cup->getCurrentLeakageArea(), HUGE_VAL);
    cup->setCurrentLeakageArea(1e-5);
    EXPECT_EQ(cup->getCurrentLeakageArea(), 1e-5);
}

TEST(SuctionGripperTest, DeformerStoresItsSettingsAndRefusesNullOperands)
{
    kvoCollide::TrimeshRef mesh(
        new kvoCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 64));
    kvoCollide::GeometryRef geometry(new kvoCollide::Geometry(mesh.get()));
    EXPECT_THROW(kvoUtil::TrimeshDeformer(nullptr, geometry.get()), std::invalid_argument);
    EXPECT_THROW(kvoUtil::TrimeshDeformer(mesh.get(), nullptr), std::invalid_argument);

    kvoUtil::TrimeshDeformerRef deformer(new kvoUtil::TrimeshDeformer(mesh.get(), geometry.get()));
    EXPECT_EQ(deformer->getTrimesh(), mesh.get());
    EXPECT_EQ(deformer->getGeometry(), geometry.get());
    EXPECT_TRUE(deformer->getEnableUpdateCollisionGeometry());
    deformer->setEnableUpdateCollisionGeometry(false);
    EXPECT_FALSE(deformer->getEnableUpdateCollisionGeometry());
    EXPECT_EQ(deformer->getInterapolationFrame(0), nullptr);

    kvo::FrameRef cupFrame(new kvo::Frame());
    kvo::FrameRef holderFrame(new kvo::Frame());
    // Each of the three refused calls spoils one operand: the first frame, the second frame, then
    // the axis with a NaN. The null frame read after them shows that a refused call stores
    // nothing, not even its valid operands.
    EXPECT_FALSE(deformer->activateDualFrameInterapolation(nullptr, holderFrame.get(), {0, 0, 1}));
    EXPECT_FALSE(deformer->activateDualFrameInterapolation(cupFrame.get(), nullptr, {0, 0, 1}));
    EXPECT_FALSE(
        deformer->activateDualFrameInterapolation(cupFrame.get(), holderFrame.get(), {NAN, 0, 1}));
    EXPECT_EQ(deformer->getInterapolationFrame(0), nullptr);
    EXPECT_TRUE(
        deformer->activateDualFrameInterapolation(cupFrame.get(), holderFrame.get(), {0, 0, 1}));
    // Index 0 is the first frame passed and index 1 the second; an index past the pair gives null
    // instead of failing.
    EXPECT_EQ(deformer->getInterapolationFrame(0), cupFrame.get());
    EXPECT_EQ(deformer->getInterapolationFrame(1), holderFrame.get());
    EXPECT_EQ(deformer->getInterapolationFrame(2), nullptr);
    EXPECT_EQ(deformer->getInterapolationAxis(), kvo::Vec3(0, 0, 1));
}

} // namespace
} // namespace kvoModel
