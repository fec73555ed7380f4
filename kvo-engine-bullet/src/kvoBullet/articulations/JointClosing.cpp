// A joint's rigid locked axes closed by position after the step, and the joints whose rows close
// loops through articulations.

#include "kvoBullet/articulations/JointRows.h"

#include "kvoBullet/solver/Elimination.h"
#include "kvoBullet/solver/RowBlocks.h"
#include "kvoBullet/solver/SolverWorld.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace kvoBullet {

// True where both sides are plain rigid bodies or the world. createConstraintRows and close both
// ask this, so the rows that leave their offset to position closing are the ones close later takes
// up.
bool JointRows::onSolverBodies() const
{
    return !m_tree && !m_side1.multiBody && !m_side2.multiBody;
}

// Packs the axes that createConstraintRows recorded in m_closedRows to the front, so entry i of
// directions and errors need not be axis i. The callers size their equations by count. Axes are
// those of the second frame, the same ones the rows were built along.
JointRows::Offsets JointRows::closedOffsets(const btTransform& a1, const btTransform& a2)
{
    const btMatrix3x3& axes = a2.getBasis();
    const btVector3 offset = a1.getOrigin() - a2.getOrigin();
    const btVector3 turned = turn(a1, a2);
    Offsets offsets;
    for (int axis = 0; axis < 6; ++axis) {
        const int row = m_closedRows[static_cast<std::size_t>(axis)];
        if (row < 0) {
            continue;
        }
        const bool angular = axis >= 3;
        const int i = offsets.count++;
        // The error is measured from the rest offset, not from zero, so a loaded axis is not
        // pulled tighter than its compliance allows. With compliance 1e-9, an impulse of 2 and a
        // step of 0.01 the force is 200 and the rest offset -2e-7; an axis standing there has
        // error 0.
        offsets.directions[i] = {angular, axes.getColumn(axis % 3)};
        // Where the axis rests under the force its row carried: it gives by its compliance.
        const double rest =
            -m_model.axes[axis].compliance * getAppliedImpulse(row) / m_info->m_timeStep;
        offsets.errors[i] = (angular ? turned : offset).dot(offsets.directions[i].axis) - rest;
        // The largest error by size, lengths and angles compared as plain numbers. Zero tells the
        // callers that there is nothing to close.
        offsets.open = std::max(offsets.open, std::abs(offsets.errors[i]));
    }
    return offsets;
}

// Closes the offsets in the articulation's own coordinates, so its tree joints stay exact while
// the loop is pulled shut. It relies on loop having accepted the joint: the other side is then the
// same articulation or something that does not move. The value returned is the opening found
// before the correction.
double JointRows::closeLoop()
{
    btMultiBody& body = *(m_side1.multiBody ? m_side1.multiBody : m_side2.multiBody);
    // Each side's attachment frame where the step left it.
    const auto attachment = [&body](const JointSide& side) {
        // The side that is not on the articulation stands still, so its usual attachment serves.
        // On the articulation the link's cached world transform is read, with a negative link
        // standing for the base.
        if (side.multiBody != &body) {
            return side.attachment();
        }
        return (side.link < 0 ? body.getBaseWorldTransform()
                              : body.getLink(side.link).m_cachedWorldTransform) *
               side.frame;
    };
    const btTransform a1 = attachment(m_side1);
    const btTransform a2 = attachment(m_side2);
    const Offsets offsets = closedOffsets(a1, a2);
    if (offsets.open == 0.0) {
        return 0.0;
    }
    const auto& [directions, errors, count, open] = offsets;
    // Each axis's row of the articulation's coordinates, and the coordinates' change an impulse
    // along it makes.
    const std::size_t dofs = static_cast<std::size_t>(body.getNumDofs()) + 6;
    const std::size_t rows = static_cast<std::size_t>(count);
    m_closing.assign(rows * dofs, 0.0);
    m_closingResponses.assign(rows * dofs, 0.0);
    m_jacobian.resize(dofs);
    for (std::size_t i = 0; i < rows; ++i) {
        const Direction& d = directions[i];
        const btVector3 zero(0, 0, 0);
        btScalar* row = &m_closing[i * dofs];
        // A joint with both ends on this articulation adds two Jacobians into one row, the second
        // negated, which gives the relative motion of the ends. That is why m_closing has to start
        // at zero.
        for (const auto& [side, point, sign] : {std::tuple{&m_side1, a1.getOrigin(), 1.0},
                                                std::tuple{&m_side2, a2.getOrigin(), -1.0}}) {
            if (side->multiBody != &body) {
                continue;
            }
            body.fillConstraintJacobianMultiDof(
                side->link, point, d.angular ? d.axis : zero, d.angular ? zero : d.axis,
                m_jacobian.data(), m_scratchReals, m_scratchVectors, m_scratchMatrices);
            for (std::size_t k = 0; k < dofs; ++k) {
                row[k] += sign * m_jacobian[k];
            }
        }
        // Gives the inverse mass matrix times the row: the velocity change of every coordinate for
        // a unit impulse along this axis.
        body.calcAccelerationDeltasMultiDof(row, &m_closingResponses[i * dofs], m_scratchReals,
                                            m_scratchVectors);
    }
    // The impulses that take out the offsets, and those that take out the velocities along the
    // axes that the free motion's integration left.
    const btScalar* velocity = body.getVelocityVector();
    m_coupling.assign(rows * rows, 0.0);
    m_shifts.assign(rows, 0.0);
    m_stops.assign(rows, 0.0);
    // Entry (i, j) is the motion along axis i that a unit impulse along axis j makes. Position and
    // velocity corrections use this same matrix and differ in their right sides alone: minus the
    // offset, and minus the row times the coordinates' velocities.
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < rows; ++j) {
            for (std::size_t k = 0; k < dofs; ++k) {
                m_coupling[i * rows + j] +=
                    m_closing[i * dofs + k] * m_closingResponses[j * dofs + k];
            }
        }
        m_shifts[i] = -errors[i];
        for (std::size_t k = 0; k < dofs; ++k) {
            m_stops[i] -= m_closing[i * dofs + k] * velocity[k];
        }
    }
    // The matrix is copied so that the second elimination starts from the untouched coupling and
    // not from what the first one worked in.
    m_eliminated = m_coupling;
    eliminate(m_eliminated, m_shifts, rows);
    eliminate(m_coupling, m_stops, rows);
    // Both calls fill and return the same buffer, m_jacobian, so a result has to be used up before
    // the next call.
    const auto sum = [&](const std::vector<double>& impulses) {
        m_jacobian.assign(dofs, 0.0);
        for (std::size_t i = 0; i < rows; ++i) {
            for (std::size_t k = 0; k < dofs; ++k) {
                m_jacobian[k] += impulses[i] * m_closingResponses[i * dofs + k];
            }
        }
        return m_jacobian.data();
    };
    // With a time step of 1 and the summed responses in place of the velocities, the step moves
    // the coordinates by exactly the correction. The articulation's own velocities take no part in
    // it.
    body.stepPositionsMultiDof(1.0, nullptr, sum(m_shifts));
    placeLinks(body, m_rotations, m_origins);
    body.applyDeltaVeeMultiDof(sum(m_stops), 1.0);
    return open;
}

// Run after the step, once the impulses of the rows are known. A looping joint goes to closeLoop;
// a tree joint, or one that holds an articulation without being in a loop, has nothing to close
// here. The result is the largest offset found before correcting, also when the equations cannot
// be solved.
double JointRows::close()
{
    if (m_inLoop) {
        return closeLoop();
    }
    if (!onSolverBodies()) {
        return 0.0;
    }
    // Each side's body where the step left it, and how it moves under an impulse (not at all for
    // the world, a static or a kinematic body).
    struct Side {
        btRigidBody* rigid = nullptr;
        btTransform pose = btTransform::getIdentity();
        double inverseMass = 0.0;
        btMatrix3x3 inverseInertia{0, 0, 0, 0, 0, 0, 0, 0, 0};
        btVector3 lever{0, 0, 0};
        double sign = 1.0;
    };
    const auto sideOf = [](const JointSide& joint, double sign) {
        Side side;
        side.sign = sign;
        if (joint.rigid) {
            side.rigid = joint.rigid;
            side.pose = joint.rigid->getWorldTransform();
            side.inverseMass = joint.rigid->getInvMass();
            const btMatrix3x3& basis = side.pose.getBasis();
            // Turns the diagonal inertia of the body's own axes into world axes, R D Rᵀ; scaled
            // multiplies the columns of R by the diagonal.
            side.inverseInertia =
                basis.scaled(joint.rigid->getInvInertiaDiagLocal()) * basis.transpose();
        }
        return side;
    };
    Side sides[2] = {sideOf(m_side1, 1.0), sideOf(m_side2, -1.0)};
    // With no side that can move there is no correction to share out.
    if (sides[0].inverseMass <= 0.0 && sides[1].inverseMass <= 0.0) {
        return 0.0;
    }
    const btTransform a1 = sides[0].pose * m_side1.frame;
    const btTransform a2 = sides[1].pose * m_side2.frame;
    // Bullet's world transform of a rigid body has its origin at the centre of mass, so these are
    // the arms that turn a push at the attachment into a torque.
    sides[0].lever = a1.getOrigin() - sides[0].pose.getOrigin();
    sides[1].lever = a2.getOrigin() - sides[1].pose.getOrigin();
    const Offsets offsets = closedOffsets(a1, a2);
    if (offsets.open == 0.0) {
        return 0.0;
    }
    const auto& [directions, errors, count, open] = offsets;
    // The turn an impulse along an axis gives a side, per unit of its inverse inertia.
    const auto turning = [](const Direction& direction, const Side& side) {
        return direction.angular ? direction.axis : side.lever.cross(direction.axis);
    };
    // The velocities of the axes' relative motion; each side's own motion along them.
    const auto along = [&turning](const Direction& direction, const Side& side) {
        if (!side.rigid) {
            return 0.0;
        }
        const double linear =
            direction.angular ? 0.0 : direction.axis.dot(side.rigid->getLinearVelocity());
        return side.sign *
               (linear + turning(direction, side).dot(side.rigid->getAngularVelocity()));
    };
    // The impulses that take out the offsets, and those that take out the velocities along the
    // axes.
    double m[maxBlockRows][maxBlockRows];
    double impulses[maxBlockRows];
    double stops[maxBlockRows];
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            m[i][j] = 0.0;
            // The sides' signs do not appear because they would enter squared. Two bodies of mass
            // 2, pushed along one axis through both centres, give 0.5 + 0.5 = 1. An offset of 0.01
            // then takes an impulse of -0.01, which moves the first body by -0.005 and the second
            // by +0.005.
            for (const Side& side : sides) {
                if (!directions[i].angular && !directions[j].angular) {
                    m[i][j] += side.inverseMass * directions[i].axis.dot(directions[j].axis);
                }
                m[i][j] += turning(directions[i], side)
                               .dot(side.inverseInertia * turning(directions[j], side));
            }
        }
        impulses[i] = -errors[i];
        // The sign within along makes the sum a relative velocity: sides moving at 0.3 and 0.1
        // give 0.3 and -0.1, so the impulse has to take out 0.2.
        stops[i] = -along(directions[i], sides[0]) - along(directions[i], sides[1]);
    }
    // Both right sides are solved against the one matrix. If that fails, the bodies keep the poses
    // and velocities the step gave them.
    double* const solved[] = {impulses, stops};
    if (!solveUnbounded(m, solved, count)) {
        return open;
    }
    for (const Side& side : sides) {
        // Besides skipping immovable bodies, this keeps the world side, whose rigid pointer is
        // null, from being used below.
        if (side.inverseMass <= 0.0) {
            continue;
        }
        btVector3 shift(0, 0, 0);
        btVector3 turn(0, 0, 0);
        btVector3 velocity(0, 0, 0);
        btVector3 angularVelocity(0, 0, 0);
        for (int i = 0; i < count; ++i) {
            const btVector3 turnedBy = side.inverseInertia * turning(directions[i], side);
            if (!directions[i].angular) {
                shift += directions[i].axis * (side.sign * impulses[i] * side.inverseMass);
                velocity += directions[i].axis * (side.sign * stops[i] * side.inverseMass);
            }
            turn += turnedBy * (side.sign * impulses[i]);
            angularVelocity += turnedBy * (side.sign * stops[i]);
        }
        btTransform pose = side.pose;
        pose.setOrigin(pose.getOrigin() + shift);
        const double angle = turn.length();
        // The summed turn is a rotation vector in world axes, hence the multiplication from the
        // left. A zero turn has no axis, and dividing by its length would give NaN.
        if (angle > 0.0) {
            pose.setRotation((btQuaternion(turn / angle, angle) * pose.getRotation()).normalized());
        }
        // Unlike a bare change of the world transform, proceedToTransform also renews the body's
        // world inertia tensor for its new rotation.
        side.rigid->proceedToTransform(pose);
        side.rigid->setLinearVelocity(side.rigid->getLinearVelocity() + velocity);
        side.rigid->setAngularVelocity(side.rigid->getAngularVelocity() + angularVelocity);
    }
    return open;
}

// Takes the stops that clampToRigidRanges gathered and zeroes those coordinates' speeds. They are
// solved together per articulation, because an impulse on one coordinate also moves the others, so
// stopping them one after another would set the earlier ones moving again.
void JointRows::stopRigidCoordinates(std::vector<Stop>& stops)
{
    // Puts the stops of one articulation side by side for the grouping below. std::less is used
    // since it orders unrelated pointers, which the plain operator does not promise.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return std::less<const btMultiBody*>()(a.body, b.body);
    });
    btAlignedObjectArray<btScalar> scratchReals;
    btAlignedObjectArray<btVector3> scratchVectors;
    std::vector<btScalar> jacobian;
    // Of each stop of one articulation: the velocities a unit impulse along it gives, whether it
    // takes part, and the impulses.
    std::vector<btScalar> responses;
    std::vector<char> active;
    std::vector<double> coupling;
    std::vector<double> impulses;
    std::vector<std::size_t> rows;
    for (std::size_t first = 0; first < stops.size();) {
        btMultiBody& body = *stops[first].body;
        std::size_t last = first;
        while (last < stops.size() && stops[last].body == &body) {
            ++last;
        }
        const std::size_t count = last - first;
        const auto size = static_cast<std::size_t>(6 + body.getNumDofs());
        jacobian.assign(size, 0.0);
        responses.assign(count * size, 0.0);
        for (std::size_t j = 0; j < count; ++j) {
            const auto dof = static_cast<std::size_t>(stops[first + j].dof);
            // One unit vector serves all stops: its entry is set for this coordinate and cleared
            // again after the call.
            jacobian[dof] = 1.0;
            body.calcAccelerationDeltasMultiDof(jacobian.data(), &responses[j * size], scratchReals,
                                                scratchVectors);
            jacobian[dof] = 0.0;
        }
        // The impulses that stop every one taking part at once; one pushed the way it may not be
        // is left out, and the others are solved again.
        active.assign(count, 1);
        // A round that does not finish drops at least one stop, so count + 1 rounds are enough:
        // two stops need at most three, the last with no rows left. Velocities change in the
        // finishing round alone, and a dropped stop is not taken back.
        for (std::size_t round = 0; round <= count; ++round) {
            rows.clear();
            for (std::size_t j = 0; j < count; ++j) {
                if (active[j]) {
                    rows.push_back(j);
                }
            }
            const std::size_t n = rows.size();
            coupling.assign(n * n, 0.0);
            impulses.assign(n, 0.0);
            for (std::size_t a = 0; a < n; ++a) {
                const Stop& stop = stops[first + rows[a]];
                impulses[a] = -stop.speed;
                for (std::size_t b = 0; b < n; ++b) {
                    // The speed that a unit impulse on stop b gives to the coordinate of stop a.
                    coupling[a * n + b] =
                        responses[rows[b] * size + static_cast<std::size_t>(stop.dof)];
                }
            }
            eliminate(coupling, impulses, n);
            bool wrong = false;
            for (std::size_t a = 0; a < n; ++a) {
                const Stop& stop = stops[first + rows[a]];
                // A coordinate on its lower bound may be pushed up but not down. At speed -0.2 it
                // needs a positive impulse and stays in; if the others' impulses already lift it
                // so that it would need a negative one, it is left free to move off.
                if ((impulses[a] > 0.0 && !stop.up) || (impulses[a] < 0.0 && !stop.down)) {
                    active[rows[a]] = 0;
                    wrong = true;
                }
            }
            if (!wrong) {
                for (std::size_t a = 0; a < n; ++a) {
                    body.applyDeltaVeeMultiDof(&responses[rows[a] * size], impulses[a]);
                }
                break;
            }
        }
        first = last;
    }
}

// The row must be a real index from 0 up, since -1 marks an axis without a closed row and would be
// found as well.
bool JointRows::closes(int row) const
{
    return std::find(m_closedRows.begin(), m_closedRows.end(), row) != m_closedRows.end();
}

// Has to run before the step's rows are built: createConstraintRows and close both branch on
// m_inLoop. The flag is cleared first, so a joint refused here falls back to ordinary rows. On
// false the contents of loop may be half filled and are not to be used.
bool JointRows::loop(const btMultiBody*& body, FreeMotion::Loop& loop)
{
    m_inLoop = false;
    body = m_side1.multiBody ? m_side1.multiBody : m_side2.multiBody;
    if (m_tree || !body) {
        return false;
    }
    const auto place = [body](const JointSide& side, int& link, btTransform& frame) {
        if (side.multiBody == body) {
            link = side.link;
            frame = side.frame;
            return true;
        }
        // A second articulation or a body that is not static would move under the loop's force,
        // which the free motion of this one articulation cannot account for. A kinematic body is
        // refused too.
        if (side.multiBody || (side.rigid && !side.rigid->isStaticObject())) {
            return false;
        }
        link = FreeMotion::Loop::inWorld;
        frame = side.attachment();
        return true;
    };
    if (!place(m_side1, loop.link1, loop.frame1) || !place(m_side2, loop.link2, loop.frame2)) {
        return false;
    }
    // A joint without a single held axis adds no force to the free motion, so it is not treated as
    // a loop.
    bool any = false;
    for (int axis = 0; axis < 6; ++axis) {
        const AxisRows& rows = m_model.axes[axis];
        loop.locked[axis] = heldInLoop(rows);
        any = any || loop.locked[axis];
    }
    m_inLoop = any;
    return any;
}

} // namespace kvoBullet
