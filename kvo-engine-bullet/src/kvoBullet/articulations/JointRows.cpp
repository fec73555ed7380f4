/*
 * Builds the velocity rows of a joint for Bullet's multibody solver and reads back what they
 * carried. In a step, createConstraintRows measures the joint, adds rows for its locked axes and
 * then for its enabled controllers; a tree joint has controller rows alone, on its one coordinate.
 * holdValue and keepAbove pick the form of a row, addRow creates it and setTarget writes its
 * numbers. The lists of owners, signs, linear axes and springs run parallel to the rows. hold and
 * loop set flags that change which rows are made, so they come first; clampToRigidRanges and
 * update use the solved impulses.
 */
#include "kvoBullet/articulations/JointRows.h"

#include "kvo/FrictionController.h"
#include "kvo/LockController.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoBullet/articulations/Softness.h"
#include "kvoBullet/solver/SolverRows.h"

#include <BulletDynamics/ConstraintSolver/btSolverBody.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvoBullet {
namespace {

// What stands for an unbounded impulse: the solver compares with it.
constexpr double unbounded = 1e30;

// The most rows a joint makes: two per axis (a play either way) and two per controller.
int maxRows(const JointModel& model)
{
    return 12 + 2 * static_cast<int>(model.controllers.size());
}

// The clamp turns an infinite force into a finite limit: 100 over a step of 0.01 gives 1, infinity
// gives 1e30.
double impulse(double force, double timeStep)
{
    return std::clamp(force * timeStep, -unbounded, unbounded);
}

// The larger bound of a force range, for a force that acts either way.
double largerBound(const kvo::RangeReal& range)
{
    return std::max(std::abs(range.lower), std::abs(range.upper));
}

// A rigid body's tag comes first, then that of the link's collider, with a negative link meaning
// the base. The world, or a link without a collider, gives -1 and so ties the joint to no island
// on that side.
int islandOf(const btMultiBody* multiBody, int link, const btRigidBody* rigid)
{
    if (rigid) {
        return rigid->getIslandTag();
    }
    if (!multiBody) {
        return -1;
    }
    const btMultiBodyLinkCollider* collider =
        link < 0 ? multiBody->getBaseCollider() : multiBody->getLink(link).m_collider;
    return collider ? collider->getIslandTag() : -1;
}

// The rotation turning the second frame onto the first, as a vector (axis times angle) in world
// terms.
btVector3 rotationVector(const btQuaternion& first, const btQuaternion& second)
{
    btQuaternion q = first * second.inverse();
    // q and -q are the same rotation; taking the one with w ≥ 0 keeps the angle within half a
    // turn, so the joint is turned back the short way.
    if (q.w() < 0.0) {
        q = -q;
    }
    const btVector3 v(q.x(), q.y(), q.z());
    const double s = v.length();
    // For a quarter turn about z, s and w are both 0.7071, atan2 gives π/4 and the result has
    // length π/2. For a tiny turn the division by s is avoided, and twice the vector part is
    // already the angle.
    return s > 1e-12 ? v * (2.0 * std::atan2(s, q.w()) / s) : v * 2.0;
}

} // namespace

JointRows::JointRows(const JointModel& model, const JointSide& side1, const JointSide& side2,
                     JointState& state)
    : btMultiBodyConstraint(side1.multiBody, side2.multiBody, side1.link, side2.link,
                            maxRows(model), false, MAX_MULTIBODY_CONSTRAINT_TYPE)
    , m_model(model)
    , m_side1(side1)
    , m_side2(side2)
    , m_state(state)
{
    // Bullet stores a row's applied impulse in m_data under the row's index, so there must be room
    // for the most rows the joint can make.
    m_data.resize(m_numRows);
    m_state.controllerForces.assign(model.controllers.size(), 0.0);
    // NaN means that a motor is not holding a position yet; addControllers fills in the value when
    // it starts to.
    m_state.heldAt.assign(model.controllers.size(), std::numeric_limits<double>::quiet_NaN());
}

// Serves a joint that is itself a link of an articulation. The second side stays empty, and sign
// converts between the link's coordinate and the joint's own sense of direction: every value,
// speed and impulse that crosses over is multiplied by it.
JointRows::JointRows(const JointModel& model, btMultiBody& multiBody, int link, double sign,
                     JointState& state)
    : btMultiBodyConstraint(&multiBody, nullptr, link, -1, maxRows(model), false,
                            MAX_MULTIBODY_CONSTRAINT_TYPE)
    , m_model(model)
    , m_state(state)
    , m_tree(true)
    , m_sign(sign)
{
    m_side1.multiBody = &multiBody;
    m_side1.link = link;
    m_data.resize(m_numRows);
    // Six base entries, then the joints' coordinates; addRow sets a single one of them.
    m_coordinateJacobian.assign(6 + multiBody.getNumDofs(), 0.0);
    m_state.controllerForces.assign(model.controllers.size(), 0.0);
    m_state.heldAt.assign(model.controllers.size(), std::numeric_limits<double>::quiet_NaN());
}

int JointRows::getIslandIdA() const
{
    return islandOf(m_side1.multiBody, m_side1.link, m_side1.rigid);
}

int JointRows::getIslandIdB() const
{
    return islandOf(m_side2.multiBody, m_side2.link, m_side2.rigid);
}

// Runs at the start of createConstraintRows and again in update. For a joint that is not in a tree
// it also sets m_point1 and m_point2, which addRow and joinedSpeed depend on, so no row may be
// built before it.
void JointRows::measure()
{
    if (m_tree) {
        const btMultiBody& multiBody = *m_side1.multiBody;
        const bool revolute =
            multiBody.getLink(m_side1.link).m_jointType == btMultibodyLink::eRevolute;
        (revolute ? m_state.angle : m_state.position) =
            m_sign * multiBody.getJointPos(m_side1.link);
        (revolute ? m_state.angularSpeed : m_state.speed) =
            m_sign * multiBody.getJointVel(m_side1.link);
        m_state.angleKnown = true;
        return;
    }
    const btTransform a1 = m_side1.attachment();
    const btTransform a2 = m_side2.attachment();
    m_point1 = a1.getOrigin();
    m_point2 = a2.getOrigin();
    const btMatrix3x3& axes = a2.getBasis();
    const btVector3 main = axes.getColumn(2);
    m_state.position = (m_point1 - m_point2).dot(main);
    // The turn about the main axis: where the first frame's x axis points in the second's
    // normal-cross plane.
    const btVector3 x1 = a1.getBasis().getColumn(0);
    const double turn = std::atan2(axes.getColumn(1).dot(x1), axes.getColumn(0).dot(x1));
    // atan2 knows the angle up to whole turns, so the nearest equivalent of the last angle is
    // taken. From 3.1 to a reading of -3.1 the remainder is 0.083 and the angle becomes 3.183.
    // This counts turns correctly while the joint moves less than half a turn between two
    // measurements.
    m_state.angle = m_state.angleKnown
                        ? m_state.angle + std::remainder(turn - m_state.angle, 2.0 * SIMD_PI)
                        : turn;
    m_state.angleKnown = true;
    // The rate of the distance: the sides' velocities at the first frame's origin.
    m_state.speed = joinedSpeed({false, main});
    // The main axis turns with the second side, which adds offset · (ω2 × main) to the rate; that
    // equals -(ω2 × offset) · main. A side without a velocity does not turn the axis.
    if (m_side2.angularVelocity) {
        m_state.speed -= m_side2.angularVelocity->cross(m_point1 - m_point2).dot(main);
    }
    m_state.angularSpeed = joinedSpeed({true, main});
}

// Both forms point the way that turns the second frame onto the first, so callers can take
// components of either. The cross product has the sine of the tilt as its length: 0.1 rad reads as
// 0.0998.
btVector3 JointRows::turn(const btTransform& a1, const btTransform& a2) const
{
    // With the main rotation free, the main axes stay aligned: their cross product measures the
    // turn about the other two; otherwise the whole rotation between the frames does.
    return m_model.axes[5].locked ? rotationVector(a1.getRotation(), a2.getRotation())
                                  : a2.getBasis().getColumn(2).cross(a1.getBasis().getColumn(2));
}

// The per-row lists are emptied and refilled here, so row indices hold for one step. closes,
// spring and update read them after the solve and must not be asked across a rebuild.
void JointRows::createConstraintRows(btMultiBodyConstraintArray& solverRows,
                                     btMultiBodyJacobianData& data, const btContactSolverInfo& info)
{
    m_rows = &solverRows;
    m_jacobians = &data;
    // Kept beyond this call: closedOffsets and heldWithinForceRange read the time step from it
    // after the solve, so it has to live that long.
    m_info = &info;
    m_owners.clear();
    m_signs.clear();
    m_linear.clear();
    m_springs.clear();
    measure();
    if (m_tree) {
        // A tree joint has one coordinate, so rotational and translational controllers share this
        // direction; the zero axis is not used, as addRow works on the coordinate itself.
        const Direction coordinate{false, btVector3(0, 0, 0), 1.0};
        const int first = solverRows.size();
        addControllers(coordinate, coordinate);
        // The held controller's rows act beyond the force its hold already took.
        for (int i = first; m_held >= 0 && i < solverRows.size(); ++i) {
            const std::size_t row = static_cast<std::size_t>(i - first);
            if (m_owners[row] == m_held) {
                // Converted into the row's own sense. If the hold took 3 and the row may give -10
                // to 10, its limits become -13 to 7, so that both together stay within the
                // controller's range.
                const double taken = m_sign * m_signs[row] * m_heldImpulse;
                solverRows[i].m_lowerLimit -= taken;
                solverRows[i].m_upperLimit -= taken;
            }
        }
        return;
    }
    const btTransform a1 = m_side1.attachment();
    const btTransform a2 = m_side2.attachment();
    const btMatrix3x3& axes = a2.getBasis();
    const btVector3 offset = m_point1 - m_point2;
    // Each attachment point turns with its body along an arc, which leaves the line of its
    // velocity by h² / 2 ω × (ω × r) within the step: the rows take that out as it comes.
    const double h = info.m_timeStep;
    const auto arc = [h](const JointSide& side, const btVector3& point) {
        if (!side.angularVelocity) {
            return btVector3(0, 0, 0);
        }
        const btVector3& w = *side.angularVelocity;
        return 0.5 * h * h * w.cross(w.cross(point - side.pose->getOrigin()));
    };
    // A loop's free motion already follows the arcs.
    const btVector3 drift =
        m_inLoop ? btVector3(0, 0, 0) : arc(m_side1, m_point1) - arc(m_side2, m_point2);
    const btVector3 turned = turn(a1, a2);
    const bool closing = onSolverBodies();
    for (int axis = 0; axis < 6; ++axis) {
        const AxisRows& rows = m_model.axes[axis];
        // Cleared for an axis that is free or held otherwise, so that the position closing does
        // not pick up a row index of an earlier step.
        m_closedRows[static_cast<std::size_t>(axis)] = -1;
        if (!rows.locked) {
            continue;
        }
        const bool angular = axis >= 3;
        const Direction direction{angular, axes.getColumn(axis % 3)};
        // The arc moves the attachment points and not the frames' directions, so rotational rows
        // take no share of it.
        const double along = angular ? 0.0 : drift.dot(direction.axis);
        if (m_inLoop && heldInLoop(rows)) {
            // The free motion keeps the loop: the row holds the velocity it left against what
            // other rows and contacts change, and the offset is closed by position (close).
            m_closedRows[static_cast<std::size_t>(axis)] = static_cast<int>(m_owners.size());
            const Built built = addRow(direction, -1);
            const kvo::RangeReal bounds = sortedRange(rows.forceRange);
            // The target is the velocity the row finds, which makes its right side zero: it pushes
            // when something else disturbs that velocity.
            setTarget(built, built.velocity, 0.0, impulse(bounds.lower, h),
                      impulse(bounds.upper, h));
            continue;
        }
        if (closing && closedByPosition(rows)) {
            // Its offset is closed by position after the step (close): the row holds the
            // velocity alone, rigidly, and its impulse sets how far the axis gives.
            m_closedRows[static_cast<std::size_t>(axis)] = static_cast<int>(m_owners.size());
            // The offset is passed as 0 on purpose. Correcting it here too would turn it into
            // velocity, and close would then take out the same offset a second time.
            holdValue(direction, 0.0, 0.0, 0.0, 0.0, rows.forceRange, -1, along);
            continue;
        }
        holdValue(direction, (angular ? turned : offset).dot(direction.axis), rows.play,
                  rows.compliance, rows.damping, rows.forceRange, -1, along);
    }
    // Both directions lie on the main axis, and each controller takes the one of its own kind; a
    // cylindrical joint can use both.
    addControllers({true, axes.getColumn(2)}, {false, axes.getColumn(2)});
}

// Creates a row without a target and returns its present velocity and effective mass, from which
// the callers choose the target. A call of setTarget has to follow, since limits and right side
// are still provisional.
JointRows::Built JointRows::addRow(const Direction& direction, int owner)
{
    // expandNonInitializing leaves whatever the array held there before, hence the explicit
    // clearing of the vectors below.
    btMultiBodySolverConstraint& row = m_rows->expandNonInitializing();
    row.m_orgConstraint = this;
    row.m_orgDofIndex = static_cast<int>(m_owners.size());
    row.m_relpos1CrossNormal.setZero();
    row.m_contactNormal1.setZero();
    row.m_relpos2CrossNormal.setZero();
    row.m_contactNormal2.setZero();
    row.m_angularComponentA.setZero();
    row.m_angularComponentB.setZero();
    const auto solverBody = [this](const JointSide& side) {
        // The companion id is the body's index among the solver bodies; without one the row refers
        // to the fixed body.
        const int id = side.rigid ? side.rigid->getCompanionId() : -1;
        return id >= 0 ? id : m_jacobians->m_fixedBodyId;
    };
    row.m_solverBodyIdA = solverBody(m_side1);
    row.m_solverBodyIdB = solverBody(m_side2);
    const btVector3 zero(0, 0, 0);
    double velocity = 0.0;
    if (m_tree) {
        const btMultibodyLink& link = m_side1.multiBody->getLink(m_side1.link);
        // One buffer is reused by the rows of the joint, so the whole of it is cleared before the
        // single entry is set.
        std::fill(m_coordinateJacobian.begin(), m_coordinateJacobian.end(), 0.0);
        m_coordinateJacobian[6 + link.m_dofOffset] = m_sign * direction.sign;
        velocity =
            fillMultiBodyConstraint(row, *m_jacobians, m_coordinateJacobian.data(), nullptr, zero,
                                    zero, zero, zero, 0.0, *m_info, -unbounded, unbounded);
        // For the articulation's record of the forces through its joints.
        const btVector3 axis = quatRotate(link.m_cachedWorldTransform.getRotation(),
                                          link.m_jointType == btMultibodyLink::eRevolute
                                              ? link.m_axes[0].m_topVec
                                              : link.m_axes[0].m_bottomVec) *
                               (m_sign * direction.sign);
        (link.m_jointType == btMultibodyLink::eRevolute ? row.m_relpos1CrossNormal
                                                        : row.m_contactNormal1) = axis;
    } else {
        const btVector3& angular = direction.angular ? direction.axis : zero;
        const btVector3& linear = direction.angular ? zero : direction.axis;
        velocity = fillMultiBodyConstraint(row, *m_jacobians, nullptr, nullptr, angular, linear,
                                           m_point1, m_point2, 0.0, *m_info, -unbounded, unbounded,
                                           direction.angular);
        // The solver bodies carry this step's gravity apart from their velocities.
        if (!m_side1.multiBody) {
            // In Bullet these two fields already include the inverse mass and inertia: they are
            // velocity changes and can be added directly. Without them the row would miss the sag
            // that gravity causes in this step.
            const btSolverBody& body = m_jacobians->m_solverBodyPool->at(row.m_solverBodyIdA);
            velocity += row.m_contactNormal1.dot(body.m_externalForceImpulse) +
                        row.m_relpos1CrossNormal.dot(body.m_externalTorqueImpulse);
        }
        if (!m_side2.multiBody) {
            const btSolverBody& body = m_jacobians->m_solverBodyPool->at(row.m_solverBodyIdB);
            velocity += row.m_contactNormal2.dot(body.m_externalForceImpulse) +
                        row.m_relpos2CrossNormal.dot(body.m_externalTorqueImpulse);
        }
    }
    // The four lists grow together, once per row, and this keeps them in step with the impulses'
    // indices. The callers change the spring entry through back(), which is valid until the next
    // row is added.
    m_owners.push_back(owner);
    m_springs.push_back(Spring::none);
    m_signs.push_back(direction.sign);
    // Zero for rotations and tree joints, so update adds up the force of translational rows alone.
    m_linear.push_back(direction.angular || m_tree ? zero : direction.axis);
    // Two ends on one articulation move each other, so the sum of two separate inverse masses
    // would be wrong for them. Otherwise the inverse mass is the reciprocal of what the row was
    // filled with. A row that can move nothing gets effective mass 0.
    const double inverse = withinOneArticulation(row) ? sharedInverseMass(row, *m_jacobians)
                           : row.m_jacDiagABInv > 0.0 ? 1.0 / row.m_jacDiagABInv
                                                      : 0.0;
    return {&row, velocity, inverse > 0.0 ? 1.0 / inverse : 0.0};
}

// Writes the row in the form Bullet iterates, where right side and softness are both already
// multiplied by the inverse diagonal. With inverse mass 0.5, no softness, a target of 0 and a
// present speed of 0.3, the diagonal is 2 and the right side -0.6. With softness 0.5 the diagonal
// is 1. A zero sum leaves a row that does nothing.
void JointRows::setTarget(const Built& built, double velocity, double cfm, double lower,
                          double upper)
{
    btMultiBodySolverConstraint& row = *built.row;
    const double inverse = built.effectiveMass > 0.0 ? 1.0 / built.effectiveMass : 0.0;
    row.m_jacDiagABInv = inverse + cfm > 0.0 ? 1.0 / (inverse + cfm) : 0.0;
    row.m_rhs = (velocity - built.velocity) * row.m_jacDiagABInv;
    row.m_cfm = cfm * row.m_jacDiagABInv;
    row.m_rhsPenetration = 0.0;
    row.m_lowerLimit = lower;
    row.m_upperLimit = upper;
}

void JointRows::holdValue(const Direction& direction, double error, double play, double compliance,
                          double damping, const kvo::RangeReal& force, int owner, double drift)
{
    const kvo::RangeReal bounds = sortedRange(force);
    // Two one-sided rows leave the error free between -play and play. With play 0.02 and error
    // 0.03 the first has 0.05 to spare, while the second is at -0.01 and pushes back. Each takes
    // the part of the force range that points its way.
    if (play > 0.0) {
        keepAbove(direction, error + play, compliance, damping, std::max(bounds.upper, 0.0), owner);
        keepAbove({direction.angular, -direction.axis, -direction.sign}, play - error, compliance,
                  damping, std::max(-bounds.lower, 0.0), owner);
        return;
    }
    const double h = m_info->m_timeStep;
    const Built built = addRow(direction, owner);
    const double lower = impulse(bounds.lower, h);
    const double upper = impulse(bounds.upper, h);
    // The choice depends on the row's effective mass, so the row has to exist before it can be
    // decided.
    if (resolvedSpring(compliance, built.effectiveMass, h)) {
        resolvedSpringRow(built, direction, error, compliance, damping, lower, upper);
        return;
    }
    const Softness soft = implicitSoftness(compliance, damping, h);
    m_springs.back() = m_tree && compliance > 0.0 ? Spring::atEnd : Spring::none;
    // The speed that removes the error within the step: with erp 1, no drift, error 0.01 and h
    // 0.01 it is -1.
    setTarget(built, -(soft.erp * error + drift) / h, soft.cfm, lower, upper);
}

// Solves the spring's force law for the speed at the end of the step, which turns it into a target
// speed and a softness for setTarget. The row stays within lower and upper whichever form is
// taken.
void JointRows::resolvedSpringRow(const Built& built, const Direction& direction, double error,
                                  double compliance, double damping, double lower, double upper)
{
    const double h = m_info->m_timeStep;
    if (m_tree) {
        // Its force -(e + h (v0 + v1) / 4) / c - d v1 / c over the step, from where the
        // coordinate is halfway through it, v0 and v1 its speeds at the step's start and end: a
        // spring that keeps its energy as it moves by what its speeds sum to.
        const double start = direction.sign * m_startSpeed;
        // Collects what multiplies the end speed in the force law. With h = 0.02, no damping,
        // error 0.01, compliance 0.001 and a start at rest, reach is 0.005, the target speed -2
        // and the softness 0.001 / (0.02 · 0.005) = 10.
        const double reach = 0.25 * h + damping;
        m_springs.back() = Spring::halfway;
        setTarget(built, -(error + 0.25 * h * start) / reach, compliance / (h * reach), lower,
                  upper);
        return;
    }
    // Here the force is -(e + d v1) / c with the error as the step found it, so the target is -e /
    // d and the softness c / (h d).
    if (damping > 0.0) {
        m_springs.back() = Spring::fromStart;
        setTarget(built, -error / damping, compliance / (h * damping), lower, upper);
        return;
    }
    // Without damping the force does not depend on the speed at the end, so it is fixed by giving
    // both limits the same impulse: error 0.01, compliance 0.001 and h 0.01 give -0.1. Where a
    // force bound cuts it, the push is constant and the row is not marked as a spring.
    const double spring = impulse(-error / compliance, h);
    m_springs.back() = spring > lower && spring < upper ? Spring::fromStart : Spring::none;
    setTarget(built, 0.0, 0.0, std::clamp(spring, lower, upper), std::clamp(spring, lower, upper));
}

// Keeps error from falling below zero along the direction, by a push that is one-sided. Upper
// bounds use it with direction and error reversed. It may add no row at all, so callers cannot
// count on an index.
void JointRows::keepAbove(const Direction& direction, double error, double compliance,
                          double damping, double maxForce, int owner, bool projected)
{
    const double h = m_info->m_timeStep;
    // A bound this far away is not reached within the step.
    if (error > 2.0 * h * std::max(0.0, -joinedSpeed(direction)) + 1e-3) {
        return;
    }
    const Built built = addRow(direction, owner);
    const double upper = impulse(maxForce, h);
    if (resolvedSpring(compliance, built.effectiveMass, h)) {
        // On an articulation's coordinate, the row pushes as far as the coordinate is beyond
        // the bound halfway through the step, which takes in a coordinate that passes it
        // within the step.
        if (error >= 0.0 && !m_tree) {
            // The row exists by now and cannot be taken back, so it is given zero limits and
            // carries nothing.
            setTarget(built, 0.0, 0.0, 0.0, 0.0);
        } else {
            resolvedSpringRow(built, direction, error, compliance, damping, 0.0, upper);
        }
        return;
    }
    if (error > 0.0 || projected) {
        // Short of the bound, the coordinate may use up its remaining distance and no more: 0.005
        // left with h = 0.01 allows -0.5. Past a projected bound the target is 0, and
        // clampToRigidRanges puts the coordinate back instead of a returning speed.
        setTarget(built, -std::max(error, 0.0) / h, 0.0, 0.0, upper);
        return;
    }
    const Softness soft = implicitSoftness(compliance, damping, h);
    m_springs.back() = m_tree && compliance > 0.0 ? Spring::atEnd : Spring::none;
    setTarget(built, -soft.erp * error / h, soft.cfm, 0.0, upper);
}

// The first side's motion relative to the second, with a side that has no velocity standing still.
// The points come from measure.
double JointRows::joinedSpeed(const Direction& direction) const
{
    if (m_tree) {
        return m_sign * direction.sign * m_side1.multiBody->getJointVel(m_side1.link);
    }
    const auto pointVelocity = [](const JointSide& side, const btVector3& point,
                                  btVector3& angular) {
        if (!side.velocity) {
            angular.setZero();
            return btVector3(0, 0, 0);
        }
        angular = *side.angularVelocity;
        return *side.velocity + angular.cross(point - side.pose->getOrigin());
    };
    btVector3 angular1;
    btVector3 angular2;
    const btVector3 linear =
        pointVelocity(m_side1, m_point1, angular1) - pointVelocity(m_side2, m_point2, angular2);
    return direction.angular ? (angular1 - angular2).dot(direction.axis)
                             : linear.dot(direction.axis);
}

// Each row carries its controller's index as owner, which is how update sums forces back per
// controller. It also renews m_projectedLocks, where a value other than NaN tells
// clampToRigidRanges to put the coordinate there after the step.
void JointRows::addControllers(const Direction& rotation, const Direction& translation)
{
    const double h = m_info->m_timeStep;
    m_projectedLocks.assign(m_model.controllers.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < m_model.controllers.size(); ++i) {
        const JointController& c = m_model.controllers[i];
        const kvo::ElementaryConstraint& controller = *c.controller;
        if (!controller.getEnable()) {
            continue;
        }
        const int owner = static_cast<int>(i);
        const Direction& direction = c.rotational ? rotation : translation;
        const double value = c.rotational ? m_state.angle : m_state.position;
        const double compliance = controller.getCompliance();
        const double damping = controller.getDamping();
        const kvo::RangeReal force = sortedRange(controller.getForceRange());
        switch (c.kind) {
        case ControllerKind::Motor: {
            const auto& motor = static_cast<const kvo::TargetSpeedController&>(controller);
            double& held = m_state.heldAt[i];
            // A row here would apply the same force a second time.
            if (m_tree && m_effortTaken && pushesEvenly(c)) {
                // Its articulation's free motion takes its force (effort).
                held = std::numeric_limits<double>::quiet_NaN();
                break;
            }
            // The position is taken when the motor first stands at speed 0 and kept through later
            // steps, so a load cannot shift it bit by bit. Running the motor sets it back to NaN,
            // and the next halt holds at the new place.
            if (motor.getLockedAtZeroSpeed() && motor.getSpeed() == 0.0) {
                if (std::isnan(held)) {
                    held = value;
                }
                holdValue(direction, value - held, 0.0, compliance, damping, force, owner);
                break;
            }
            held = std::numeric_limits<double>::quiet_NaN();
            const Built built = addRow(direction, owner);
            setTarget(built, motor.getSpeed(), std::max(compliance, 0.0) / h,
                      impulse(force.lower, h), impulse(force.upper, h));
            // Stopping its coordinate within its force range, a rigid motor at speed 0 leaves
            // it where the step found it, as a step that moves by the speed at its end would.
            if (m_tree && motor.getSpeed() == 0.0 && compliance <= rigidCompliance) {
                // This is provisional: clampToRigidRanges honours it if the motor stayed within
                // its force range, since an overpowered motor has to give way.
                m_projectedLocks[i] = value;
            }
            break;
        }
        case ControllerKind::Range: {
            const kvo::RangeReal range =
                sortedRange(static_cast<const kvo::RangeController&>(controller).getRange());
            const bool projected = m_tree && compliance <= rigidCompliance;
            // An infinite bound needs no row. The lower bound pushes with the upper end of the
            // force range, and the upper bound, seen in reverse, with the negated lower end.
            if (std::isfinite(range.lower)) {
                keepAbove(direction, value - range.lower, compliance, damping,
                          std::max(force.upper, 0.0), owner, projected);
            }
            if (std::isfinite(range.upper)) {
                keepAbove({direction.angular, -direction.axis, -direction.sign},
                          range.upper - value, compliance, damping, std::max(-force.lower, 0.0),
                          owner, projected);
            }
            break;
        }
        case ControllerKind::Lock: {
            const double position =
                static_cast<const kvo::LockController&>(controller).getPosition();
            if (!std::isfinite(position)) {
                break;
            }
            // A rigid lock the coordinate reaches within the step holds it as a rigid range of
            // no width would: at rest on it, the coordinate neither creeps nor reads a speed.
            const double reach = 2.0 * h * std::abs(joinedSpeed(direction)) + 1e-3;
            if (m_tree && compliance <= rigidCompliance && std::isinf(force.lower) &&
                force.lower < 0.0 && std::isinf(force.upper) && force.upper > 0.0 &&
                std::abs(value - position) <= reach) {
                keepAbove(direction, value - position, compliance, damping, force.upper, owner,
                          true);
                keepAbove({direction.angular, -direction.axis, -direction.sign}, position - value,
                          compliance, damping, -force.lower, owner, true);
                m_projectedLocks[i] = position;
                break;
            }
            holdValue(direction, value - position, 0.0, compliance, damping, force, owner);
            break;
        }
        case ControllerKind::Friction: {
            // An enabled motor on the same coordinate replaces friction altogether.
            if (driven(c.rotational)) {
                break;
            }
            const double limit = frictionLimit(i);
            if (limit > 0.0) {
                const Built built = addRow(direction, owner);
                // Target speed 0 with equal limits either way: the coordinate sticks while the
                // limit suffices and slides against a constant force beyond it.
                setTarget(built, 0.0, 0.0, -impulse(limit, h), impulse(limit, h));
            }
            break;
        }
        }
    }
}

// After the solve, puts a tree coordinate back onto its rigid bounds and reports whether it moved
// it. Speeds are not changed here: needed stops are appended for stopRigidCoordinates, which must
// solve the joints of an articulation together. Bounds apply in controller order, so where two
// contradict each other the later one decides.
bool JointRows::clampToRigidRanges(std::vector<Stop>& stops)
{
    if (!m_tree) {
        return false;
    }
    btMultiBody& multiBody = *m_side1.multiBody;
    const int link = m_side1.link;
    double value = m_sign * multiBody.getJointPos(link);
    const double speed = m_sign * multiBody.getJointVel(link);
    bool clamped = false;
    // Whether the coordinate stands on a lower or an upper bound, and on one of no width.
    bool onLower = false;
    bool onUpper = false;
    bool onLock = false;
    for (std::size_t i = 0; i < m_model.controllers.size(); ++i) {
        const JointController& c = m_model.controllers[i];
        // The size check covers a joint whose rows have not been built yet.
        const bool lock = i < m_projectedLocks.size() && !std::isnan(m_projectedLocks[i]) &&
                          (c.kind != ControllerKind::Motor || heldWithinForceRange(i));
        if (!lock && (c.kind != ControllerKind::Range || !c.controller->getEnable() ||
                      c.controller->getCompliance() > rigidCompliance)) {
            continue;
        }
        const kvo::RangeReal range =
            lock ? kvo::RangeReal(m_projectedLocks[i], m_projectedLocks[i])
                 : sortedRange(static_cast<const kvo::RangeController&>(*c.controller).getRange());
        if (value < range.lower) {
            value = range.lower;
            clamped = true;
        } else if (value > range.upper) {
            value = range.upper;
            clamped = true;
        }
        // Tested after the clamp, so a coordinate just put on a bound compares equal to it and
        // counts as standing there.
        onLower = onLower || value <= range.lower;
        onUpper = onUpper || value >= range.upper;
        onLock = onLock || (value <= range.lower && value >= range.upper);
    }
    if (clamped) {
        multiBody.setJointPos(link, m_sign * value);
    }
    // A coordinate put back that moves out is stopped, and one on a lock takes part in the
    // stops even where it stands still, so that the others' stops do not set it moving.
    if (onLock || (clamped && ((onLower && speed < 0.0) || (onUpper && speed > 0.0)))) {
        // With a negative sign the joint's lower bound is the link's upper one, so the allowed
        // directions swap. On the joint's lower bound at speed -0.2, the link's coordinate runs at
        // +0.2 and the stop may push down.
        const bool up = m_sign > 0.0 ? onLower : onUpper;
        const bool down = m_sign > 0.0 ? onUpper : onLower;
        stops.push_back(
            {&multiBody, 6 + multiBody.getLink(link).m_dofOffset, m_sign * speed, up, down});
    }
    return clamped;
}

// Asked by both hold and addControllers, so that friction gives way to a motor in the free motion
// and in the rows alike.
bool JointRows::driven(bool rotational) const
{
    return std::any_of(m_model.controllers.begin(), m_model.controllers.end(),
                       [rotational](const JointController& c) {
                           return c.kind == ControllerKind::Motor && c.rotational == rotational &&
                                  c.controller->getEnable();
                       });
}

// The larger of the fixed bound and the coefficient times the joint's force: a range of [-2, 2], a
// coefficient of 0.3 and a force of 10 give 3. The force is the one already in the state, so the
// limit follows the load a step behind. The index must be that of a friction controller, as the
// cast is unchecked.
double JointRows::frictionLimit(std::size_t controller) const
{
    const auto& friction =
        static_cast<const kvo::FrictionController&>(*m_model.controllers[controller].controller);
    return std::max(largerBound(friction.getMinimumStaticFrictionForceRange()),
                    std::abs(friction.getFrictionCoefficient()) * m_state.jointForce);
}

JointRows::Spring JointRows::spring(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_springs.size()
               ? m_springs[static_cast<std::size_t>(row)]
               : Spring::none;
}

// Adds the impulse taken by the free motion to those of the controller's rows, all in the joint's
// sense. If the sum reaches either bound the motor was overpowered, and its coordinate is not
// pinned.
bool JointRows::heldWithinForceRange(std::size_t controller)
{
    double applied = static_cast<int>(controller) == m_held ? m_sign * m_heldImpulse : 0.0;
    for (std::size_t row = 0; row < m_owners.size(); ++row) {
        if (m_owners[row] == static_cast<int>(controller)) {
            applied += m_signs[row] * getAppliedImpulse(static_cast<int>(row));
        }
    }
    const kvo::RangeReal force =
        sortedRange(m_model.controllers[controller].controller->getForceRange());
    const double h = m_info->m_timeStep;
    // Short of its bounds by more than the solver's rounding.
    const double margin = 1e-9;
    // The factors draw both bounds inwards whatever their sign: -0.05 shrinks in size by one part
    // in 1e9 and a positive lower bound grows by as much. An impulse the solver clamped thus
    // counts as at the bound despite rounding.
    return applied > impulse(force.lower, h) * (1.0 + (force.lower < 0.0 ? -margin : margin)) &&
           applied < impulse(force.upper, h) * (1.0 + (force.upper > 0.0 ? -margin : margin));
}

// Turns the solved impulses into the forces the joint reports, and measures where the step left
// it. The controllers' entries start from zero, take what the free motion applied, and then gain
// the rows' share.
void JointRows::update(double timeStep)
{
    measure();
    m_state.measured = true;
    std::fill(m_state.controllerForces.begin(), m_state.controllerForces.end(), 0.0);
    for (std::size_t i = 0; m_effortTaken && i < m_model.controllers.size(); ++i) {
        if (pushesEvenly(m_model.controllers[i])) {
            m_state.controllerForces[i] = m_model.controllers[i].controller->getForceRange().lower;
        }
    }
    // This assignment has to come before the loop over the rows, which adds what the same
    // controller gave beyond its hold.
    if (m_held >= 0) {
        m_state.controllerForces[static_cast<std::size_t>(m_held)] =
            m_sign * m_heldImpulse / timeStep;
    }
    btVector3 carried(0, 0, 0);
    for (std::size_t row = 0; row < m_owners.size(); ++row) {
        const double force = getAppliedImpulse(static_cast<int>(row)) / timeStep;
        // Owner -1 marks the joint's own locked axes. Their forces add up as a vector, while a
        // controller's are signed numbers in the joint's sense, so the two rows of a range cancel
        // properly.
        if (m_owners[row] >= 0) {
            m_state.controllerForces[m_owners[row]] += m_signs[row] * force;
        } else {
            carried += m_linear[row] * force;
        }
    }
    // A tree joint's locked axes have no rows, so carried stays zero and storing it would wipe the
    // force that frictionLimit depends on.
    if (!m_tree) {
        m_state.jointForce = carried.length();
    }
}

} // namespace kvoBullet
