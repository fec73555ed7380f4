// Joints: the row layout of each kind, their angles and built-in controllers, secondary
// controllers, slack parameters and the assembly's constraint lists.

#include "kvo/BallJoint.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Hinge.h"
#include "kvo/LockJoint.h"
#include "kvo/Prismatic.h"
#include "kvo/SlackCylindricalJoint.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/SlackLockJoint.h"
#include "kvo/SlackPrismaticJoint.h"
#include "kvoSDK/Assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvo {
namespace {

using MakeJoint = std::function<ConstraintRef(RigidBody*, Frame*, RigidBody*, Frame*)>;

// Wraps the constructor of one joint type in a common signature, so that a single table can make
// joints of different classes. The new joint goes straight into a counted reference, which the
// caller then owns.
template <typename J>
MakeJoint make()
{
    return [](RigidBody* b1, Frame* f1, RigidBody* b2, Frame* f2) {
        return ConstraintRef(new J(b1, f1, b2, f2));
    };
}

// One row: the elementary constraint holding it, the row inside it, and what it acts on.
struct RowAt {
    std::size_t elementary;
    std::size_t row;
    Dof dof;
};

// The expected shape of one joint class. The entries of dofs are in the joint's own row order, so
// their index is the one passed to setCompliance, and their number must equal the sum of
// rowsPerElementary.
struct JointKind {
    std::string name;
    MakeJoint makeJoint;
    // One entry per elementary constraint, so the length is checked as well as the counts: {3, 2}
    // means two constraints and five rows.
    std::vector<std::size_t> rowsPerElementary;
    std::vector<RowAt> dofs;
    // The kinds of the angles in the order the attachment pair lists them, empty for a joint that
    // keeps none.
    std::vector<Angle::Type> angles;
};

// The table is built on the first call and shared afterwards. SlackJointsAreTheirBaseKind picks
// entries by their position, so a new kind belongs at the end, or the indices there must change
// too.
const std::vector<JointKind>& jointKinds()
{
    constexpr Dof::Kind T = Dof::TRANSLATIONAL;
    constexpr Dof::Kind R = Dof::ROTATIONAL;
    constexpr Dof::Axis N = Dof::NORMAL;
    constexpr Dof::Axis C = Dof::CROSS;
    constexpr Dof::Axis M = Dof::MAIN;
    // A hinge holds the three translations and two rotations. The missing row, the rotation about
    // the main axis, is its free coordinate.
    const std::vector<RowAt> hinge = {
        {0, 0, {T, N}}, {0, 1, {T, C}}, {0, 2, {T, M}}, {1, 0, {R, N}}, {1, 1, {R, C}}};
    // The rotations come first here, so the same index means different things in different joints:
    // row 0 is a translation of a hinge but a rotation of a prismatic.
    const std::vector<RowAt> prismatic = {
        {0, 0, {R, N}}, {0, 1, {R, C}}, {0, 2, {R, M}}, {1, 0, {T, N}}, {1, 1, {T, C}}};
    // Both main-axis rows are missing, which leaves sliding and turning free and gives this joint
    // two angles.
    const std::vector<RowAt> cylindrical = {
        {0, 0, {R, N}}, {0, 1, {R, C}}, {1, 0, {T, N}}, {1, 1, {T, C}}};
    // All three rotations are free, yet the joint is expected to keep no angle for them.
    const std::vector<RowAt> ball = {{0, 0, {T, N}}, {0, 1, {T, C}}, {0, 2, {T, M}}};
    const std::vector<RowAt> lock = {{0, 0, {T, N}}, {0, 1, {T, C}}, {0, 2, {T, M}},
                                     {1, 0, {R, N}}, {1, 1, {R, C}}, {1, 2, {R, M}}};
    // A slack joint shares the row list of its rigid counterpart, so the two are held to one
    // layout.
    static const std::vector<JointKind> kinds = {
        {"Hinge", make<Hinge>(), {3, 2}, hinge, {R}},
        {"SlackHingeJoint", make<SlackHingeJoint>(), {3, 2}, hinge, {R}},
        {"Prismatic", make<Prismatic>(), {3, 2}, prismatic, {T}},
        {"SlackPrismaticJoint", make<SlackPrismaticJoint>(), {3, 2}, prismatic, {T}},
        {"CylindricalJoint", make<CylindricalJoint>(), {2, 2}, cylindrical, {T, R}},
        {"SlackCylindricalJoint", make<SlackCylindricalJoint>(), {2, 2}, cylindrical, {T, R}},
        {"BallJoint", make<BallJoint>(), {3}, ball, {}},
        {"LockJoint", make<LockJoint>(), {3, 3}, lock, {}},
        {"SlackLockJoint", make<SlackLockJoint>(), {3, 3}, lock, {}},
    };
    return kinds;
}

// Bodies and frames may all be null, which suits tests that look at rows and controllers and need
// no placement.
ConstraintRef makeFree(const JointKind& kind)
{
    return kind.makeJoint(nullptr, nullptr, nullptr, nullptr);
}

TEST(ConstraintTest, EveryKindHasItsRowLayout)
{
    for (const auto& kind : jointKinds()) {
        SCOPED_TRACE(kind.name);
        const ConstraintRef joint = makeFree(kind);
        // A failed count ends the test here, because the loop below dereferences the constraint at
        // each index and one that is missing would be null.
        ASSERT_EQ(joint->getNumElementaryConstraints(), kind.rowsPerElementary.size());
        for (std::size_t i = 0; i < kind.rowsPerElementary.size(); ++i) {
            EXPECT_EQ(joint->getElementaryConstraint(i)->getNumRows(), kind.rowsPerElementary[i]);
            EXPECT_TRUE(joint->getElementaryConstraint(i)->getEnable());
        }
        // One past the last index answers null and does not throw.
        EXPECT_EQ(joint->getElementaryConstraint(kind.rowsPerElementary.size()), nullptr);
        ASSERT_EQ(joint->getNumRows(), kind.dofs.size());

        // A distinct value per degree of freedom must land on exactly its row.
        for (std::size_t dof = 0; dof < kind.dofs.size(); ++dof) {
            // In the hinge, for example, index 3 is row 0 of the second elementary constraint, so
            // compliance 4 and damping 13 must arrive there.
            const RowAt& at = kind.dofs[dof];
            ElementaryConstraint* elementary = joint->getElementaryConstraint(at.elementary);
            EXPECT_EQ(elementary->getDof(at.row), at.dof) << "dof " << dof;
            EXPECT_TRUE(joint->setCompliance(1.0 + static_cast<double>(dof), dof));
            EXPECT_TRUE(joint->setDamping(10.0 + static_cast<double>(dof), dof));
        }
        // Reading waits for a second pass, when every row has been written. A write that also
        // reached a neighbouring row would then be caught.
        for (std::size_t dof = 0; dof < kind.dofs.size(); ++dof) {
            const RowAt& at = kind.dofs[dof];
            ElementaryConstraint* elementary = joint->getElementaryConstraint(at.elementary);
            EXPECT_EQ(elementary->getCompliance(at.row), 1.0 + static_cast<double>(dof));
            EXPECT_EQ(elementary->getDamping(at.row), 10.0 + static_cast<double>(dof));
            EXPECT_EQ(joint->getCompliance(dof), 1.0 + static_cast<double>(dof));
        }

        // An index beyond the rows finds nothing and changes nothing.
        const std::size_t beyond = kind.dofs.size();
        EXPECT_FALSE(joint->setCompliance(5.0, beyond));
        EXPECT_FALSE(joint->setDamping(5.0, beyond));
        // NaN stands for a missing row, since any ordinary number could be a real compliance. It
        // compares unequal even to itself, so the check needs isnan.
        EXPECT_TRUE(std::isnan(joint->getCompliance(beyond)));
        EXPECT_TRUE(std::isnan(joint->getForceRange(beyond).lower));
        // The last row was given 1 + (beyond - 1), which equals beyond: with the three rows of a
        // ball joint, row 2 still holds 3.
        EXPECT_EQ(joint->getCompliance(beyond - 1), static_cast<double>(beyond));
    }
}

TEST(ConstraintTest, SlackJointsAreTheirBaseKind)
{
    // The indices are positions in the jointKinds table: 1, 3, 5 and 8 are the slack joints. Each
    // temporary joint lives until its statement ends, so the cast pointer may be compared there
    // but not kept.
    EXPECT_NE(dynamic_cast<Hinge*>(makeFree(jointKinds()[1]).get()), nullptr);
    EXPECT_NE(dynamic_cast<Prismatic*>(makeFree(jointKinds()[3]).get()), nullptr);
    EXPECT_NE(dynamic_cast<CylindricalJoint*>(makeFree(jointKinds()[5]).get()), nullptr);
    EXPECT_NE(dynamic_cast<LockJoint*>(makeFree(jointKinds()[8]).get()), nullptr);
    // A prismatic must fail the cast, which shows that the checks above can tell the classes
    // apart.
    EXPECT_EQ(dynamic_cast<Hinge*>(makeFree(jointKinds()[2]).get()), nullptr);
}

TEST(ConstraintTest, AnglesFollowTheFreeDegreesOfFreedom)
{
    for (const auto& kind : jointKinds()) {
        SCOPED_TRACE(kind.name);
        const ConstraintRef joint = makeFree(kind);
        const auto& angles = joint->getAttachmentPair()->getAngles();
        // The count must match before the loop indexes both lists.
        ASSERT_EQ(angles.size(), kind.angles.size());
        for (std::size_t i = 0; i < angles.size(); ++i) {
            EXPECT_EQ(angles[i]->getType(), kind.angles[i]);
            // Each angle lies on the main axis, so its kind alone tells sliding from turning. The
            // cylindrical joint lists the translation first, the same order its controllers are
            // numbered in.
            EXPECT_EQ(angles[i]->getDof(), (Dof{kind.angles[i], Dof::MAIN}));
        }
    }
    // A pair holds the angles of two free coordinates at most, and keeps them when refused.
    const CylindricalJointRef cylindrical =
        new CylindricalJoint(nullptr, nullptr, nullptr, nullptr);
    // The cylindrical joint already fills both places, so one more angle is refused with an
    // exception.
    AttachmentPair& pair = *cylindrical->getAttachmentPair();
    // The spare angle has a reference of its own, so it is released with the test even though the
    // pair does not take it.
    const AngleRef third = new Angle(Dof::ROTATIONAL);
    EXPECT_THROW(pair.addAngle(third.get()), std::length_error);
    ASSERT_EQ(pair.getAngles().size(), 2u);
    EXPECT_EQ(pair.getAngles()[0]->getType(), Dof::TRANSLATIONAL);
}

// The four built-in controllers of one free degree of freedom.
std::vector<BasicControllerConstraint*> controllersOf(TargetSpeedController* motor,
                                                      RangeController* range, LockController* lock,
                                                      FrictionController* friction)
{
    // Four different controller types are converted to their common base here, so the tests can
    // treat them alike in one loop.
    return {motor, range, lock, friction};
}

TEST(ConstraintTest, BuiltInControllersAreDisabledOneRowControllersOutsideTheOrdinaryRows)
{
    HingeRef hinge(new Hinge(nullptr, nullptr, nullptr, nullptr));
    PrismaticRef prismatic(new Prismatic(nullptr, nullptr, nullptr, nullptr));
    CylindricalJointRef cylindrical(new CylindricalJoint(nullptr, nullptr, nullptr, nullptr));
    // The cylindrical joint appears twice, once per coordinate: index 0 is the slide along the
    // main axis and index 1 the turn about it.
    const struct {
        Constraint* joint;
        std::vector<BasicControllerConstraint*> controllers;
        Dof dof;
    } cases[] = {
        {hinge.get(),
         controllersOf(hinge->getMotor1D(), hinge->getRange1D(), hinge->getLock1D(),
                       hinge->getFrictionController()),
         {Dof::ROTATIONAL, Dof::MAIN}},
        {prismatic.get(),
         controllersOf(prismatic->getMotor1D(), prismatic->getRange1D(), prismatic->getLock1D(),
                       prismatic->getFrictionController()),
         {Dof::TRANSLATIONAL, Dof::MAIN}},
        {cylindrical.get(),
         controllersOf(cylindrical->getMotor1D(0), cylindrical->getRange1D(0),
                       cylindrical->getLock1D(0), cylindrical->getFrictionController(0)),
         {Dof::TRANSLATIONAL, Dof::MAIN}},
        {cylindrical.get(),
         controllersOf(cylindrical->getMotor1D(1), cylindrical->getRange1D(1),
                       cylindrical->getLock1D(1), cylindrical->getFrictionController(1)),
         {Dof::ROTATIONAL, Dof::MAIN}},
    };
    for (const auto& c : cases) {
        for (BasicControllerConstraint* controller : c.controllers) {
            ASSERT_NE(controller, nullptr);
            EXPECT_FALSE(controller->getEnable());
            EXPECT_EQ(controller->getNumRows(), 1u);
            EXPECT_EQ(controller->getDof(), c.dof);
            // A controller acts between the same attachments as its joint, so it must refer to the
            // joint's own pair and not to an equal one.
            EXPECT_EQ(controller->getData().getAttachmentPair(), c.joint->getAttachmentPair());
            EXPECT_EQ(controller->getData().getAngle()->getType(), c.dof.kind);
            // Comparing addresses shows that no controller is among the ordinary elementary
            // constraints, so asking for one cannot shift the joint's row indices.
            for (std::size_t i = 0; i < c.joint->getNumElementaryConstraints(); ++i) {
                EXPECT_NE(c.joint->getElementaryConstraint(i), controller);
            }
        }
    }
    // The joint has two coordinates, so index 2 is the first without controllers and answers null
    // for all four kinds.
    EXPECT_EQ(cylindrical->getMotor1D(2), nullptr);
    EXPECT_EQ(cylindrical->getRange1D(2), nullptr);
    EXPECT_EQ(cylindrical->getLock1D(2), nullptr);
    EXPECT_EQ(cylindrical->getFrictionController(2), nullptr);
}

TEST(ConstraintTest, ControllersAndRowsHoldTheirValues)
{
    HingeRef hinge(new Hinge(nullptr, nullptr, nullptr, nullptr));
    TargetSpeedController* motor = hinge->getMotor1D();
    EXPECT_EQ(motor->getSpeed(), defaults::targetSpeed);
    EXPECT_EQ(motor->getCompliance(), defaults::rowCompliance);
    EXPECT_EQ(motor->getDamping(), defaults::rowDamping);
    // The force starts out unlimited in both directions.
    EXPECT_EQ(motor->getForceRange(), RangeReal(-HUGE_VAL, HUGE_VAL));
    motor->setSpeed(2.5);
    motor->setLockedAtZeroSpeed(true);
    motor->setCompliance(1e-16);
    EXPECT_EQ(motor->getSpeed(), 2.5);
    EXPECT_TRUE(motor->getLockedAtZeroSpeed());
    // The value was set without an index and is read at row 0, the default and the only row of a
    // controller. Row 1 is refused on writing and reads as NaN.
    EXPECT_EQ(motor->getCompliance(0), 1e-16);
    EXPECT_FALSE(motor->setDamping(3.0, 1));
    EXPECT_TRUE(std::isnan(motor->getDamping(1)));

    // The range too starts out unlimited, so a range controller holds nothing back until limits
    // are set.
    EXPECT_EQ(hinge->getRange1D()->getRange(), RangeReal(-HUGE_VAL, HUGE_VAL));
    hinge->getRange1D()->setRange(-1.0, 1.0);
    EXPECT_EQ(hinge->getRange1D()->getRange(), RangeReal(-1.0, 1.0));
    hinge->getLock1D()->setPosition(0.25);
    EXPECT_EQ(hinge->getLock1D()->getPosition(), 0.25);
    FrictionController* friction = hinge->getFrictionController();
    friction->setFrictionCoefficient(0.3);
    // The two ends differ in size as well as in sign, so a range stored swapped or made symmetric
    // would not compare equal.
    friction->setMinimumStaticFrictionForceRange(-2.0, 5.0);
    EXPECT_EQ(friction->getFrictionCoefficient(), 0.3);
    EXPECT_EQ(friction->getMinimumStaticFrictionForceRange(), RangeReal(-2.0, 5.0));

    // The joint's force range covers its ordinary rows only, unsorted as given.
    hinge->setForceRange(RangeReal(3.0, -3.0));
    for (std::size_t dof = 0; dof < hinge->getNumRows(); ++dof) {
        EXPECT_EQ(hinge->getForceRange(dof), RangeReal(3.0, -3.0));
    }
    // The motor already exists at this point, so a joint-wide setter that also went through the
    // controllers would be noticed.
    EXPECT_EQ(motor->getForceRange(), RangeReal(-HUGE_VAL, HUGE_VAL));
}

// The controllers are made on first request: each later request answers the same controller,
// with what was set on it, and one kept elsewhere outlives its joint.
TEST(ConstraintTest, EachControllerIsMadeOnceAndKeptByItsJoint)
{
    HingeRef hinge(new Hinge(nullptr, nullptr, nullptr, nullptr));
    CylindricalJointRef cylindrical(new CylindricalJoint(nullptr, nullptr, nullptr, nullptr));
    // Each entry can be called again to repeat its request. The lambdas capture the joints by
    // reference, so none may run after hinge is set to null below.
    const std::vector<std::function<BasicControllerConstraint*()>> requests{
        [&] { return hinge->getMotor1D(); },
        [&] { return hinge->getRange1D(); },
        [&] { return hinge->getLock1D(); },
        [&] { return hinge->getFrictionController(); },
        [&] { return cylindrical->getMotor1D(0); },
        [&] { return cylindrical->getRange1D(0); },
        [&] { return cylindrical->getLock1D(0); },
        [&] { return cylindrical->getFrictionController(0); },
        [&] { return cylindrical->getMotor1D(1); },
        [&] { return cylindrical->getRange1D(1); },
        [&] { return cylindrical->getLock1D(1); },
        [&] { return cylindrical->getFrictionController(1); },
    };
    std::set<BasicControllerConstraint*> made;
    for (const auto& request : requests) {
        BasicControllerConstraint* first = request();
        ASSERT_NE(first, nullptr);
        // Controllers start out disabled, so this and the compliance mark the first one. A second
        // request that made a new controller would answer without the marks.
        first->setEnable(true);
        first->setCompliance(0.5);
        EXPECT_EQ(request(), first);
        EXPECT_TRUE(request()->getEnable());
        EXPECT_EQ(request()->getCompliance(), 0.5);
        made.insert(first);
    }
    // The set holds each address once. If two of the twelve requests shared a controller, for
    // example both coordinates of the cylindrical joint, it would be smaller.
    EXPECT_EQ(made.size(), requests.size());

    // This reference keeps the motor alive after the joint has been let go.
    const ref_ptr<TargetSpeedController> kept = hinge->getMotor1D();
    // The raw pointer keeps nothing alive. It serves to compare addresses after the joint is gone,
    // when the motor must still answer the same pair.
    AttachmentPair* const pair = hinge->getAttachmentPair();
    // This drops the test's one reference to the hinge, while the lambdas above still refer to the
    // variable.
    hinge = nullptr;
    EXPECT_TRUE(kept->getEnable());
    EXPECT_EQ(kept->getData().getAttachmentPair(), pair);
    EXPECT_EQ(kept->getDof(), (Dof{Dof::ROTATIONAL, Dof::MAIN}));
}

TEST(ConstraintTest, SecondaryControllersKeepOrderAndAreFoundByName)
{
    HingeRef hinge(new Hinge(nullptr, nullptr, nullptr, nullptr));
    Angle* angle = hinge->getAttachmentPair()->getAngles()[0].get();
    // Both controllers are built on the hinge's own pair and angle, so they act on the same
    // coordinate as its built-in ones.
    const ConstraintAngleBasedData data(hinge->getAttachmentPair(), angle);
    TargetSpeedControllerRef torque(new TargetSpeedController(data));
    RangeControllerRef range(new RangeController(data));

    EXPECT_TRUE(hinge->addSecondaryConstraint("torque", torque.get()));
    EXPECT_TRUE(hinge->addSecondaryConstraint("range2", range.get()));
    // The same controller under another name is refused, and the attempt must not rename it: below
    // it is still called "torque", and "again" finds nothing.
    EXPECT_FALSE(hinge->addSecondaryConstraint("again", torque.get()));
    EXPECT_FALSE(hinge->addSecondaryConstraint("null", nullptr));
    ASSERT_EQ(hinge->getNumSecondaryConstraints(), 2u);
    EXPECT_EQ(hinge->getSecondaryConstraint(0), torque.get());
    EXPECT_EQ(hinge->getSecondaryConstraint(1), range.get());
    // An index past the last secondary constraint answers null, as does an unknown name.
    EXPECT_EQ(hinge->getSecondaryConstraint(2), nullptr);
    EXPECT_EQ(torque->getName(), Name("torque"));
    EXPECT_EQ(hinge->getSecondaryConstraint(Name("range2")), range.get());
    EXPECT_EQ(hinge->getSecondaryConstraint(Name("again")), nullptr);
    // Secondary constraints are counted apart, so the hinge keeps its two elementary constraints.
    EXPECT_EQ(hinge->getNumElementaryConstraints(), 2u);

    // The pair and the angle are both required, and each is left out in turn.
    EXPECT_THROW(ConstraintAngleBasedData(nullptr, angle), std::invalid_argument);
    EXPECT_THROW(ConstraintAngleBasedData(hinge->getAttachmentPair(), nullptr),
                 std::invalid_argument);
}

TEST(ConstraintTest, BodiesAndFramesMayBeAbsent)
{
    RigidBodyRef a(new RigidBody("a"));
    FrameRef frameA(new Frame());
    FrameRef frameB(new Frame());
    HingeRef hinge(new Hinge(a.get(), frameA.get(), nullptr, frameB.get()));
    EXPECT_EQ(hinge->getBodyAt(0), a.get());
    // Null means an absent body here and an index out of range in the next check, so the result
    // alone does not tell the two apart.
    EXPECT_EQ(hinge->getBodyAt(1), nullptr);
    EXPECT_EQ(hinge->getBodyAt(2), nullptr);
    // The joint uses the very frames it was given, not copies, so moving one later moves the
    // attachment.
    EXPECT_EQ(hinge->getAttachmentPair()->getAttachment(0)->getFrame(), frameA.get());
    EXPECT_EQ(hinge->getAttachmentPair()->getAttachment(1)->getFrame(), frameB.get());
    EXPECT_EQ(hinge->getAttachmentPair()->getAttachment(2), nullptr);

    // Without frames each attachment must still have one, with the identity as its local matrix.
    // Side 0 has a body and side 1 has none, which covers both situations.
    BallJointRef ball(new BallJoint(a.get(), nullptr, nullptr, nullptr));
    for (std::size_t i = 0; i < 2; ++i) {
        const Frame* frame = ball->getAttachmentPair()->getAttachment(i)->getFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getLocalMatrix(), AffineMatrix4x4());
    }
}

TEST(ConstraintTest, EnableAndSolveType)
{
    LockJointRef lock(new LockJoint(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(lock->getEnable());
    EXPECT_EQ(lock->getSolveType(), defaults::solveType);
    lock->setEnable(false);
    EXPECT_FALSE(lock->getEnable());
    // The cases run in order on one joint, so a refused value must leave the last accepted one: 0
    // and 6 leave 4, and -1 leaves 5.
    const struct {
        int given;
        bool accepted;
        int result;
    } cases[] = {{4, true, 4}, {0, false, 4}, {6, false, 4}, {5, true, 5}, {-1, false, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(lock->setSolveType(c.given), c.accepted) << c.given;
        EXPECT_EQ(lock->getSolveType(), c.result);
    }
}

TEST(ConstraintTest, RefusedSlackValuesChangeNothing)
{
    SlackHingeJointRef hinge(new SlackHingeJoint(nullptr, nullptr, nullptr, nullptr));
    SlackPrismaticJointRef prismatic(new SlackPrismaticJoint(nullptr, nullptr, nullptr, nullptr));
    // Valid values go in first, each different, so the checks at the end can tell an untouched
    // joint from one that was partly written or reset.
    ASSERT_TRUE(hinge->setSlackParameters(Vec3(0.001, 0.002, 0.003), 0.01));
    ASSERT_TRUE(prismatic->setSlackParameters(Vec2(0.001, 0.002), 0.01));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case spoils a single value with a negative number, a NaN or an infinity, and keeps the
    // others valid. A check that skipped one component would let its case through.
    const struct {
        Vec3 distances;
        double angle;
    } refused[] = {
        {{-0.1, 0, 0}, 0.1}, {{0, -0.1, 0}, 0.1}, {{0, 0, -0.1}, 0.1},   {{0, 0, 0}, -0.1},
        {{nan, 0, 0}, 0.1},  {{0, 0, 0}, nan},    {{HUGE_VAL, 0, 0}, 0}, {{0, 0, 0}, HUGE_VAL},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(hinge->setSlackParameters(r.distances, r.angle));
        // The prismatic takes two distances. The case whose bad value is z would be valid for it,
        // so that one is left out.
        if (r.distances.z == 0.0) {
            EXPECT_FALSE(
                prismatic->setSlackParameters(Vec2(r.distances.x, r.distances.y), r.angle));
        }
    }
    EXPECT_EQ(hinge->getSlackDistances(), Vec3(0.001, 0.002, 0.003));
    EXPECT_EQ(hinge->getSlackAngle(), 0.01);
    EXPECT_EQ(prismatic->getSlackDistances(), Vec2(0.001, 0.002));
    EXPECT_EQ(prismatic->getSlackAngle(), 0.01);
    // Zero is the lower bound and is itself allowed, both for the distances and for the angle.
    EXPECT_TRUE(hinge->setSlackParameters(Vec3(), 0.0));
}

TEST(ConstraintTest, AssemblyListsConstraintsInAddOrderAndFindsThemByName)
{
    kvoSDK::AssemblyRef root(new kvoSDK::Assembly("root"));
    kvoSDK::AssemblyRef child(new kvoSDK::Assembly("child"));
    ASSERT_TRUE(root->add(child.get()));
    HingeRef hinge(new Hinge(nullptr, nullptr, nullptr, nullptr));
    hinge->setName("joint");
    BallJointRef ball(new BallJoint(nullptr, nullptr, nullptr, nullptr));
    ball->setName("ball");
    LockJointRef deep(new LockJoint(nullptr, nullptr, nullptr, nullptr));
    deep->setName("deep");

    // The ball goes in before the hinge, the reverse of their creation, so the list must follow
    // the calls to add.
    EXPECT_TRUE(root->add(ball.get()));
    EXPECT_TRUE(root->add(hinge.get()));
    EXPECT_FALSE(root->add(hinge.get()));
    EXPECT_FALSE(root->add(static_cast<Constraint*>(nullptr)));
    EXPECT_TRUE(child->add(deep.get()));
    ASSERT_EQ(root->getConstraints().size(), 2u);
    EXPECT_EQ(root->getConstraints()[0], ball);
    EXPECT_EQ(root->getConstraints()[1], hinge);
    EXPECT_EQ(root->getConstraint("joint"), hinge.get());
    // The lock is a member of child, so root finds it only when the search is recursive.
    EXPECT_EQ(root->getConstraint("deep"), nullptr);
    EXPECT_EQ(root->getConstraint("deep", true), deep.get());

    // A joint of another kind is no one-degree-of-freedom joint, even found by its name.
    EXPECT_EQ(root->getConstraint1DOF("joint"), hinge.get());
    // The answer is null both for a joint of another kind and for a name that does not exist, so a
    // caller who needs to know which must ask getConstraint.
    EXPECT_EQ(root->getConstraint1DOF("ball"), nullptr);
    EXPECT_EQ(root->getConstraint1DOF("deep", true), nullptr);
    EXPECT_EQ(root->getConstraint1DOF("missing", true), nullptr);
}

// Listing a joint's built-in controllers makes none: only those asked for before are listed,
// in the order motor, range, lock, friction, per coordinate.
TEST(ConstraintTest, ListingBuiltInControllersMakesNone)
{
    HingeRef hinge(new Hinge(nullptr, nullptr, nullptr, nullptr));
    CylindricalJointRef cylindrical(new CylindricalJoint(nullptr, nullptr, nullptr, nullptr));
    LockJointRef lock(new LockJoint(nullptr, nullptr, nullptr, nullptr));
    // The visitor hands out references, and their addresses are gathered in the order of the
    // visit. Taking the joint as const shows that listing needs no right to change it.
    const auto listed = [](const Constraint& joint) {
        std::vector<ElementaryConstraint*> controllers;
        joint.forEachBuiltInController(
            [&controllers](ElementaryConstraint& each) { controllers.push_back(&each); });
        return controllers;
    };
    EXPECT_TRUE(listed(*hinge).empty());
    // A controller made during the first listing might not show until the next one, so the listing
    // is repeated.
    EXPECT_TRUE(listed(*hinge).empty()) << "listing made a controller";
    // Friction is asked for before the motor, yet the motor must be listed first: the order is
    // fixed and does not follow the requests.
    FrictionController* friction = hinge->getFrictionController();
    TargetSpeedController* motor = hinge->getMotor1D();
    EXPECT_EQ(listed(*hinge), (std::vector<ElementaryConstraint*>{motor, friction}));

    // The coordinate counts before the kind of controller. The range of coordinate 0 precedes the
    // lock of coordinate 1, although the lock was asked for first.
    LockController* rotationalLock = cylindrical->getLock1D(1);
    RangeController* translationalRange = cylindrical->getRange1D(0);
    EXPECT_EQ(listed(*cylindrical),
              (std::vector<ElementaryConstraint*>{translationalRange, rotationalLock}));
    // A lock joint has no free coordinate and so nothing to list.
    EXPECT_TRUE(listed(*lock).empty());
}

// Before any step the coordinate is where the attachment frames place the bodies: the first
// frame against the second, about (or along) the second's main axis.
TEST(ConstraintTest, TheCoordinateBeforeAStepIsThatOfTheAttachmentFrames)
{
    const double pi = std::acos(-1.0);
    const Quat aboutZ = Quat::fromAxisAngle(Vec3(0, 0, 1), 0.7);
    // The second frame's main axis along the world's x: turned about x, sliding along x.
    const Quat zToX = Quat::fromAxisAngle(Vec3(0, 1, 0), pi / 2);
    struct Case {
        const char* name;
        bool prismatic;
        Quat bodyRotation;
        Vec3 bodyPosition;
        Quat frame2Rotation;
        double expected;
    };
    // A turn of 4 rad is beyond pi and reads as 4 - 2 pi, about -2.28. In the last case the body
    // also stands 3 off the axis along y, which must not count: the slide is the x part, -0.25.
    const Case cases[] = {
        {"hinge at rest", false, Quat(), Vec3(), Quat(), 0.0},
        {"hinge turned", false, aboutZ, Vec3(), Quat(), 0.7},
        {"hinge turned back", false, Quat::fromAxisAngle(Vec3(0, 0, 1), -2.5), Vec3(), Quat(),
         -2.5},
        {"beyond a half turn reads within one", false, Quat::fromAxisAngle(Vec3(0, 0, 1), 4.0),
         Vec3(), Quat(), 4.0 - 2 * pi},
        {"hinge about x", false, Quat::fromAxisAngle(Vec3(1, 0, 0), 0.3), Vec3(), zToX, 0.3},
        {"prismatic along z", true, Quat(), Vec3(0, 0, 1.5), Quat(), 1.5},
        {"prismatic along x", true, Quat(), Vec3(-0.25, 3, 0), zToX, -0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first side has a body. The second frame hangs on none and stays in the world,
        // so the body's placement alone makes the coordinate.
        RigidBodyRef body(new RigidBody());
        body->getFrame()->setLocalRotate(c.bodyRotation);
        body->getFrame()->setLocalTranslate(c.bodyPosition);
        // The body's attachment frame keeps the second's orientation at rest.
        FrameRef frame1(new Frame());
        // Both frames get the same rotation, so at rest they agree and the coordinate is zero.
        // Otherwise the cases with the axis along x would start with an offset.
        frame1->setLocalRotate(c.frame2Rotation);
        FrameRef frame2(new Frame());
        frame2->setLocalRotate(c.frame2Rotation);
        // The common base lets the checks below serve both kinds of joint.
        ref_ptr<Constraint1DOF> joint;
        if (c.prismatic) {
            joint = new Prismatic(body.get(), frame1.get(), nullptr, frame2.get());
        } else {
            joint = new Hinge(body.get(), frame1.get(), nullptr, frame2.get());
        }
        // No state has been written yet, so getAngle must agree with the angle measured from the
        // frames.
        EXPECT_NEAR(joint->getAttachmentAngle(), c.expected, 1e-12);
        EXPECT_NEAR(joint->getAngle(), c.expected, 1e-12);
        EXPECT_EQ(joint->getCurrentSpeed(), 0.0);
    }
}

// After a step the coordinate is what the physics backend wrote, whole turns and all, however
// the frames stand.
TEST(ConstraintTest, AWrittenStateReplacesTheMeasuredOne)
{
    HingeRef hinge(new Hinge(nullptr, nullptr, nullptr, nullptr));
    // 7.5 is more than a full turn. An angle measured from frames would be folded to about 1.22,
    // so the exact value shows that the written state is kept as it is.
    hinge->setCurrentState(7.5, -2.0);
    EXPECT_EQ(hinge->getAngle(), 7.5);
    EXPECT_EQ(hinge->getCurrentSpeed(), -2.0);
    // The attachment angle is still measured. Both frames are at the identity, so it stays 0
    // whatever was written.
    EXPECT_EQ(hinge->getAttachmentAngle(), 0.0);
}

// Every row and controller reports the force of the last step: 0 before one, NaN beyond its rows.
TEST(ConstraintTest, CurrentForcesAreKeptPerRow)
{
    HingeRef hinge(new Hinge(nullptr, nullptr, nullptr, nullptr));
    // The hinge's first elementary constraint holds its three translations, so its rows are 0 to 2
    // and 3 is the first beyond them.
    ElementaryConstraint& translations = *hinge->getElementaryConstraint(0);
    TargetSpeedController& motor = *hinge->getMotor1D();
    EXPECT_EQ(motor.getCurrentForce(0), 0.0);
    EXPECT_TRUE(std::isnan(motor.getCurrentForce(1)));
    EXPECT_TRUE(motor.setCurrentForce(-3.0));
    // The motor has one row, so this write is refused, and the force of -3 in row 0 must survive
    // it.
    EXPECT_FALSE(motor.setCurrentForce(1.0, 1));
    EXPECT_EQ(motor.getCurrentForce(), -3.0);
    // Only the last row is written, and row 0 must still read 0, which shows that each row has a
    // force of its own.
    EXPECT_TRUE(translations.setCurrentForce(4.0, 2));
    EXPECT_EQ(translations.getCurrentForce(2), 4.0);
    EXPECT_EQ(translations.getCurrentForce(0), 0.0);
    EXPECT_TRUE(std::isnan(translations.getCurrentForce(3)));
}

} // namespace
} // namespace kvo
