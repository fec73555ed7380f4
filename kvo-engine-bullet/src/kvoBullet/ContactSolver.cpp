#include "ContactSolver.h"
#include "Elimination.h"

#include "JointRows.h"
#include "RowBlocks.h"
#include "SolverRows.h"

#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

namespace kvoBullet {
namespace {

// How deep a body rests in a rigid contact: pushed out to it, and no further, a resting contact
// stays a contact from step to step.
constexpr double restingDepth = 1e-5;

// A contact row has settled when a visit changes its velocity by no more than this share of the
// largest change a contact asks of the step, and its push when a visit moves its bodies by no
// more than this share of the resting depth over the step. A visit carries a change one level
// of a pile on, so the visits stop at this many per row and level the pile has, and at most at
// the second number per row: a column of boxes takes many, and a heap whose bodies all touch the
// ground and each other few.
constexpr double settledShare = 1e-3;
constexpr double settledPush = 0.1;
constexpr std::size_t visitsPerLevel = 25;
constexpr std::size_t visitsPerRow = 200;

// A change of a contact row's velocity within a sweep larger than this is a blow (a body
// landing, bouncing, or passing a landing load on); a resting load shifts by less from sweep to
// sweep. Resting rows solved together in every sweep rather than one after the other lose the
// share of their load the last step left each, and a column of boxes at rest walks off its
// axis.
constexpr double blowSpeed = 0.05;

// The most sweeps over the rows after the solve's own while contacts on articulations settle.
constexpr int linkSweeps = 40;

// A contact's normal velocity before the solve (positive: separating), that velocity without
// the step's gravity (the speed the bodies arrived with), and the inverse of the mass it
// pushes, without any softness.
struct Approach {
    double velocity = 0.0;
    double arrival = 0.0;
    double inverseMass = 0.0;
};

// One side of a contact row on a solver body: its velocity along the row, gravity of the step
// included, and its share of the inverse mass.
void addBody(Approach& approach, const btSolverBody& body, const btVector3& normal,
             const btVector3& turn, const btVector3& angularComponent)
{
    const double arrival = normal.dot(body.m_linearVelocity) + turn.dot(body.m_angularVelocity);
    approach.arrival += arrival;
    approach.velocity +=
        arrival + normal.dot(body.m_externalForceImpulse) + turn.dot(body.m_externalTorqueImpulse);
    approach.inverseMass +=
        normal.dot(body.internalGetInvMass() * normal) + turn.dot(angularComponent);
}

// One side of a contact row on an articulation.
void addMultiBody(Approach& approach, const btMultiBody& multiBody, const btScalar* jacobian,
                  const btScalar* response)
{
    const btScalar* velocity = multiBody.getVelocityVector();
    for (int i = 0; i < multiBody.getNumDofs() + 6; ++i) {
        approach.velocity += jacobian[i] * velocity[i];
        approach.arrival += jacobian[i] * velocity[i];
        approach.inverseMass += jacobian[i] * response[i];
    }
}

// How far a joint row held its direction to the velocity it asks for: with its impulse within
// its bounds, by the share of how the row gives under an impulse that its mass, not its
// compliance, makes; not at all at a bound of its force range or as a spring the step resolves
// (its impulse fixed).
double heldShare(const btMultiBodySolverConstraint& row)
{
    const bool within =
        row.m_appliedImpulse > row.m_lowerLimit && row.m_appliedImpulse < row.m_upperLimit;
    return within ? 1.0 - row.m_cfm : 0.0;
}

// A row holding this much of its direction is straightened along as a rigid one.
constexpr double rigidShare = 0.99;

// The most rows whose straightening of the bends is solved together, and the passes over more.
constexpr std::size_t maxCoupledRows = 24;
constexpr int manyRowPasses = 4;

// The passes over the rows that straighten the bends of the bodies that joints' rigid locked axes
// hold: joints that share bodies settle over them.
constexpr int heldPasses = 10;

void shareInverseMasses(btMultiBodyConstraintArray& rows, const btMultiBodyJacobianData& data)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (withinOneArticulation(rows[i])) {
            useSharedInverseMass(rows[i], data);
        }
    }
}

// A body that meets a rigid contact within the step and bounces from it. On its path of the
// step's constant forces the body meets the contact, bounces at the restitution times the speed
// it meets it with, and the step's forces act on the rest of the way. A solver body flies that
// path from the velocity it starts the step with. A link of an articulation moves by the step
// times its velocity at the step's end: that velocity is its mean over the step, and its path
// is the one whose velocity is half a step's forces short of it (`lead`, half a step's forces,
// is added to the path's velocities).
struct Path {
    // The speed at which the contact's gap closes at the step's start, how fast that speed
    // grows, and the lead.
    double start;
    double pace;
    double ahead;
};

Path pathOf(double arriving, double approaching, double h, bool lead)
{
    const double pace = (approaching - arriving) / h;
    const double ahead = lead ? 0.5 * pace * h : 0.0;
    return {arriving + ahead, pace, ahead};
}

// When the path closes a gap of `distance`, at most the step.
double closingTime(const Path& path, double distance, double h)
{
    const double root =
        std::sqrt(std::max(0.0, path.start * path.start + 2.0 * path.pace * distance));
    return std::min(h, 2.0 * distance / (path.start + root));
}

// The velocity a contact ends the step at when its pair of bodies meets at `met`, and how far
// its position is to be moved along the contact's normal from where that velocity takes it over
// the step. A contact whose gap is still open then bounces with its bodies from where it is.
struct Meeting {
    double velocity;
    double pull;
};

Meeting meet(const Path& path, double distance, double met, double h, double restitution)
{
    const double gap = std::max(0.0, distance - path.start * met - 0.5 * path.pace * met * met);
    const double speed = restitution * (path.start + path.pace * met);
    const double after = h - met;
    const double velocity = speed - path.pace * after + path.ahead;
    const double end = gap + speed * after - 0.5 * path.pace * after * after;
    return {velocity, end - distance - h * velocity};
}

// What a rigid contact of a row meets within the step: its distance, the speed its bodies
// arrived with and approach at (positive: closing), the restitution that sends them back, and
// whether it is a spring the step resolves (then none of the rest counts).
struct Contact {
    double distance;
    double arriving;
    double approaching;
    double restitution;
    bool spring;
};

template <typename Row>
Contact contactOf(const Row& row, const Approach& approach, const btContactSolverInfo& info)
{
    const auto& point = *static_cast<const btManifoldPoint*>(row.m_originalContactPoint);
    const double h = info.m_timeStep;
    const double arriving = -approach.arrival;
    return {point.getDistance() + info.m_linearSlop, arriving, -approach.velocity,
            arriving > info.m_restitutionVelocityThreshold ? point.m_combinedRestitution : 0.0,
            (point.m_contactPointFlags & BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING) &&
                point.m_combinedContactStiffness1 * h * h * approach.inverseMass < 100.0};
}

constexpr double neverMet = std::numeric_limits<double>::infinity();

// When a contact that bounces is met within the step, or never.
double meetingTime(const Contact& contact, double h, bool lead)
{
    if (contact.spring || !(contact.distance > 0.0) || !(contact.restitution > 0.0) ||
        !(contact.approaching * h > contact.distance)) {
        return neverMet;
    }
    return closingTime(pathOf(contact.arriving, contact.approaching, h, lead), contact.distance, h);
}

// Sets a contact row up from its contact, bouncing from where its pair of bodies meets at `met`
// (never: it does not meet within the step).
template <typename Row>
void retarget(Row& row, const Contact& contact, const Approach& approach,
              const btContactSolverInfo& info, bool link, double met)
{
    const bool split = !link && info.m_splitImpulse;
    const auto& point = *static_cast<const btManifoldPoint*>(row.m_originalContactPoint);
    const double h = info.m_timeStep;
    const double distance = contact.distance;
    const double v = approach.velocity;
    double target = 0.0;
    double cfm = 0.0;
    double push = 0.0;
    const Path path = pathOf(contact.arriving, contact.approaching, h, link);
    if (contact.spring) {
        const double k = point.m_combinedContactStiffness1;
        const double c = point.m_combinedContactDamping1;
        const double erp = h * k / (h * k + c);
        cfm = 1.0 / ((h * k + c) * h);
        target = distance > 0.0 ? -distance / h : -erp * distance / h;
    } else if (distance > 0.0 && contact.restitution > 0.0 && met < neverMet &&
               contact.approaching > 0.0 && path.start + path.pace * met > 0.0) {
        const Meeting meeting = meet(path, distance, met, h, contact.restitution);
        target = meeting.velocity;
        // A link of an articulation, without the separate correction, bounces from where it
        // is.
        if (split) {
            push = meeting.pull / h;
        }
    } else if (distance > 0.0) {
        target = -distance / h;
    } else if (contact.restitution > 0.0) {
        // The bounce carries the body out from where it met the contact.
        target = contact.restitution * contact.arriving;
    } else if (distance < -restingDepth) {
        (split ? push : target) += -(distance + restingDepth) * info.m_erp2 / h;
    }
    const double inverse = approach.inverseMass + cfm;
    row.m_jacDiagABInv = inverse > 0.0 ? info.m_sor / inverse : 0.0;
    row.m_rhs = (target - v) * row.m_jacDiagABInv;
    row.m_cfm = cfm * row.m_jacDiagABInv;
    row.m_rhsPenetration = push * row.m_jacDiagABInv;
}

using Rows = btAlignedObjectArray<btSolverConstraint>;
using Bodies = btAlignedObjectArray<btSolverBody>;

// How many contact rows from `first` on are between the same two solver bodies.
int pairRows(const Rows& rows, int first)
{
    int count = 1;
    while (first + count < rows.size() &&
           rows[first + count].m_solverBodyIdA == rows[first].m_solverBodyIdA &&
           rows[first + count].m_solverBodyIdB == rows[first].m_solverBodyIdB) {
        ++count;
    }
    return count;
}

// The impulse a contact row's own solve adds, from its bodies as they stand (within its lower
// bound), and the change of its velocity that makes.
struct Change {
    double impulse;
    double velocity;
};

Change changeOf(const btSolverConstraint& row, const btSolverBody& a, const btSolverBody& b)
{
    const double ask =
        row.m_rhs - row.m_appliedImpulse * row.m_cfm - rowVelocity(row, a, b) * row.m_jacDiagABInv;
    const double impulse =
        std::max(double(row.m_lowerLimit), row.m_appliedImpulse + ask) - row.m_appliedImpulse;
    return {impulse, row.m_jacDiagABInv > 0.0 ? impulse / row.m_jacDiagABInv : 0.0};
}

Approach approachOf(const btSolverConstraint& row, const Bodies& bodies)
{
    Approach approach;
    addBody(approach, bodies[row.m_solverBodyIdA], row.m_contactNormal1, row.m_relpos1CrossNormal,
            row.m_angularComponentA);
    addBody(approach, bodies[row.m_solverBodyIdB], row.m_contactNormal2, row.m_relpos2CrossNormal,
            row.m_angularComponentB);
    return approach;
}

// When the pair of bodies of the contact rows from `first` on meets within the step: when the
// first of its contacts that bounces is met (never if none is). All its contacts bounce from
// there together, so that a face landing on another lands alike at every corner, whether or
// not each corner by itself would have reached its contact within the step.
double pairMeeting(const Rows& rows, int first, int count, const Bodies& bodies,
                   const btContactSolverInfo& info)
{
    double met = neverMet;
    for (int i = first; i < first + count; ++i) {
        met = std::min(met, meetingTime(contactOf(rows[i], approachOf(rows[i], bodies), info),
                                        info.m_timeStep, false));
    }
    return met;
}

// Whether one of two solver bodies takes no impulse (the ground, a kinematic body). The contact
// rows between such a pair start from impulses solved together, so that the rows hold the other
// body's whole support from that side. Between two moving bodies the impulses carried from the
// last step also hold what the bodies beyond lean on them; starting those rows from this step's
// velocities alone rocks a column of boxes until it topples.
bool oneTakesNoImpulse(const btSolverBody& a, const btSolverBody& b)
{
    return a.internalGetInvMass().isZero() || b.internalGetInvMass().isZero();
}

// The inverse inertia of a solver body times an axis (none for the fixed body).
btVector3 turnOf(const btSolverBody& body, const btVector3& axis)
{
    return body.m_originalBody
               ? body.m_originalBody->getInvInertiaTensorWorld() * axis * body.m_angularFactor
               : btVector3(0, 0, 0);
}

// Makes a friction row push body a along `linear` and turn it about `turnA`, body b the other
// way along `linear` and about `turnB`, towards no relative motion along it, starting from the
// given impulse (applied to the bodies).
void aim(btSolverConstraint& row, btSolverBody& a, btSolverBody& b, const btVector3& linear,
         const btVector3& turnA, const btVector3& turnB, double impulse, double sor)
{
    row.m_contactNormal1 = linear;
    row.m_contactNormal2 = -linear;
    row.m_relpos1CrossNormal = turnA;
    row.m_relpos2CrossNormal = turnB;
    row.m_angularComponentA = turnOf(a, turnA);
    row.m_angularComponentB = turnOf(b, turnB);
    const double inverse =
        linear.dot(a.internalGetInvMass() * linear) + turnA.dot(row.m_angularComponentA) +
        linear.dot(b.internalGetInvMass() * linear) + turnB.dot(row.m_angularComponentB);
    const double velocity = linear.dot(a.m_linearVelocity + a.m_externalForceImpulse) +
                            turnA.dot(a.m_angularVelocity + a.m_externalTorqueImpulse) -
                            linear.dot(b.m_linearVelocity + b.m_externalForceImpulse) +
                            turnB.dot(b.m_angularVelocity + b.m_externalTorqueImpulse);
    row.m_jacDiagABInv = inverse > 0.0 ? sor / inverse : 0.0;
    row.m_rhs = -velocity * row.m_jacDiagABInv;
    row.m_cfm = 0.0;
    row.m_rhsPenetration = 0.0;
    row.m_appliedImpulse = impulse;
    applyImpulse(row, a, b, impulse);
}

// Spreads levels breadth first from the bodies queued in `reached` from `next` on: each body that
// `neighbours(id, reach)` hands to `reach` and that still stands at `unreached` in `levels` takes
// the level one above the body it is reached from, and is queued in its turn. The highest level
// given, or `most` if none is higher.
template <class Neighbours>
int spreadLevels(std::vector<int>& levels, std::vector<int>& reached, std::size_t& next,
                 int unreached, int most, const Neighbours& neighbours)
{
    for (; next < reached.size(); ++next) {
        const int id = reached[next];
        neighbours(id, [&](int other) {
            if (levels[other] == unreached) {
                levels[other] = levels[id] + 1;
                most = std::max(most, levels[other]);
                reached.push_back(other);
            }
        });
    }
    return most;
}
} // namespace

btScalar ContactSolver::solveGroupCacheFriendlySetup(
    btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
    btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
    btIDebugDraw* debugDrawer)
{
    const btScalar result = btMultiBodyConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    m_largestAsk = 0.0;
    const int contacts = m_tmpSolverContactConstraintPool.size();
    for (int first = 0; first < contacts;) {
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        const double met =
            pairMeeting(m_tmpSolverContactConstraintPool, first, count, m_tmpSolverBodyPool, info);
        for (int i = first; i < first + count; ++i) {
            btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
            const Approach approach = approachOf(row, m_tmpSolverBodyPool);
            retarget(row, contactOf(row, approach, info), approach, info, false, met);
            if (row.m_jacDiagABInv > 0.0) {
                m_largestAsk = std::max(m_largestAsk, std::abs(row.m_rhs / row.m_jacDiagABInv));
            }
        }
        first += count;
    }
    gatherFriction(info);
    for (int first = 0; first < m_tmpSolverContactConstraintPool.size();) {
        btSolverConstraint& row = m_tmpSolverContactConstraintPool[first];
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        if (count > 1 && count <= maxBlockRows &&
            oneTakesNoImpulse(m_tmpSolverBodyPool[row.m_solverBodyIdA],
                              m_tmpSolverBodyPool[row.m_solverBodyIdB])) {
            solveTogether(&row, count, m_tmpSolverBodyPool);
        }
        first += count;
    }
    for (int i = 0; i < m_multiBodyNormalContactConstraints.size(); ++i) {
        btMultiBodySolverConstraint& row = m_multiBodyNormalContactConstraints[i];
        Approach approach;
        if (row.m_multiBodyA) {
            addMultiBody(approach, *row.m_multiBodyA, &m_data.m_jacobians[row.m_jacAindex],
                         &m_data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex]);
        } else {
            addBody(approach, m_tmpSolverBodyPool[row.m_solverBodyIdA], row.m_contactNormal1,
                    row.m_relpos1CrossNormal, row.m_angularComponentA);
        }
        if (row.m_multiBodyB) {
            addMultiBody(approach, *row.m_multiBodyB, &m_data.m_jacobians[row.m_jacBindex],
                         &m_data.m_deltaVelocitiesUnitImpulse[row.m_jacBindex]);
        } else {
            addBody(approach, m_tmpSolverBodyPool[row.m_solverBodyIdB], row.m_contactNormal2,
                    row.m_relpos2CrossNormal, row.m_angularComponentB);
        }
        if (withinOneArticulation(row)) {
            approach.inverseMass = sharedInverseMass(row, m_data);
        }
        const Contact contact = contactOf(row, approach, info);
        retarget(row, contact, approach, info, true, meetingTime(contact, info.m_timeStep, true));
    }
    shareInverseMasses(m_multiBodyFrictionContactConstraints, m_data);
    shareInverseMasses(m_multiBodyTorsionalFrictionContactConstraints, m_data);
    shareInverseMasses(m_multiBodySpinningFrictionContactConstraints, m_data);
    takeJointBlocks();
    setUpFreeTurns(info);
    // The fixed solver body, which holds the world's side of a row, takes no impulse.
    const auto articulationOrFixed = [this](const btMultiBody* body, int solverBody) {
        return body || !m_tmpSolverBodyPool[solverBody].m_originalBody;
    };
    m_rowsOnArticulations = true;
    for (int i = 0; i < m_multiBodyNonContactConstraints.size(); ++i) {
        const btMultiBodySolverConstraint& row = m_multiBodyNonContactConstraints[i];
        m_rowsOnArticulations = m_rowsOnArticulations &&
                                articulationOrFixed(row.m_multiBodyA, row.m_solverBodyIdA) &&
                                articulationOrFixed(row.m_multiBodyB, row.m_solverBodyIdB);
    }
    return result;
}

template <typename Rows>
void ContactSolver::mark(const Rows& rows, bool acting)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (acting && rows[i].m_appliedImpulse == 0.0 && rows[i].m_appliedPushImpulse == 0.0) {
            continue;
        }
        for (const int id : {rows[i].m_solverBodyIdA, rows[i].m_solverBodyIdB}) {
            if (id >= 0 && id < m_tmpSolverBodyPool.size()) {
                m_marked[id] = 1;
            }
        }
    }
}

void ContactSolver::markBodies(bool acting)
{
    m_marked.assign(m_tmpSolverBodyPool.size(), 0);
    mark(m_tmpSolverContactConstraintPool, acting);
    mark(m_tmpSolverContactFrictionConstraintPool, acting);
    markOtherRows(acting);
}

void ContactSolver::markOtherRows(bool acting)
{
    mark(m_tmpSolverNonContactConstraintPool, acting);
    mark(m_tmpSolverContactRollingFrictionConstraintPool, acting);
    mark(m_multiBodyNonContactConstraints, acting);
    mark(m_jointRows, acting);
    mark(m_multiBodyNormalContactConstraints, acting);
    mark(m_multiBodyFrictionContactConstraints, acting);
    mark(m_multiBodyTorsionalFrictionContactConstraints, acting);
    mark(m_multiBodySpinningFrictionContactConstraints, acting);
}

void ContactSolver::setUpFreeTurns(const btContactSolverInfo& info)
{
    if (!m_freeTurns) {
        return;
    }
    markBodies(false);
    for (int id = 0; id < m_tmpSolverBodyPool.size(); ++id) {
        btSolverBody& body = m_tmpSolverBodyPool[id];
        btRigidBody* rigid = body.m_originalBody;
        if (!m_marked[id] && rigid && rigid->getInvMass() > 0.0) {
            m_freeTurns->push_back(turnFreely(body, *rigid, info.m_timeStep));
        }
    }
}

void ContactSolver::findFreeFlights(const btContactSolverInfo& info)
{
    if (!m_freeFlights) {
        return;
    }
    markBodies(true);
    for (int id = 0; id < m_tmpSolverBodyPool.size(); ++id) {
        const btSolverBody& body = m_tmpSolverBodyPool[id];
        btRigidBody* rigid = body.m_originalBody;
        if (!m_marked[id] && rigid && rigid->getInvMass() > 0.0) {
            m_freeFlights->push_back(flyFreely(body, *rigid, info.m_timeStep));
        }
    }
}

void ContactSolver::findHeldFlights(const btContactSolverInfo& info)
{
    if (!m_heldFlights) {
        return;
    }
    const auto acting = [](const auto& row) {
        return row.m_appliedImpulse != 0.0 || row.m_appliedPushImpulse != 0.0;
    };
    const auto closes = [](const btMultiBodySolverConstraint& row) {
        return row.m_appliedImpulse != 0.0 &&
               static_cast<const JointRows*>(row.m_orgConstraint)->closes(row.m_orgDofIndex);
    };
    int first = 0;
    while (first < m_jointRows.size() && !closes(m_jointRows[first])) {
        ++first;
    }
    if (first == m_jointRows.size()) {
        return;
    }
    m_heldBends.start(m_tmpSolverBodyPool.size());
    for (int i = first; i < m_jointRows.size(); ++i) {
        const btMultiBodySolverConstraint& row = m_jointRows[i];
        for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
            const btSolverBody& body = m_tmpSolverBodyPool[id];
            if (closes(row) && body.m_originalBody && body.m_originalBody->getInvMass() > 0.0) {
                // Half the step's forces over the step, back.
                m_heldBends.hold(id, -0.5 * body.m_externalForceImpulse);
            }
        }
    }
    // A body that a contact or a row on an articulation acts on moves by the step times its
    // velocity at the step's end.
    const auto release = [this, &acting](const auto& rows) {
        for (int i = 0; i < rows.size(); ++i) {
            if (acting(rows[i])) {
                m_heldBends.release(rows[i].m_solverBodyIdA);
                m_heldBends.release(rows[i].m_solverBodyIdB);
            }
        }
    };
    release(m_tmpSolverContactConstraintPool);
    release(m_tmpSolverContactFrictionConstraintPool);
    release(m_tmpSolverContactRollingFrictionConstraintPool);
    release(m_tmpSolverNonContactConstraintPool);
    release(m_multiBodyNonContactConstraints);
    release(m_multiBodyNormalContactConstraints);
    release(m_multiBodyFrictionContactConstraints);
    release(m_multiBodyTorsionalFrictionContactConstraints);
    release(m_multiBodySpinningFrictionContactConstraints);
    for (std::size_t block = 0; block + 1 < m_jointBlocks.size(); ++block) {
        for (int i = m_jointBlocks[block]; i < m_jointBlocks[block + 1]; ++i) {
            const btMultiBodySolverConstraint& row = m_jointRows[i];
            if (acting(row) &&
                (m_heldBends.held(row.m_solverBodyIdA) || m_heldBends.held(row.m_solverBodyIdB))) {
                m_heldBends.add(row, m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                m_tmpSolverBodyPool[row.m_solverBodyIdB], closes(row));
            }
        }
        m_heldBends.endBlock();
    }
    m_heldBends.straighten(heldPasses);
    for (int id = 0; id < m_tmpSolverBodyPool.size(); ++id) {
        if (m_heldBends.held(id)) {
            m_heldFlights->push_back(
                m_heldBends.flight(id, *m_tmpSolverBodyPool[id].m_originalBody, info.m_timeStep));
        }
    }
}

void ContactSolver::takeJointBlocks()
{
    m_jointRows.resize(0);
    m_jointBlocks.clear();
    int kept = 0;
    const int count = m_multiBodyNonContactConstraints.size();
    for (int first = 0; first < count;) {
        const btMultiBodySolverConstraint& row = m_multiBodyNonContactConstraints[first];
        int rows = 1;
        bool solverBodies = !row.m_multiBodyA && !row.m_multiBodyB;
        while (first + rows < count &&
               m_multiBodyNonContactConstraints[first + rows].m_orgConstraint ==
                   row.m_orgConstraint) {
            const btMultiBodySolverConstraint& next =
                m_multiBodyNonContactConstraints[first + rows];
            solverBodies = solverBodies && !next.m_multiBodyA && !next.m_multiBodyB;
            ++rows;
        }
        const bool block = solverBodies && rows <= maxBlockRows;
        if (block) {
            m_jointBlocks.push_back(m_jointRows.size());
        }
        for (int i = first; i < first + rows; ++i) {
            if (block) {
                m_jointRows.push_back(m_multiBodyNonContactConstraints[i]);
            } else {
                m_multiBodyNonContactConstraints[kept++] = m_multiBodyNonContactConstraints[i];
            }
        }
        first += rows;
    }
    m_jointBlocks.push_back(m_jointRows.size());
    m_multiBodyNonContactConstraints.resize(kept);
}

btScalar ContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies,
                                             int numBodies, btPersistentManifold** manifolds,
                                             int numManifolds, btTypedConstraint** constraints,
                                             int numConstraints, const btContactSolverInfo& info,
                                             btIDebugDraw* debugDrawer)
{
    for (int pass = 0; pass < info.m_numNonContactInnerIterations; ++pass) {
        for (std::size_t block = 0; block + 1 < m_jointBlocks.size(); ++block) {
            solveTogether(&m_jointRows[m_jointBlocks[block]],
                          m_jointBlocks[block + 1] - m_jointBlocks[block], m_tmpSolverBodyPool);
        }
    }
    // The library's sweep leaves out the contact rows between solver bodies and their friction
    // rows: they follow, the friction bounded by the load its pair carries.
    const int contactRows = m_tmpSolverContactConstraintPool.size();
    const int frictionRows = m_tmpSolverContactFrictionConstraintPool.size();
    m_tmpSolverContactConstraintPool.resizeNoInitialize(0);
    m_tmpSolverContactFrictionConstraintPool.resizeNoInitialize(0);
    btScalar residual = 0.0;
    if (!m_rowsOnArticulations) {
        residual = btMultiBodyConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints,
            info, debugDrawer);
    } else {
        residual = solveArticulationRows(iteration, info.m_numNonContactInnerIterations);
        btContactSolverInfo rest = info;
        rest.m_numNonContactInnerIterations = 0;
        residual = std::max(residual, btMultiBodyConstraintSolver::solveSingleIteration(
                                          iteration, bodies, numBodies, manifolds, numManifolds,
                                          constraints, numConstraints, rest, debugDrawer));
    }
    m_tmpSolverContactConstraintPool.resizeNoInitialize(contactRows);
    m_tmpSolverContactFrictionConstraintPool.resizeNoInitialize(frictionRows);
    if (iteration < info.m_numIterations) {
        residual = std::max(residual, solveContacts());
    }
    return std::max(residual, solveFriction());
}

btScalar ContactSolver::solveContacts()
{
    const int contacts = m_tmpSolverContactConstraintPool.size();
    btScalar residual = 0.0;
    for (int first = 0; first < contacts;) {
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        for (int i = first; i < first + count; ++i) {
            btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
            btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
            btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
            const Change change = changeOf(row, a, b);
            residual = std::max(residual, btScalar(change.velocity * change.velocity));
            if (count > 1 && count <= maxBlockRows && std::abs(change.velocity) > blowSpeed) {
                solveTogether(&m_tmpSolverContactConstraintPool[first], count, m_tmpSolverBodyPool);
                break;
            }
            row.m_appliedImpulse += change.impulse;
            applyImpulse(row, a, b, change.impulse);
        }
        first += count;
    }
    return residual;
}

void ContactSolver::gatherFriction(const btContactSolverInfo& info)
{
    const int contacts = m_tmpSolverContactConstraintPool.size();
    const int frictionRows = m_tmpSolverContactFrictionConstraintPool.size();
    m_frictionBounds.assign(frictionRows, FrictionBound{});
    m_patches.clear();
    for (int i = 0; i < frictionRows; ++i) {
        m_frictionBounds[i] = {m_tmpSolverContactFrictionConstraintPool[i].m_frictionIndex, 1, 1.0};
    }
    // The patches take over the two friction rows of each contact (the solver's friction along
    // two directions).
    if (frictionRows != 2 * contacts) {
        return;
    }
    for (int first = 0; first < contacts;) {
        const btSolverConstraint& head = m_tmpSolverContactConstraintPool[first];
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        if (count > 1 && oneTakesNoImpulse(m_tmpSolverBodyPool[head.m_solverBodyIdA],
                                           m_tmpSolverBodyPool[head.m_solverBodyIdB])) {
            patch(first, count, info);
        }
        first += count;
    }
}

void ContactSolver::patch(int first, int count, const btContactSolverInfo& info)
{
    const btSolverConstraint& head = m_tmpSolverContactConstraintPool[first];
    btSolverBody& a = m_tmpSolverBodyPool[head.m_solverBodyIdA];
    btSolverBody& b = m_tmpSolverBodyPool[head.m_solverBodyIdB];
    // The normal on the second body, away from it (the rows' own are zero on the fixed body).
    const btVector3 normal =
        static_cast<const btManifoldPoint*>(head.m_originalContactPoint)->m_normalWorldOnB;
    btVector3 centreA(0, 0, 0);
    btVector3 centreB(0, 0, 0);
    for (int i = first; i < first + count; ++i) {
        const auto& point = *static_cast<const btManifoldPoint*>(
            m_tmpSolverContactConstraintPool[i].m_originalContactPoint);
        centreA += point.getPositionWorldOnA() / count;
        centreB += point.getPositionWorldOnB() / count;
    }
    double reach = 0.0;
    for (int i = first; i < first + count; ++i) {
        const auto& point = *static_cast<const btManifoldPoint*>(
            m_tmpSolverContactConstraintPool[i].m_originalContactPoint);
        const btVector3 arm = point.getPositionWorldOnA() - centreA;
        reach += (arm - normal * arm.dot(normal)).length() / count;
    }
    btVector3 along;
    btVector3 across;
    btPlaneSpace1(normal, along, across);
    // The patch's rows take over the first contact's two friction rows and the second's first.
    // They start from what they ended the last step at, which every contact point of the patch
    // keeps (a point new to it keeps nothing). Whatever the library started each row from is
    // taken back.
    const int rows = m_tmpSolverContactConstraintPool[first].m_frictionIndex;
    const int second = m_tmpSolverContactConstraintPool[first + 1].m_frictionIndex;
    double warmAlong = 0.0;
    double warmAcross = 0.0;
    double warmTwist = 0.0;
    for (int i = first; i < first + count; ++i) {
        const auto& point = *static_cast<const btManifoldPoint*>(
            m_tmpSolverContactConstraintPool[i].m_originalContactPoint);
        if (point.m_appliedImpulseLateral1 != 0.0 || point.m_appliedImpulseLateral2 != 0.0 ||
            point.m_prevRHS != 0.0) {
            warmAlong = info.m_warmstartingFactor * point.m_appliedImpulseLateral1;
            warmAcross = info.m_warmstartingFactor * point.m_appliedImpulseLateral2;
            warmTwist = info.m_warmstartingFactor * point.m_prevRHS;
            break;
        }
    }
    for (int i = first; i < first + count; ++i) {
        const int index = m_tmpSolverContactConstraintPool[i].m_frictionIndex;
        for (int k = index; k < index + 2; ++k) {
            btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[k];
            applyImpulse(row, a, b, -row.m_appliedImpulse);
            row.m_appliedImpulse = 0.0;
            m_frictionBounds[k].reach = 0.0;
        }
    }
    const btVector3 armA = centreA - a.getWorldTransform().getOrigin();
    const btVector3 armB = centreB - b.getWorldTransform().getOrigin();
    for (const auto& [row, direction, warm] :
         {std::tuple{rows, along, warmAlong}, std::tuple{rows + 1, across, warmAcross}}) {
        aim(m_tmpSolverContactFrictionConstraintPool[row], a, b, direction, armA.cross(direction),
            armB.cross(-direction), warm, info.m_sor);
        m_frictionBounds[row] = {first, count, 1.0};
    }
    aim(m_tmpSolverContactFrictionConstraintPool[second], a, b, btVector3(0, 0, 0), normal, -normal,
        warmTwist, info.m_sor);
    m_frictionBounds[second] = {first, count, reach};
    m_patches.push_back({first, count, rows, second});
}

btScalar ContactSolver::solveFriction()
{
    btScalar residual = 0.0;
    for (int i = 0; i < m_tmpSolverContactFrictionConstraintPool.size(); ++i) {
        btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[i];
        const FrictionBound& bound = m_frictionBounds[i];
        double load = 0.0;
        for (int k = bound.first; k < bound.first + bound.count; ++k) {
            load += std::max(0.0, double(m_tmpSolverContactConstraintPool[k].m_appliedImpulse));
        }
        const double limit = row.m_friction * load * bound.reach;
        if (limit > 0.0) {
            row.m_lowerLimit = -limit;
            row.m_upperLimit = limit;
            const btScalar change =
                m_resolveSingleConstraintRowGeneric(m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                                    m_tmpSolverBodyPool[row.m_solverBodyIdB], row);
            residual = std::max(residual, change * change);
        }
    }
    return residual;
}

btScalar ContactSolver::solveGroupCacheFriendlyIterations(
    btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
    btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
    btIDebugDraw* debugDrawer)
{
    const btScalar result = btMultiBodyConstraintSolver::solveGroupCacheFriendlyIterations(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    // Contacts on articulations, with the rows on them, are swept on until no sweep changes a
    // row's velocity by more than moves its bodies a tenth of the resting depth over the step:
    // a light box squeezed between two motor-driven fingers is still being passed between them
    // after the ten sweeps, and the last finger swept shoves it into the other. Not where two
    // links of one articulation touch: their rows push with a shared inverse mass (SolverRows.h)
    // that sweeping on does not settle (a robot arm hanging into its own links gained 33 J).
    const auto& linkContacts = m_multiBodyNormalContactConstraints;
    bool between = linkContacts.size() > 0;
    for (int i = 0; i < linkContacts.size() && between; ++i) {
        between = !withinOneArticulation(linkContacts[i]);
    }
    if (between) {
        const double settled = settledPush * restingDepth / info.m_timeStep;
        // The sweeps beyond the solve's own count (the library's sweep solves contacts on
        // articulations only within it).
        btContactSolverInfo further = info;
        further.m_numIterations += linkSweeps;
        for (int sweep = 0; sweep < linkSweeps; ++sweep) {
            const btScalar changed = solveSingleIteration(
                info.m_numIterations + sweep, bodies, numBodies, manifolds, numManifolds,
                constraints, numConstraints, further, debugDrawer);
            if (changed <= settled * settled) {
                break;
            }
        }
    }
    settle(false, settledShare * m_largestAsk);
    return result;
}

void ContactSolver::settle(bool push, double tolerance)
{
    const int rows = m_tmpSolverContactConstraintPool.size();
    if (rows == 0) {
        return;
    }
    // A moving body that a row other than a contact between solver bodies touches is left to the
    // sweeps, with every contact on it: they alone solve its rows together. Only the contacts
    // that push bodies out take part in pushing them.
    m_marked.assign(m_tmpSolverBodyPool.size(), 0);
    if (!push) {
        markOtherRows(false);
    }
    const int bodyCount = m_tmpSolverBodyPool.size();
    m_rowsOfBody.assign(bodyCount + 1, 0);
    m_isWaiting.assign(rows, 0);
    m_waiting.clear();
    for (int i = 0; i < rows; ++i) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        const int a = row.m_solverBodyIdA;
        const int b = row.m_solverBodyIdB;
        if (push ? row.m_rhsPenetration == 0.0
                 : (m_marked[a] && moves(a)) || (m_marked[b] && moves(b))) {
            continue;
        }
        m_waiting.push_back(i);
        m_isWaiting[i] = 1;
        for (const int id : {a, b}) {
            if (moves(id)) {
                ++m_rowsOfBody[id];
            }
        }
    }
    // The counts summed up to where each body's rows end, filled in from there back to where
    // they start.
    for (int id = 1; id <= bodyCount; ++id) {
        m_rowsOfBody[id] += m_rowsOfBody[id - 1];
    }
    m_bodyRows.resize(m_rowsOfBody[bodyCount]);
    for (const int i : m_waiting) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
            if (moves(id)) {
                m_bodyRows[--m_rowsOfBody[id]] = i;
            }
        }
    }
    // Every row waits at first: no body has any resting.
    m_resting.resize(m_bodyRows.size());
    m_restingEnd.assign(m_rowsOfBody.begin(), m_rowsOfBody.end() - 1);
    m_listed.assign(2 * rows, 0);
    const std::size_t perRow =
        std::min(visitsPerRow, visitsPerLevel * static_cast<std::size_t>(levels()));
    const std::size_t bound = perRow * m_waiting.size();
    for (std::size_t next = 0; next < m_waiting.size() && next < bound; ++next) {
        const int index = m_waiting[next];
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[index];
        const int ids[] = {row.m_solverBodyIdA, row.m_solverBodyIdB};
        // The row waits no more, until a visit changes a row on one of its bodies.
        m_isWaiting[index] = 0;
        for (const int end : {0, 1}) {
            const int at = 2 * index + end;
            if (moves(ids[end]) && !m_listed[at]) {
                m_listed[at] = 1;
                m_resting[m_restingEnd[ids[end]]++] = at;
            }
        }
        btSolverBody& a = m_tmpSolverBodyPool[ids[0]];
        btSolverBody& b = m_tmpSolverBodyPool[ids[1]];
        const double change = push ? m_resolveSplitPenetrationImpulse(a, b, row)
                                   : m_resolveSingleConstraintRowLowerLimit(a, b, row);
        if (std::abs(change) > tolerance) {
            for (const int id : ids) {
                if (moves(id)) {
                    wake(id);
                }
            }
        }
    }
}

void ContactSolver::wake(int id)
{
    const int start = m_rowsOfBody[id];
    const std::size_t from = m_waiting.size();
    for (int k = start; k < m_restingEnd[id]; ++k) {
        const int end = m_resting[k];
        m_listed[end] = 0;
        if (!m_isWaiting[end / 2]) {
            m_isWaiting[end / 2] = 1;
            m_waiting.push_back(end / 2);
        }
    }
    m_restingEnd[id] = start;
    std::sort(m_waiting.begin() + from, m_waiting.end(), std::greater<>());
}

bool ContactSolver::moves(int id) const
{
    return !m_tmpSolverBodyPool[id].internalGetInvMass().isZero();
}

int ContactSolver::levels()
{
    const int bodyCount = m_tmpSolverBodyPool.size();
    m_levels.assign(bodyCount, 0);
    m_levelQueue.clear();
    for (const int i : m_waiting) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        const int a = row.m_solverBodyIdA;
        const int b = row.m_solverBodyIdB;
        for (const auto& [id, other] : {std::pair{a, b}, std::pair{b, a}}) {
            if (moves(id) && !moves(other) && m_levels[id] == 0) {
                m_levels[id] = 1;
                m_levelQueue.push_back(id);
            }
        }
    }
    const auto movingNeighbours = [this](int id, const auto& reach) {
        for (int k = m_rowsOfBody[id]; k < m_rowsOfBody[id + 1]; ++k) {
            const btSolverConstraint& row = m_tmpSolverContactConstraintPool[m_bodyRows[k]];
            const int other = row.m_solverBodyIdA == id ? row.m_solverBodyIdB : row.m_solverBodyIdA;
            if (moves(other)) {
                reach(other);
            }
        }
    };
    std::size_t next = 0;
    int most = spreadLevels(m_levels, m_levelQueue, next, 0, 1, movingNeighbours);
    for (int id = 0; id < bodyCount; ++id) {
        if (moves(id) && m_levels[id] == 0 && m_rowsOfBody[id] < m_rowsOfBody[id + 1]) {
            m_levels[id] = 1;
            m_levelQueue.push_back(id);
            most = spreadLevels(m_levels, m_levelQueue, next, 0, most, movingNeighbours);
        }
    }
    return most;
}

btScalar ContactSolver::solveArticulationRows(int iteration, int passes)
{
    const int count = m_multiBodyNonContactConstraints.size();
    btScalar residual = 0.0;
    for (int pass = 0; pass < passes; ++pass) {
        residual = 0.0;
        for (int j = 0; j < count; ++j) {
            btMultiBodySolverConstraint& row =
                m_multiBodyNonContactConstraints[iteration & 1 ? j : count - 1 - j];
            const btScalar change = resolveSingleConstraintRowGeneric(row);
            residual = std::max(residual, change * change);
            for (btMultiBody* body : {row.m_multiBodyA, row.m_multiBodyB}) {
                if (body) {
                    body->setPosUpdated(false);
                }
            }
        }
        // A pass that changed no impulse leaves the next ones nothing to change.
        if (residual == 0.0) {
            break;
        }
    }
    return residual;
}

void ContactSolver::solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject**, int,
                                                                  btPersistentManifold**, int,
                                                                  btTypedConstraint**, int,
                                                                  const btContactSolverInfo& info,
                                                                  btIDebugDraw*)
{
    // A contact met within the step pulls its body back onto the bounce's path: its correction
    // may be negative.
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
        btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        if (row.m_rhsPenetration < 0.0) {
            row.m_lowerLimit = -BT_LARGE_FLOAT;
        }
    }
    if (info.m_splitImpulse) {
        settle(true, settledPush * restingDepth / info.m_timeStep);
    }
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
        btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        if (row.m_rhsPenetration < 0.0) {
            row.m_lowerLimit = 0.0;
        }
    }
}

void ContactSolver::findCarries()
{
    const int bodies = m_tmpSolverBodyPool.size();
    const int contacts = m_tmpSolverContactConstraintPool.size();
    m_carries.clear();
    for (int first = 0; first < contacts;) {
        const btSolverConstraint& head = m_tmpSolverContactConstraintPool[first];
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        bool acted = false;
        for (int i = first; i < first + count; ++i) {
            acted = acted || m_tmpSolverContactConstraintPool[i].m_appliedImpulse > 0.0;
        }
        if (acted && count <= maxBlockRows) {
            m_carries.push_back({first, count, head.m_solverBodyIdA, head.m_solverBodyIdB});
        }
        first += count;
    }
    // The pairs' links, each body's from `m_linkStart` on.
    m_linkStart.assign(bodies + 1, 0);
    for (const Carry& carry : m_carries) {
        ++m_linkStart[carry.lower + 1];
        ++m_linkStart[carry.upper + 1];
    }
    for (int id = 0; id < bodies; ++id) {
        m_linkStart[id + 1] += m_linkStart[id];
    }
    m_links.resize(m_linkStart[bodies]);
    m_carryLevels.assign(m_linkStart.begin(), m_linkStart.end() - 1);
    for (const Carry& carry : m_carries) {
        m_links[m_carryLevels[carry.lower]++] = carry.upper;
        m_links[m_carryLevels[carry.upper]++] = carry.lower;
    }
    // Breadth first from the bodies that take no impulse, at level 0: a body's level is the
    // fewest contacts between it and one of them, whatever order the bodies were made in.
    constexpr int unreached = std::numeric_limits<int>::max();
    m_carryLevels.assign(bodies, unreached);
    m_reached.clear();
    for (int id = 0; id < bodies; ++id) {
        if (m_tmpSolverBodyPool[id].internalGetInvMass().isZero()) {
            m_carryLevels[id] = 0;
            m_reached.push_back(id);
        }
    }
    std::size_t next = 0;
    spreadLevels(m_carryLevels, m_reached, next, unreached, 0, [this](int id, const auto& reach) {
        for (int k = m_linkStart[id]; k < m_linkStart[id + 1]; ++k) {
            reach(m_links[k]);
        }
    });
    // The pairs of moving bodies between levels, lowest first, a level's in the order of where
    // their bodies stand. The contacts with a body that takes no impulse were solved together
    // at the start, and their bounces stay as the sweeps leave them.
    std::erase_if(m_carries, [this](Carry& carry) {
        if (m_carryLevels[carry.lower] > m_carryLevels[carry.upper]) {
            std::swap(carry.lower, carry.upper);
        }
        return m_carryLevels[carry.lower] == 0 ||
               m_carryLevels[carry.lower] == m_carryLevels[carry.upper];
    });
    const auto place = [this](int id) {
        const btVector3& at = m_tmpSolverBodyPool[id].getWorldTransform().getOrigin();
        return std::tuple{at.z(), at.y(), at.x()};
    };
    std::sort(m_carries.begin(), m_carries.end(), [&](const Carry& a, const Carry& b) {
        return std::tuple{m_carryLevels[a.lower], place(a.lower), place(a.upper)} <
               std::tuple{m_carryLevels[b.lower], place(b.lower), place(b.upper)};
    });
}

void ContactSolver::carryLoads(double timeStep)
{
    const double tolerance = settledPush * restingDepth / timeStep;
    findCarries();
    const int pairs = m_carries.size();
    btSolverConstraint rows[maxBlockRows];
    int carried[maxBlockRows];
    // Down the levels, then back up.
    for (int index = 0; index < 2 * pairs; ++index) {
        const Carry& carry = m_carries[index < pairs ? pairs - 1 - index : index - pairs];
        int count = 0;
        bool bounces = false;
        bool settled = true;
        for (int i = carry.first; i < carry.first + carry.count; ++i) {
            const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
            // A spring's impulse is its own, not the load's.
            if (!(row.m_appliedImpulse > 0.0) || !(row.m_jacDiagABInv > 0.0) || row.m_cfm > 0.0) {
                continue;
            }
            const Approach approach = approachOf(row, m_tmpSolverBodyPool);
            bounces = bounces || row.m_rhs / row.m_jacDiagABInv + approach.velocity > 0.0;
            settled = settled && std::abs(changeOf(row, m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                                   m_tmpSolverBodyPool[row.m_solverBodyIdB])
                                              .velocity) <= tolerance;
            carried[count] = i;
            rows[count++] = row;
        }
        if (count == 0 || bounces || settled) {
            continue;
        }
        solveTogether(rows, count, m_tmpSolverBodyPool);
        for (int k = 0; k < count; ++k) {
            m_tmpSolverContactConstraintPool[carried[k]].m_appliedImpulse =
                rows[k].m_appliedImpulse;
        }
    }
}

btScalar ContactSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                      const btContactSolverInfo& info)
{
    carryLoads(info.m_timeStep);
    straighten(info.m_timeStep);
    findFreeFlights(info);
    findHeldFlights(info);
    for (int i = 0; i < m_jointRows.size(); ++i) {
        const btMultiBodySolverConstraint& row = m_jointRows[i];
        row.m_orgConstraint->internalSetAppliedImpulse(row.m_orgDofIndex, row.m_appliedImpulse);
    }
    // Every contact point of a patch keeps what the patch's rows ended at (the library keeps
    // each point's own rows' impulses on it as it finishes), for the next step to start from
    // whichever of them stays.
    m_kept.clear();
    for (const Patch& patch : m_patches) {
        const Kept kept{nullptr,
                        m_tmpSolverContactFrictionConstraintPool[patch.rows].m_appliedImpulse,
                        m_tmpSolverContactFrictionConstraintPool[patch.rows + 1].m_appliedImpulse,
                        m_tmpSolverContactFrictionConstraintPool[patch.twist].m_appliedImpulse};
        for (int i = patch.first; i < patch.first + patch.count; ++i) {
            m_kept.push_back(kept);
            m_kept.back().point = static_cast<btManifoldPoint*>(
                m_tmpSolverContactConstraintPool[i].m_originalContactPoint);
        }
    }
    const btScalar result =
        btMultiBodyConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
    // The held bodies' velocities at the step's end take back the half step of the forces their
    // axes hold.
    for (std::size_t i = 0; m_heldFlights && i < m_heldFlights->size(); ++i) {
        const HeldFlight& flight = (*m_heldFlights)[i];
        flight.body->setLinearVelocity(flight.body->getLinearVelocity() + flight.velocity);
        flight.body->setAngularVelocity(flight.body->getAngularVelocity() + flight.angularVelocity);
    }
    for (const Kept& kept : m_kept) {
        kept.point->m_appliedImpulseLateral1 = kept.along;
        kept.point->m_appliedImpulseLateral2 = kept.across;
        kept.point->m_prevRHS = kept.twist;
    }
    return result;
}

void ContactSolver::straighten(double timeStep)
{
    if (!m_bends) {
        return;
    }
    m_inSolve.resize(m_data.m_deltaVelocities.size());
    bool touched = false;
    for (const Bend& bend : *m_bends) {
        const int offset = bend.body->getCompanionId();
        touched = touched || offset >= 0;
        for (int k = 0; offset >= 0 && k < bend.values->size(); ++k) {
            m_inSolve[offset + k] = (*bend.values)[k];
        }
    }
    if (!touched) {
        return;
    }
    m_acting.clear();
    for (const btMultiBodyConstraintArray* rows :
         {&m_multiBodyNonContactConstraints, &m_multiBodyNormalContactConstraints,
          &m_multiBodyFrictionContactConstraints, &m_multiBodyTorsionalFrictionContactConstraints,
          &m_multiBodySpinningFrictionContactConstraints}) {
        const bool joints = rows == &m_multiBodyNonContactConstraints;
        for (int i = 0; i < rows->size(); ++i) {
            const btMultiBodySolverConstraint& row = (*rows)[i];
            const double inverse = inverseMass(row);
            if (row.m_appliedImpulse == 0.0 || inverse <= 0.0) {
                continue;
            }
            const double share = joints ? heldShare(row) : 1.0;
            if (share >= rigidShare) {
                m_acting.push_back({&row, inverse, 0.0});
            } else if (static_cast<const JointRows*>(row.m_orgConstraint)
                           ->springs(row.m_orgDofIndex)) {
                // A spring the step resolves moves its bodies by the step times the velocity it
                // adds, its damping straightening the bends by its share.
                shift(row, -share * along(row) / inverse);
            } else {
                // Any other force (a soft row's, one at a bound of its force range or fixed
                // there) acts evenly over the step, which moves its bodies by half the step
                // times the velocity it adds: where it holds a load at rest, its coordinate
                // stands still as its speed says. A soft row then holds what is left of the bends
                // along it by its share, giving by its compliance, (1 - share) / share of what
                // its mass gives. Straightened by its share alone, a soft motor's coordinate
                // moved by half what its speed said, and, with two motors on a chain, against it.
                shift(row, -0.5 * timeStep * row.m_appliedImpulse);
                if (share > 0.0) {
                    m_acting.push_back({&row, inverse, inverse * (1.0 - share) / share});
                }
            }
        }
    }
    // Rows that share an articulation's coordinates pull its bend each their own way: the impulses
    // that take out what is along every row at once are solved together where the rows are few
    // (their coupling eliminated), and passes over them settle them where they are many (passes
    // one row at a time take hundreds to settle the rigid motors of a chain of three).
    const std::size_t rows = m_acting.size();
    m_straightening.resize(rows);
    if (rows <= maxCoupledRows) {
        m_coupling.assign(rows * rows, 0.0);
        for (std::size_t i = 0; i < rows; ++i) {
            m_straightening[i] = -along(*m_acting[i].row);
        }
        m_response.copyFromArray(m_inSolve);
        for (std::size_t j = 0; j < rows; ++j) {
            for (int k = 0; k < m_inSolve.size(); ++k) {
                m_inSolve[k] = 0.0;
            }
            shift(*m_acting[j].row, 1.0);
            for (std::size_t i = 0; i < rows; ++i) {
                m_coupling[i * rows + j] = along(*m_acting[i].row);
            }
            m_coupling[j * rows + j] += m_acting[j].give;
        }
        m_inSolve.copyFromArray(m_response);
        eliminate(m_coupling, m_straightening, rows);
        for (std::size_t i = 0; i < rows; ++i) {
            shift(*m_acting[i].row, m_straightening[i]);
        }
    } else {
        std::fill(m_straightening.begin(), m_straightening.end(), 0.0);
        for (int pass = 0; pass < manyRowPasses; ++pass) {
            for (std::size_t i = 0; i < rows; ++i) {
                const Acting& acting = m_acting[i];
                const double impulse = -(along(*acting.row) + acting.give * m_straightening[i]) /
                                       (acting.inverse + acting.give);
                m_straightening[i] += impulse;
                shift(*acting.row, impulse);
            }
        }
    }
    for (const Bend& bend : *m_bends) {
        const int offset = bend.body->getCompanionId();
        for (int k = 0; offset >= 0 && k < bend.values->size(); ++k) {
            (*bend.values)[k] = m_inSolve[offset + k];
        }
    }
}

double ContactSolver::inverseMass(const btMultiBodySolverConstraint& row) const
{
    if (withinOneArticulation(row)) {
        return sharedInverseMass(row, m_data);
    }
    const auto side = [this](const btMultiBody* body, int jacobian) {
        double sum = 0.0;
        for (int k = 0; body && k < body->getNumDofs() + 6; ++k) {
            sum += m_data.m_jacobians[jacobian + k] *
                   m_data.m_deltaVelocitiesUnitImpulse[jacobian + k];
        }
        return sum;
    };
    return side(row.m_multiBodyA, row.m_jacAindex) + side(row.m_multiBodyB, row.m_jacBindex);
}

void ContactSolver::shift(const btMultiBodySolverConstraint& row, double impulse)
{
    for (int k = 0; row.m_multiBodyA && k < row.m_multiBodyA->getNumDofs() + 6; ++k) {
        m_inSolve[row.m_deltaVelAindex + k] +=
            impulse * m_data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex + k];
    }
    for (int k = 0; row.m_multiBodyB && k < row.m_multiBodyB->getNumDofs() + 6; ++k) {
        m_inSolve[row.m_deltaVelBindex + k] +=
            impulse * m_data.m_deltaVelocitiesUnitImpulse[row.m_jacBindex + k];
    }
}

double ContactSolver::along(const btMultiBodySolverConstraint& row) const
{
    const auto side = [this](const btMultiBody* body, int jacobian, int bend) {
        double sum = 0.0;
        for (int k = 0; body && k < body->getNumDofs() + 6; ++k) {
            sum += m_data.m_jacobians[jacobian + k] * m_inSolve[bend + k];
        }
        return sum;
    };
    return side(row.m_multiBodyA, row.m_jacAindex, row.m_deltaVelAindex) +
           side(row.m_multiBodyB, row.m_jacBindex, row.m_deltaVelBindex);
}

} // namespace kvoBullet
