// The boxed solve of a block of rows: the impulses that meet every row's target within its
// bounds, at each size a block has, with rows taken out of order for their pivots, a row held at
// its bound while the others are solved again, and a singular block refused; and contacts solved
// together, refused where they would throw their body.

#include "kvoBullet/solver/RowBlocks.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btSolverConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <gtest/gtest.h>

#include <vector>

namespace kvoBullet {
namespace {

struct Case {
    const char* what;
    std::vector<std::vector<double>> m;
    std::vector<double> rhs;
    // The lower bound of every row (the upper ones are far).
    double lower;
    bool solvable;
    std::vector<double> x;
};

TEST(RowBlocksTest, TheBoxedSolveMeetsEachRowWithinItsBounds)
{
    const std::vector<Case> cases = {
        {"two rows, pivots swapped", {{0, 1}, {1, 0}}, {2, 3}, -100, true, {3, 2}},
        {"three rows", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, {6, 10, 8}, -100, true, {1, 2, 3}},
        {"four rows, the first held at its bound",
         {{2, 1, 0, 0}, {1, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}},
         {-1, 4, 2, 2},
         0,
         true,
         {0, 2, 1, 1}},
        {"five rows, each pivot from the far end",
         {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}},
         {1, 2, 3, 4, 5},
         -100,
         true,
         {5, 4, 3, 2, 1}},
        {"two equal rows", {{1, 1}, {1, 1}}, {1, 1}, -100, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.rhs.size());
        double m[maxBlockRows][maxBlockRows] = {};
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                m[i][j] = c.m[i][j];
            }
        }
        const std::vector<double> lower(n, c.lower);
        const std::vector<double> upper(n, 100.0);
        std::vector<double> x(n);
        ASSERT_EQ(solveBoxed(m, c.rhs.data(), lower.data(), upper.data(), n, x.data()), c.solvable);
        for (int i = 0; c.solvable && i < n; ++i) {
            EXPECT_NEAR(x[i], c.x[i], 1e-12) << "row " << i;
        }
    }
}

// A contact of a box against the fixed body: where it touches (from the box's centre), the way
// it pushes the box, and the velocity along that its target asks.
struct Touch {
    btVector3 at;
    btVector3 normal;
    double target;
};

struct ContactCase {
    const char* what;
    std::vector<Touch> touches;
    // Whether the block is taken, and then the most the box may move at (m/s).
    bool taken;
    double fastest;
};

TEST(RowBlocksTest, ContactsSolvedTogetherNeverThrowTheirBodyFasterThanTheyAsk)
{
    // A 0.2 m box of 2.6 kg at rest, touched by contacts on the fixed body and solved together.
    // Wedged between two needles that face each other within half a degree, asked to leave one
    // at 0.36 m/s while the other lets it come no closer than 0.24 m/s, the rows could be met
    // only by a motion across them of metres a second: the block met them with opposing impulses
    // of hundreds of N s and threw the box at 15 m/s. Such a block is refused, the box left as
    // it was, for the sweeps to solve the rows one by one.
    const double level = std::sin(0.004);
    const std::vector<ContactCase> cases = {
        {"a face landing on four corners",
         {{{0.1, 0.1, -0.1}, {0, 0, 1}, 0.5},
          {{-0.1, 0.1, -0.1}, {0, 0, 1}, 0.5},
          {{0.1, -0.1, -0.1}, {0, 0, 1}, 0.5},
          {{-0.1, -0.1, -0.1}, {0, 0, 1}, 0.5}},
         true,
         0.5 + 1e-9},
        {"wedged between two needles, asked to leave one that the other holds it from leaving",
         {{{0.1, 0, 0}, btVector3(-1, level, 0).normalized(), 0.36},
          {{-0.1, 0, 0}, btVector3(1, level, 0).normalized(), -0.24}},
         false,
         1e-9},
    };
    btBoxShape shape(btVector3(0.1, 0.1, 0.1));
    btVector3 inertia;
    shape.calculateLocalInertia(2.6, inertia);
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.what);
        btRigidBody box(2.6, nullptr, &shape, inertia);
        btAlignedObjectArray<btSolverBody> bodies;
        for (btRigidBody* original : {&box, static_cast<btRigidBody*>(nullptr)}) {
            btSolverBody body;
            body.m_worldTransform.setIdentity();
            for (btVector3* still :
                 {&body.m_deltaLinearVelocity, &body.m_deltaAngularVelocity, &body.m_pushVelocity,
                  &body.m_turnVelocity, &body.m_linearVelocity, &body.m_angularVelocity,
                  &body.m_externalForceImpulse, &body.m_externalTorqueImpulse}) {
                still->setZero();
            }
            body.m_angularFactor.setValue(1, 1, 1);
            body.m_linearFactor.setValue(1, 1, 1);
            const double inverse = original ? 1.0 / 2.6 : 0.0;
            body.m_invMass.setValue(inverse, inverse, inverse);
            body.m_originalBody = original;
            bodies.push_back(body);
        }
        std::vector<btSolverConstraint> rows(c.touches.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Touch& touch = c.touches[i];
            btSolverConstraint& row = rows[i];
            row.m_solverBodyIdA = 0;
            row.m_solverBodyIdB = 1;
            row.m_contactNormal1 = touch.normal;
            row.m_relpos1CrossNormal = touch.at.cross(touch.normal);
            row.m_angularComponentA = box.getInvInertiaTensorWorld() * row.m_relpos1CrossNormal;
            row.m_contactNormal2 = -touch.normal;
            row.m_relpos2CrossNormal.setZero();
            row.m_angularComponentB.setZero();
            const double inverse = touch.normal.length2() / 2.6 +
                                   row.m_relpos1CrossNormal.dot(row.m_angularComponentA);
            row.m_jacDiagABInv = 1.0 / inverse;
            row.m_rhs = touch.target * row.m_jacDiagABInv;
            row.m_cfm = 0.0;
            row.m_lowerLimit = 0.0;
            row.m_upperLimit = 1e10;
            row.m_appliedImpulse = 0.0;
        }
        EXPECT_EQ(
            solveTogether(rows.data(), static_cast<int>(rows.size()), bodies, Block::contacts),
            c.taken);
        const btSolverBody& body = bodies[0];
        const double speed = body.m_deltaLinearVelocity.length() +
                             body.m_deltaAngularVelocity.length() * 0.1 * std::sqrt(3.0);
        EXPECT_LE(speed, c.fastest);
        for (std::size_t i = 0; c.taken && i < rows.size(); ++i) {
            EXPECT_NEAR(rowVelocity(rows[i], bodies[0], bodies[1]), c.touches[i].target, 1e-6)
                << "row " << i;
        }
    }
}

} // namespace
} // namespace kvoBullet
