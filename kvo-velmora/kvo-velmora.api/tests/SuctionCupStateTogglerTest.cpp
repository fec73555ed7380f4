/*
 * Checks how the toggler picks between the two lock joints of a suction cup from the pump's state
 * and the cup's leakage area. The fixture builds a gripper with one cup and two joints between the
 * same bodies, and makeToggler passes raw pointers to them to a new toggler. Each test sets the
 * pump and the leakage, calls pre or steps a simulation, and then reads which joint is enabled.
 * Two tests also leave out or release a joint or the cup, and expect the toggler to pass over what
 * is missing.
 */
#include "kvovelmora/SuctionCupStateToggler.h"

#include "kvo/AutoInit.h"
#include "kvo/LockJoint.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoSDK/Simulation.h"

#include <gtest/gtest.h>

#include <limits>

namespace kvovelmora {
namespace {

class SuctionCupStateTogglerTest : public ::testing::Test {
protected:
    // The default member initializers below have run before this body, so the gripper and the cup
    // exist here. The vacuum system must be set now because makeToggler reads it back from the
    // gripper.
    SuctionCupStateTogglerTest()
    {
        gripper->setVacuumSystem(new kvoModel::VacuumSystem(0.5));
        gripper->addSuctionCup(cup.get());
    }

    SuctionCupStateTogglerRef makeToggler(kvo::Constraint* collapsedJoint,
                                          kvo::Constraint* restingJoint)
    {
        return new SuctionCupStateToggler(cup.get(), holderFrame.get(), cupFrame.get(),
                                          collapsedJoint, restingJoint, gripper->getVacuumSystem());
    }

    // Declared first, so that it is constructed before the engine objects below and destroyed
    // after them. The bodies likewise precede the gripper, cup and joints that take them.
    kvo::AutoInit init;
    kvo::RigidBodyRef holder = new kvo::RigidBody();
    kvo::RigidBodyRef cupBody = new kvo::RigidBody();
    kvo::ref_ptr<kvoModel::SuctionGripper> gripper = new kvoModel::SuctionGripper(holder.get());
    kvoModel::SuctionCupRef cup =
        new kvoModel::SuctionCup(cupBody.get(), 0.01, 0.01, 8, kvo::Vec3(0, 0, 1), 0.01);
    kvo::FrameRef holderFrame = new kvo::Frame();
    kvo::FrameRef cupFrame = new kvo::Frame();
    kvo::ConstraintRef collapsed =
        new kvo::LockJoint(cupBody.get(), new kvo::Frame(), holder.get(), new kvo::Frame());
    kvo::ConstraintRef resting =
        new kvo::LockJoint(cupBody.get(), new kvo::Frame(), holder.get(), new kvo::Frame());
};

TEST_F(SuctionCupStateTogglerTest, ThePumpAndTheSealChooseTheJoint)
{
    const double noNumber = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* title;
        bool pump;
        double leakage;
        bool collapsedEnabled;
    };
    // The rows pin a strict comparison with 1e-5: 0.99e-5 collapses the cup, 1e-5 itself does not.
    // A NaN compares false with any number and so falls on the resting side, as infinity does.
    const Case cases[]{
        {"pump on, sealed", true, 0.0, true},
        {"pump on, just below the limit", true, 0.99e-5, true},
        {"pump on, leakage exactly at the limit", true, 1e-5, false},
        {"pump on, open", true, 1.0, false},
        {"pump on, leakage no number", true, noNumber, false},
        {"pump on, no seal measured yet", true, std::numeric_limits<double>::infinity(), false},
        {"pump off, sealed", false, 0.0, false},
        {"pump off, leakage no number", false, noNumber, false},
    };
    const SuctionCupStateTogglerRef toggler = makeToggler(collapsed.get(), resting.get());
    EXPECT_EQ(toggler->getActivationMask(), 6);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        gripper->getVacuumSystem()->setEnablePump(row.pump);
        cup->setCurrentLeakageArea(row.leakage);
        // The opposite of the expected state first, so that each step must switch both.
        collapsed->setEnable(!row.collapsedEnabled);
        resting->setEnable(row.collapsedEnabled);
        toggler->pre(0.0);
        EXPECT_EQ(collapsed->getEnable(), row.collapsedEnabled);
        EXPECT_EQ(resting->getEnable(), !row.collapsedEnabled);
    }
}

TEST_F(SuctionCupStateTogglerTest, AJointGoneOrNeverMappedIsLeftAlone)
{
    const SuctionCupStateTogglerRef unmapped = makeToggler(nullptr, resting.get());
    gripper->getVacuumSystem()->setEnablePump(true);
    cup->setCurrentLeakageArea(0.0);
    unmapped->pre(0.0);
    EXPECT_FALSE(resting->getEnable());

    kvo::Constraint* observed = resting.get();
    const SuctionCupStateTogglerRef toggler = makeToggler(collapsed.get(), observed);
    // Drops the fixture's reference after the toggler was made; pre must still switch the joint
    // that is left.
    resting = nullptr;
    collapsed->setEnable(false);
    toggler->pre(0.0);
    EXPECT_TRUE(collapsed->getEnable());
}

// The toggler owns nothing: a caller who drops the gripper, and with it the cup, and keeps
// stepping must not reach the freed cup through the toggler.
TEST_F(SuctionCupStateTogglerTest, StepsAfterTheCupIsGoneDoNothing)
{
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    // The temporary reference from makeToggler ends with this statement, so afterwards only the
    // simulation can keep the toggler alive.
    simulation->add(makeToggler(collapsed.get(), resting.get()).get(), 50);
    gripper->getVacuumSystem()->setEnablePump(true);
    cup->setCurrentLeakageArea(0.0);
    simulation->stepForward();
    EXPECT_TRUE(collapsed->getEnable());

    // The vacuum system outlives the cup, so only the cup's own observer keeps the toggler off it.
    const kvoModel::VacuumSystemRef vacuum = gripper->getVacuumSystem();
    cup = nullptr;
    gripper = nullptr;
    // Pump on and leakage 0.0 enabled this joint in the step above, so finding it still disabled
    // shows that the toggler did nothing.
    collapsed->setEnable(false);
    simulation->stepForward();
    simulation->stepForward();
    EXPECT_FALSE(collapsed->getEnable());
    EXPECT_FALSE(resting->getEnable());
}

} // namespace
} // namespace kvovelmora
