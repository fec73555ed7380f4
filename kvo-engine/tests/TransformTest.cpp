// Row-vector transforms, quaternions and frame chains.

#include "ExpectNear.h"

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Frame.h"
#include "kvo/Quat.h"
#include "kvo/RigidBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kvo {
namespace {

// Checks the chain from quaternion to matrix to frame: a rotation is built from an axis and angle,
// written into a matrix, read back, stored in a frame and combined with parent frames. Comparisons
// allow for rounding except where a value must be exact, as for identity and for a stored rotation
// set again. The later tests cover the links between frames, where a cycle must be refused, and
// the link from a frame back to its body.
constexpr double halfPi = std::numbers::pi / 2.0;
constexpr double tolerance = 1e-12;

// The same rotation: q and -q both count.
void expectSameRotation(const Quat& actual, const Quat& expected)
{
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, so its size is 1 when they agree. Both inputs must have unit length. The cosine
    // is flat near 1, so a tolerance of 1e-12 still admits an angle of about 2.8e-6 radians.
    const double dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z +
                       actual.w * expected.w;
    EXPECT_NEAR(std::abs(dot), 1.0, tolerance);
}

// -0.0 == 0.0 holds, so an equality check cannot see a negative zero; the sign bit has to be read.
bool allPositiveZerosOrNonZero(const Quat& q)
{
    for (double c : {q.x, q.y, q.z, q.w}) {
        if (c == 0.0 && std::signbit(c)) {
            return false;
        }
    }
    return true;
}

TEST(TransformTest, RowVectorsWithTranslationInTheFourthRow)
{
    AffineMatrix4x4 m;
    m.setRotate(Quat::fromAxisAngle({0, 0, 1}, halfPi));
    m.setTranslate({10, 20, 30});
    // Rows are the rotated axes: x goes to y.
    EXPECT_NEAR(m(0, 1), 1.0, tolerance);
    EXPECT_NEAR(m(1, 0), -1.0, tolerance);
    EXPECT_EQ(m(3, 0), 10.0);
    EXPECT_EQ(m(3, 2), 30.0);
    // The point turns to (0, 1, 0) and then gains the translation, giving (10, 21, 30). The vector
    // is a direction, so it turns without being moved.
    expectNear(m.transformPoint({1, 0, 0}), {10, 21, 30});
    expectNear(m.transformVector({1, 0, 0}), {0, 1, 0});
}

TEST(TransformTest, InAProductTheLeftMatrixAppliesFirst)
{
    const AffineMatrix4x4 turn(Quat::fromAxisAngle({0, 0, 1}, halfPi), {});
    const AffineMatrix4x4 shift(Quat(), {1, 0, 0});
    // Shift then turn: (1, 0, 0) -> (2, 0, 0) -> (0, 2, 0).
    expectNear((shift * turn).transformPoint({1, 0, 0}), {0, 2, 0});
    // Turn then shift: (1, 0, 0) -> (0, 1, 0) -> (1, 1, 0).
    expectNear((turn * shift).transformPoint({1, 0, 0}), {1, 1, 0});
    expectNear((turn * turn.inverse()).transformPoint({3, 4, 5}), {3, 4, 5});
}

TEST(TransformTest, QuaternionMatrixQuaternionKeepsTheRotation)
{
    // Half turns bring w close to zero, where a conversion that divides by w loses its accuracy.
    // At 1.5 pi, w is cos(135°), about -0.71, so the result must come back with the opposite sign.
    // Two axes are not of unit length, and the comparison works only if fromAxisAngle normalises
    // them.
    const struct {
        Vec3 axis;
        double angle;
    } cases[] = {
        {{0, 0, 1}, 0.0},
        {{0, 0, 1}, halfPi},
        {{1, 0, 0}, std::numbers::pi},
        {{0, 1, 0}, -halfPi},
        {{1, 1, 1}, 2.0},
        {{1, -2, 0.5}, 3.0},
        {{0, 1, 0}, std::numbers::pi},
        {{0, 0, 1}, 1.5 * std::numbers::pi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const Quat q = Quat::fromAxisAngle(c.axis, c.angle);
        AffineMatrix4x4 m;
        m.setRotate(q);
        const Quat back = m.getRotate();
        expectSameRotation(back, q);
        // q and -q are the same rotation; getRotate has to settle on the one whose w is not
        // negative.
        EXPECT_GE(back.w, 0.0);
        EXPECT_TRUE(allPositiveZerosOrNonZero(back));
    }
}

TEST(TransformTest, IdentityIsExactWithPositiveZeros)
{
    const Quat fromMatrix = AffineMatrix4x4().getRotate();
    EXPECT_EQ(fromMatrix, Quat(0, 0, 0, 1));
    EXPECT_TRUE(allPositiveZerosOrNonZero(fromMatrix));
    // Negating all four components gives +0, +0, +0 and 1. The sign check is separate because the
    // equality below would accept negative zeros.
    EXPECT_TRUE(allPositiveZerosOrNonZero(Quat(-0.0, -0.0, -0.0, -1.0).normalized()));
    EXPECT_EQ(Quat(-0.0, -0.0, -0.0, -1.0).normalized(), Quat(0, 0, 0, 1));
}

TEST(TransformTest, FrameStoresNormalisedRotationAndIdentityForBadOnes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // {0, 0, 3, 4} has length 5 and becomes {0, 0, 0.6, 0.8}. A zero quaternion has no direction
    // to normalise, and NaN or infinity cannot be scaled to length 1, so these become identity.
    const struct {
        Quat given;
        Quat stored;
    } cases[] = {
        {{0, 0, 0, 2}, {0, 0, 0, 1}},     {{0, 0, 0, -1}, {0, 0, 0, 1}},
        {{0, 0, 3, 4}, {0, 0, 0.6, 0.8}}, {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{nan, 0, 0, 1}, {0, 0, 0, 1}},   {{0, inf, 0, 1}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        Frame frame;
        frame.setLocalRotate(c.given);
        EXPECT_NEAR(frame.getLocalRotate().x, c.stored.x, tolerance);
        EXPECT_NEAR(frame.getLocalRotate().y, c.stored.y, tolerance);
        EXPECT_NEAR(frame.getLocalRotate().z, c.stored.z, tolerance);
        EXPECT_NEAR(frame.getLocalRotate().w, c.stored.w, tolerance);
    }
}

// A frame set from its own rotation keeps it bit for bit, so that a stored rotation reads back
// exactly (scene files rely on it).
TEST(TransformTest, NormalisingANormalisedRotationChangesNothing)
{
    // Lengths such as the square root of 2 are inexact in binary, so dividing by a recomputed
    // length could change the last bit at each pass. The final entry already has unit length but a
    // negative w.
    const Quat given[] = {
        {0, 0, 1, 1},          {1, 1, 1, 1},
        {0.1, -0.2, 0.3, 0.9}, Quat::fromAxisAngle({1, 2, 3}, 0.7),
        {1e-3, 0, 0, 1},       {-0.5, 0.5, -0.5, -0.5},
    };
    for (const auto& q : given) {
        Frame frame;
        frame.setLocalRotate(q);
        const Quat stored = frame.getLocalRotate();
        // The stored value is fed back in and compared without a tolerance; a change of one bit
        // fails.
        frame.setLocalRotate(stored);
        EXPECT_EQ(frame.getLocalRotate(), stored) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}

TEST(TransformTest, ChildOfTurnedParentIsPlacedInWorldTerms)
{
    ref_ptr<Frame> parent(new Frame());
    ref_ptr<Frame> child(new Frame());
    parent->setLocalRotate(Quat::fromAxisAngle({0, 0, 1}, halfPi));
    parent->setLocalTranslate({0, 0, 5});
    child->setLocalTranslate({1, 0, 0});
    child->setLocalRotate(Quat::fromAxisAngle({0, 0, 1}, halfPi));
    ASSERT_TRUE(child->setParent(parent.get()));
    // The child's offset (1, 0, 0) is turned by the parent to (0, 1, 0), then lifted by the
    // parent's translation to (0, 1, 5). The local values were set before setParent, which keeps
    // them and reads them relative to the new parent.
    expectNear(child->getTranslate(), {0, 1, 5});
    expectSameRotation(child->getRotate(), Quat::fromAxisAngle({0, 0, 1}, std::numbers::pi));
    expectSameRotation(child->getMatrix().getRotate(), child->getRotate());
}

TEST(TransformTest, FrameParentsNeverFormACycle)
{
    ref_ptr<Frame> a(new Frame());
    ref_ptr<Frame> b(new Frame());
    ref_ptr<Frame> c(new Frame());
    ASSERT_TRUE(b->setParent(a.get()));
    ASSERT_TRUE(c->setParent(b.get()));
    // c is below b and b below a, so putting a below c would close a loop that a walk up the
    // parents would never leave.
    EXPECT_FALSE(a->setParent(c.get()));
    EXPECT_FALSE(a->setParent(a.get()));
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_TRUE(c->setParent(nullptr));
    // Once c is detached the same request is valid: the chain becomes b below a below c.
    EXPECT_TRUE(a->setParent(c.get()));
}

// A frame keeps count of the frames it is the parent of, so that one without any takes a new
// parent without a search: the count follows every change of parent and every frame that dies.
TEST(TransformTest, CyclesAreRefusedWhateverTheChildrenDid)
{
    ref_ptr<Frame> a(new Frame());
    ref_ptr<Frame> b(new Frame());
    ref_ptr<Frame> c(new Frame());
    ASSERT_TRUE(b->setParent(a.get()));
    ASSERT_TRUE(c->setParent(a.get()));
    // b moves below c: a still has c, and c now has b.
    ASSERT_TRUE(b->setParent(c.get()));
    EXPECT_FALSE(a->setParent(b.get()));
    EXPECT_FALSE(c->setParent(b.get()));
    // Setting the parent it already has must leave c's count of children intact. If it fell to
    // zero, the next line would skip the search and accept a loop.
    ASSERT_TRUE(b->setParent(b->getParent()));
    EXPECT_FALSE(c->setParent(b.get()));
    {
        // A child that dies leaves its parent childless again.
        ref_ptr<Frame> d(new Frame());
        ASSERT_TRUE(d->setParent(b.get()));
        EXPECT_FALSE(b->setParent(d.get()));
    }
    // The chain is taken apart and rebuilt the other way up, a below c below b. The last attempt,
    // b below a, would close it, and must leave b without a parent.
    ASSERT_TRUE(c->setParent(nullptr));
    EXPECT_TRUE(b->setParent(nullptr));
    EXPECT_TRUE(c->setParent(b.get()));
    EXPECT_TRUE(a->setParent(c.get()));
    EXPECT_FALSE(b->setParent(a.get()));
    EXPECT_EQ(b->getParent(), nullptr);
}

TEST(TransformTest, SetLocalMatrixReadsRotationAndTranslation)
{
    Frame frame;
    const AffineMatrix4x4 m(Quat::fromAxisAngle({1, 0, 0}, 0.5), {1, 2, 3});
    frame.setLocalMatrix(m);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The matrix passes through a stored quaternion on its way back, so its elements are
            // compared within the tolerance.
            EXPECT_NEAR(frame.getLocalMatrix()(i, j), m(i, j), tolerance);
        }
    }
}

TEST(TransformTest, OnlyABodyFrameKnowsItsBody)
{
    ref_ptr<RigidBody> body(new RigidBody("b"));
    EXPECT_EQ(body->getFrame()->getRigidBody(), body.get());
    EXPECT_EQ(body->getCmFrame()->getRigidBody(), nullptr);
    ref_ptr<Frame> frame = body->getFrame();
    // The frame is held by its own reference and outlives the body, so its pointer back must be
    // cleared when the body dies or it would dangle.
    body = nullptr;
    EXPECT_EQ(frame->getRigidBody(), nullptr);
}

} // namespace
} // namespace kvo
