// Our articulated-body pass against the physics library's own, on random trees of each joint
// kind (and of all kinds at once) on a fixed and on a free base, moving and pushed by forces and
// torques on every body and joint: the accelerations agree to rounding. The coordinates and link
// frames of the integration's stages agree with the library's stepping bit for bit.

#include "kvoBullet/articulations/FreeMotion.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace kvoBullet {
namespace {

// The order matters: `build` casts a number from 0 to 3 to a kind, so the four real kinds come
// first and `Any` last.
enum class Kind { Revolute, Prismatic, Spherical, Fixed, Any };

// Draws trees and their states from one generator, so each draw shifts all that follow: an added
// or reordered draw changes every later tree of a test. C++ leaves the order of evaluating
// function arguments open, so the same seed may give other trees under another compiler.
struct RandomTree {
    std::mt19937 random;
    std::uniform_real_distribution<double> unit{-1.0, 1.0};

    double number() { return unit(random); }
    btVector3 vector() { return btVector3(number(), number(), number()); }
    btQuaternion turn()
    {
        return btQuaternion(number(), number(), number(), number()).normalized();
    }
    // Each moment lies between 0.1 and 1.1, away from zero, so that no link's inertia is singular.
    btVector3 moments()
    {
        return btVector3(0.1 + std::abs(number()), 0.1 + std::abs(number()),
                         0.1 + std::abs(number()));
    }

    // A tree of up to eight links, each joined to an earlier one or the base.
    void build(btMultiBody& body, Kind kind)
    {
        for (int i = 0; i < body.getNumLinks(); ++i) {
            // Gives -1, the base, up to i - 1: link 0 hangs from the base, link 3 from the base or
            // one of links 0 to 2. A parent thus has a lower index than its child, the order in
            // which the library's passes walk the links.
            const int parent = static_cast<int>(random() % static_cast<unsigned>(i + 1)) - 1;
            const double mass = 0.5 + std::abs(number());
            // For `Any` each link draws a kind of its own, so joints of different sizes mix within
            // a tree.
            const int pick =
                kind == Kind::Any ? static_cast<int>(random() % 4) : static_cast<int>(kind);
            switch (static_cast<Kind>(pick)) {
            case Kind::Revolute:
                // The library takes the joint axis as a unit vector, hence the normalizing here
                // and for the prismatic joint.
                body.setupRevolute(i, mass, moments(), parent, turn(), vector().normalized(),
                                   vector(), vector(), true);
                break;
            case Kind::Prismatic:
                body.setupPrismatic(i, mass, moments(), parent, turn(), vector().normalized(),
                                    vector(), vector(), true);
                break;
            case Kind::Spherical:
                body.setupSpherical(i, mass, moments(), parent, turn(), vector(), vector(), true);
                break;
            default:
                body.setupFixed(i, mass, moments(), parent, turn(), vector(), vector());
                break;
            }
        }
        // Sizes the velocity storage and sets the links' offsets from their joints' degrees of
        // freedom, so it follows every joint's setup and precedes the velocities set below.
        body.finalizeMultiDof();
        // The library damps velocities by default and clamps each coordinate's speed. Without
        // damping, and with the limit out of reach, its velocity changes come from the forces and
        // the motion alone.
        body.setLinearDamping(0.0);
        body.setAngularDamping(0.0);
        body.setMaxCoordinateVelocity(1e30);
        body.setUseGyroTerm(true);
        body.setBaseWorldTransform(btTransform(turn(), vector()));
        if (!body.hasFixedBase()) {
            body.setBaseOmega(2.0 * vector());
            body.setBaseVel(2.0 * vector());
            body.addBaseForce(vector());
            body.addBaseTorque(vector());
        }
        for (int i = 0; i < body.getNumLinks(); ++i) {
            btMultibodyLink& link = body.getLink(i);
            // A spherical joint has four position numbers, a unit quaternion, but three
            // velocities. A fixed joint has neither and falls through both branches.
            if (link.m_jointType == btMultibodyLink::eSpherical) {
                const btQuaternion q = turn();
                const double position[4] = {q.x(), q.y(), q.z(), q.w()};
                const double velocity[3] = {2.0 * number(), 2.0 * number(), 2.0 * number()};
                body.setJointPosMultiDof(i, position);
                body.setJointVelMultiDof(i, velocity);
            } else if (link.m_dofCount == 1) {
                body.setJointPos(i, 3.0 * number());
                body.setJointVel(i, 2.0 * number());
            }
            for (int k = 0; k < link.m_dofCount; ++k) {
                link.m_jointTorque[k] = number();
            }
            // No world steps these bodies, so each link's weight is applied by hand as a force,
            // with a random push on top.
            body.addLinkForce(i, btVector3(0, 0, -9.8 * link.m_mass) + vector());
            body.addLinkTorque(i, vector());
        }
    }
};

// Calls `check(body, fixedBase, trial)` on random trees of one to eight links, 20 of each joint
// kind on a fixed base and 20 on a free one.
template <typename Check>
void forEachRandomTree(RandomTree& tree, Check check)
{
    // Five kinds, two bases and 20 trials make 200 trees, each a new body, so `check` is free to
    // change the one it gets.
    for (const Kind kind :
         {Kind::Revolute, Kind::Prismatic, Kind::Spherical, Kind::Fixed, Kind::Any}) {
        for (const bool fixedBase : {true, false}) {
            for (int trial = 0; trial < 20; ++trial) {
                SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", fixed "
                                                << fixedBase << ", trial " << trial);
                const int links = 1 + static_cast<int>(tree.random() % 8);
                btMultiBody body(links, fixedBase ? 0.0 : 2.0,
                                 fixedBase ? btVector3(0, 0, 0) : tree.moments(), fixedBase, false);
                tree.build(body, kind);
                check(body, fixedBase, trial);
            }
        }
    }
}

TEST(FreeMotionTest, AccelerationsAreThoseOfTheLibrarysOwnPass)
{
    RandomTree tree{std::mt19937(7)};
    // One object serves all the trees, whose sizes go up and down, so anything it keeps from a
    // larger tree must not show in a smaller one's result.
    FreeMotion motion;
    forEachRandomTree(tree, [&](btMultiBody& body, bool, int) {
        // The base's six velocities, angular then linear, lead the vector even when the base is
        // fixed.
        const int count = body.getNumDofs() + 6;
        // A copy, since the library's pass below changes the body's velocities in place; our pass
        // has to run before it for the same reason.
        const std::vector<double> start(body.getVelocityVector(), body.getVelocityVector() + count);
        std::vector<double> ours(static_cast<std::size_t>(count));
        motion.accelerations(body, body.getWorldToBaseRot(), start.data(), ours.data());
        // The library's pass adds its accelerations times the step to the velocities.
        btAlignedObjectArray<btScalar> scalars;
        btAlignedObjectArray<btVector3> vectors;
        btAlignedObjectArray<btMatrix3x3> matrices;
        // With a step of 1 the change in velocity is the acceleration itself. The first `false`
        // asks for the full pass rather than the one for constraints.
        body.computeAccelerationsArticulatedBodyAlgorithmMultiDof(1.0, scalars, vectors, matrices,
                                                                  false, false, false);
        // The tolerance follows the tree's largest acceleration, as rounding in one coordinate
        // spreads to the others: 250 allows 2.5e-8. Starting at 1 keeps it at 1e-10 or more where
        // nothing accelerates.
        double largest = 1.0;
        for (int k = 0; k < count; ++k) {
            largest = std::max(largest, std::abs(body.getVelocityVector()[k] - start[k]));
        }
        for (int k = 0; k < count; ++k) {
            EXPECT_NEAR(ours[k], body.getVelocityVector()[k] - start[k], 1e-10 * largest)
                << "coordinate " << k;
        }
    });
}

// The bits of the coordinates and of the links' cached frames.
std::vector<std::uint64_t> stepBits(const btMultiBody& body, const std::vector<double>& at)
{
    // Comparing bits tells -0.0 from 0.0, which `==` on doubles does not.
    std::vector<std::uint64_t> bits;
    for (const double value : at) {
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    }
    for (int i = 0; i < body.getNumLinks(); ++i) {
        const btMultibodyLink& link = body.getLink(i);
        const btQuaternion& q = link.m_cachedRotParentToThis;
        const btVector3& r = link.m_cachedRVector;
        for (const double value : {q.x(), q.y(), q.z(), q.w(), r.x(), r.y(), r.z()}) {
            bits.push_back(std::bit_cast<std::uint64_t>(value));
        }
    }
    return bits;
}

TEST(FreeMotionTest, StagesAreSteppedAsTheLibraryStepsThem)
{
    RandomTree tree{std::mt19937(11)};
    forEachRandomTree(tree, [&](btMultiBody& body, bool fixedBase, int trial) {
        // A fixed base also unturned, its zeros of either sign, as bases stand on the
        // world.
        if (fixedBase && trial % 3 > 0) {
            // Trials 0, 3, 6 and so on keep the random turn, 1, 4, 7 take negative zeros and 2, 5,
            // 8 positive ones.
            const double zero = trial % 3 == 1 ? -0.0 : 0.0;
            body.setWorldToBaseRot(btQuaternion(zero, zero, zero, 1.0));
        }
        // Laid out as the library's stepping expects: the world-to-base quaternion in 0 to 3, the
        // base's position in 4 to 6, then each joint's coordinates from 7 plus its offset.
        std::vector<double> start(static_cast<std::size_t>(body.getNumPosVars() + 7));
        const btQuaternion turn = body.getWorldToBaseRot();
        start[0] = turn.x();
        start[1] = turn.y();
        start[2] = turn.z();
        start[3] = turn.w();
        for (int k = 0; k < 3; ++k) {
            start[static_cast<std::size_t>(4 + k)] = body.getBasePos()[k];
        }
        for (int i = 0; i < body.getNumLinks(); ++i) {
            const btMultibodyLink& link = body.getLink(i);
            for (int k = 0; k < link.m_posVarCount; ++k) {
                start[static_cast<std::size_t>(7 + link.m_cfgOffset + k)] = link.m_jointPos[k];
            }
        }
        std::vector<double> velocity(body.getVelocityVector(),
                                     body.getVelocityVector() + body.getNumDofs() + 6);
        // A fixed base's zero velocities, of either sign.
        for (int k = 0; k < 6 && fixedBase; ++k) {
            // The sign can survive a sum: -0.0 + -0.0 is -0.0, but 0.0 + -0.0 is 0.0.
            velocity[static_cast<std::size_t>(k)] = tree.number() < 0.0 ? -0.0 : 0.0;
        }
        const double step = 0.1 * std::abs(tree.number());
        std::vector<double> ours(start.size());
        FreeMotion::stepCoordinates(body, step, start.data(), ours.data(), velocity.data());
        // Read before the library steps, because its stepping rewrites the links' cached frames in
        // the same body.
        const std::vector<std::uint64_t> ourBits = stepBits(body, ours);
        std::vector<double> theirs = start;
        // Steps the array it is given in place, hence the copy of `start`.
        body.stepPositionsMultiDof(step, theirs.data(), velocity.data());
        // No tolerance: even a reordering of sums that is equal on paper can change the last bit
        // and fail here.
        EXPECT_EQ(ourBits, stepBits(body, theirs));
    });
}

} // namespace
} // namespace kvoBullet
