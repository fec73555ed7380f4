// The solve's setup: each contact row set up from its distance, its bodies' approach and where
// its pair of bodies meets within the step, bouncing from there.

#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/RowBlocks.h"
#include "kvoBullet/solver/SolverRows.h"

#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvoBullet {
namespace {

void shareInverseMasses(btMultiBodyConstraintArray& rows, const btMultiBodyJacobianData& data,
                        const Bodies& bodies)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (jointsHoldAlong(rows[i], linkApproach(rows[i], data, bodies).inverseMass)) {
            takeNoImpulse(rows[i]);
        } else if (withinOneArticulation(rows[i])) {
            useSharedInverseMass(rows[i], data);
        }
    }
}

// Whether a contact row on articulations holds a link against what takes no impulse (the ground,
// a static or kinematic body): the link alone moves out of it, by its position. Moved so out of
// the loaded box and can resting on it as well, a locked table's board walked on a terrain, 1 mm
// in 14 s at 60 Hz (it stays within 0.02 mm).
bool againstTheGround(const btMultiBodySolverConstraint& row, const Bodies& bodies)
{
    const auto fixed = [&bodies](const btMultiBody* body, int id) {
        return !body && id >= 0 && bodies[id].internalGetInvMass().isZero();
    };
    return fixed(row.m_multiBodyA, row.m_solverBodyIdA) ||
           fixed(row.m_multiBodyB, row.m_solverBodyIdB);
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

// How far a gap of `distance` is still open where the path has gone on for `time`.
double gapAt(const Path& path, double distance, double time)
{
    return std::max(0.0, distance - path.start * time - 0.5 * path.pace * time * time);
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
    const double gap = gapAt(path, distance, met);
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
    // A body bounces where it started the step closing faster than the threshold: on an
    // articulation, whose velocity already holds the step's gravity, a link that hopped by g h
    // was sent back at e / (1 - e) g h every time (0.163 m/s at 60 Hz), and a table whose legs
    // are locked to its top hopped on the floor for ever. Where the step's forces add nothing to
    // the approach (the same forces on both bodies), the bodies approach as they arrived: taken
    // as the difference of two velocities, the rounding of their forces' share bent the path of
    // each corner of a face its own way, and a corner bent to be pulled back held both ways in the
    // separate correction (a box under a column of boxes was lifted 1.1 mm by one corner as the
    // box above was pulled onto its bounce's path, and the column walked 41 mm off its axis).
    const double approaching = approach.forced == 0.0 ? arriving : -approach.velocity;
    return {point.getDistance() + info.m_linearSlop, arriving, approaching,
            -approach.started > info.m_restitutionVelocityThreshold ? point.m_combinedRestitution
                                                                    : 0.0,
            (point.m_contactPointFlags & BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING) &&
                point.m_combinedContactStiffness1 * h * h * approach.inverseMass < 100.0};
}

constexpr double neverMet = std::numeric_limits<double>::infinity();

// The acceleration of gravity on a solver body (none on the fixed body).
double weightAcceleration(const btSolverBody& body)
{
    return body.m_originalBody ? body.m_originalBody->getGravity().length() : 0.0;
}

// When a contact that bounces is met within the step, or never: where its bodies' path closes
// it, or at the step's end where only their velocity at its end closes it.
double meetingTime(const Contact& contact, double h, bool lead)
{
    if (contact.spring || !(contact.distance > 0.0) || !(contact.restitution > 0.0) ||
        !(contact.approaching * h > contact.distance)) {
        return neverMet;
    }
    return closingTime(pathOf(contact.arriving, contact.approaching, h, lead), contact.distance, h);
}

// When a contact closes on its bodies' path under the step's constant forces, or never where it
// does not within the step.
double flightClosing(const Contact& contact, double h)
{
    const Path path = pathOf(contact.arriving, contact.approaching, h, false);
    const double square = path.start * path.start + 2.0 * path.pace * contact.distance;
    const double sum = path.start + std::sqrt(std::max(0.0, square));
    const double time = 2.0 * contact.distance / sum;
    return square >= 0.0 && sum > 0.0 && time < h ? time : neverMet;
}

// Sets a contact row up from its contact, bouncing from where its pair of bodies meets at `met`
// (never: it does not meet within the step; at its start: one of its contacts is closed), its
// body landing as a whole at `landed` (never: it does not; at the step's end: it flies the whole
// step; ContactSolver::findLandings). A contact
// between two moving bodies pushes them out of each other by their velocities (`outByVelocity`),
// not by the separate correction: that correction, solved apart from the velocities, turns a box
// pushed out at one corner of a face resting on another while its velocity keeps turning the other
// way, and friction takes that turn up as sideways speed, on which a column of boxes walks off its
// axis. It does so only up to as fast as their weight moves them over the step (`loadSpeed`), which
// a resting load sinks them in by: bodies deeper in each other are pushed out of it by the separate
// correction, which leaves them no speed. Every push is at most pushOutSpeed. Pushed by their
// velocities as deep as they were, bodies made inside each other left at up to 1,000 m/s, each pair
// adding its push to those below it. A link takes no part in the separate correction: where
// `moved` is given (a link's row against what takes no impulse), a rigid push out of what the link rests in is left to its
// position, its whole depth (to the resting depth) as a displacement along the row that the
// link's bends are straightened to (ContactSolver::straighten), and returned there (none: 0): a
// share of it a step, as a solver body's correction takes, falls behind a turn whose arc takes
// a link's edge deeper by a millimetre or two each step. A spring's push of a link is at most
// `fastestPush` (ContactSolver.h). The part of the target its bounce adds, the restitution times
// the speed the contact is met with (none where it does not bounce), is returned.
template <typename Row>
double retarget(Row& row, const Contact& contact, const Approach& approach,
                const btContactSolverInfo& info, bool link, double met, double landed,
                bool outByVelocity = false, double loadSpeed = 0.0,
                double fastestPush = pushOutSpeed, double pushStep = 0.0, double* moved = nullptr)
{
    const bool split = !link && info.m_splitImpulse;
    const auto& point = *static_cast<const btManifoldPoint*>(row.m_originalContactPoint);
    const double h = info.m_timeStep;
    const double distance = contact.distance;
    const double v = approach.velocity;
    double target = 0.0;
    double cfm = 0.0;
    double push = 0.0;
    double bounce = 0.0;
    const Path path = pathOf(contact.arriving, contact.approaching, h, link);
    // The velocity at which an open contact closes no farther than touching over the step: by
    // its distance over the whole step, or, where its body lands as a whole within the step, by
    // the gap left where it lands over the rest of the step, in which it moves at that velocity.
    const bool whole = landed < neverMet;
    const double open = landed < h ? -gapAt(path, distance, landed) / (h - landed) : -distance / h;
    // Pushes the bodies out at `out`. A rigid contact with what takes no impulse pushes by the
    // separate correction, as deep as the body is. Otherwise the push is at most pushOutSpeed
    // beyond what holds the contact's load (`held`: the part of a spring's push that its force of
    // the last step takes up, so that a spring holds however great a load), by the velocities;
    // between two moving bodies by their velocities only up to as fast as their weight moves them
    // over the step, that part fading to none at twice that, the rest by the separate correction
    // (a part kept by the velocities of bodies made inside each other adds up over a heap of
    // them).
    const auto pushOut = [&](double out, double held, bool rigid) {
        if (split && !outByVelocity && rigid) {
            push += out;
            return;
        }
        const double beyond = std::min(out - held, fastestPush);
        const double byVelocity = beyond > 0.0 && split && outByVelocity
                                      ? std::clamp(2.0 * loadSpeed - beyond, 0.0, beyond)
                                      : beyond;
        target += held + byVelocity;
        push += beyond - byVelocity;
    };
    if (contact.spring) {
        const double k = point.m_combinedContactStiffness1;
        const double c = point.m_combinedContactDamping1;
        const double erp = h * k / (h * k + c);
        cfm = 1.0 / ((h * k + c) * h);
        if (distance > 0.0) {
            target = open;
        } else {
            pushOut(-erp * distance / h, cfm * point.m_appliedImpulse, false);
        }
    } else if ((distance > 0.0 || met == 0.0) && contact.restitution > 0.0 && met < neverMet &&
               contact.approaching > 0.0 && path.start + path.pace * met > 0.0) {
        // Met at the step's start from inside, the bodies bounce as from the contact's surface.
        // Out of what takes no impulse the bounce's path takes the depth out with it, as deep as
        // it is, as a push would; two moving bodies are pushed out of the depth as any such pair
        // is, at most at pushOutSpeed. Pulled out along the bounce's path by the whole depth, a
        // small hull made 127 mm inside a large one left it at 7.6 m/s at 60 Hz (230 m/s asked
        // at 1 ms), into the floor.
        const double from = outByVelocity ? std::max(0.0, distance) : distance;
        const Meeting meeting = meet(path, from, met, h, contact.restitution);
        bounce = contact.restitution * (path.start + path.pace * met);
        // A body landing as a whole is not pulled: it leaves as the bounce sends it, but closes
        // the contact no farther than touching. A link of an articulation, without the separate
        // correction, bounces from where it is.
        target = whole ? std::max(meeting.velocity, open) : meeting.velocity;
        if (split && !whole) {
            push = meeting.pull / h;
            if (from > distance + restingDepth) {
                pushOut((from - distance - restingDepth) / h, 0.0, true);
            }
        }
    } else if (distance > 0.0) {
        target = open;
    } else if (contact.restitution > 0.0) {
        // The bounce carries the body out from where it met the contact.
        target = contact.restitution * contact.arriving;
        bounce = target;
    } else if (distance < -restingDepth && moved) {
        *moved = -(distance + restingDepth);
    } else if (distance < -restingDepth) {
        pushOut(-(distance + restingDepth) * info.m_erp2 / std::max(h, pushStep), 0.0, true);
    }
    const double inverse = approach.inverseMass + cfm;
    row.m_jacDiagABInv = inverse > 0.0 ? info.m_sor / inverse : 0.0;
    row.m_rhs = (target - v) * row.m_jacDiagABInv;
    row.m_cfm = cfm * row.m_jacDiagABInv;
    row.m_rhsPenetration = push * row.m_jacDiagABInv;
    return bounce;
}

// When a pair meets within the step (neverMet if it does not), and the normal of the contact it
// meets on.
struct Met {
    double time = neverMet;
    btVector3 normal{0, 0, 0};
};

// When the pair of bodies of the contact rows from `first` on meets within the step, and the
// normal of the contact it meets on: the first of its contacts that bounces to be met (never if
// none is), at the step's start if one of them is closed already. Its contacts facing the way of
// that one, and those that the step closes by themselves, bounce from there together, so that a
// face landing on another lands alike at every corner, whether or not each corner by itself would
// have reached its contact within the step, and whether it stands a hair inside its contact or
// above it: a corner bouncing from inside as from the step's start while the others bounced from
// where they met, a step's gravity later, sent a cube landing flat from 0.4 m sliding 1.8 mm at
// 60 Hz. A contact facing across or against it that the step leaves open is no corner of that
// landing: the bounce brings it no farther apart, and it holds as any open contact does. Sent back
// as from a landing, a prism lying in a pit between two needles, each on one of two opposite
// faces, was asked to leave the needle 12 mm off one face at 0.15 m/s while the other face, 3 mm
// into the other needle, held it from moving that way; the rows' solve, asked the impossible, met
// them with opposing impulses of 13,000 N s and threw the 2.6 kg prism at 28 m/s, 370 rad/s.
Met pairMeeting(const Rows& rows, int first, int count, const Bodies& bodies,
                const btContactSolverInfo& info)
{
    Met met;
    for (int i = first; i < first + count; ++i) {
        const Contact contact = contactOf(rows[i], approachOf(rows[i], bodies), info);
        if (!contact.spring && !(contact.distance > 0.0) && contact.restitution > 0.0 &&
            contact.approaching > 0.0) {
            return {0.0, rows[i].m_contactNormal1};
        }
        const double time = meetingTime(contact, info.m_timeStep, false);
        if (time < met.time) {
            met = {time, rows[i].m_contactNormal1};
        }
    }
    return met;
}

} // namespace

void ContactSolver::findLandings(const btContactSolverInfo& info)
{
    const int bodies = m_tmpSolverBodyPool.size();
    m_landed.assign(bodies, neverMet);
    if (!m_landings) {
        return;
    }
    // Marked 1: a body that other rows touch, or that touches what moves or a contact closed
    // already; else 2: one that arrives, a contact it closes within the step closing faster than
    // the restitution threshold as the step starts.
    m_marked.assign(bodies, 0);
    markOtherRows(false);
    const auto still = [this](int id) {
        const btSolverBody& body = m_tmpSolverBodyPool[id];
        return !moves(id) && body.m_linearVelocity.isZero() && body.m_angularVelocity.isZero();
    };
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        const int a = row.m_solverBodyIdA;
        const int b = row.m_solverBodyIdB;
        const int body = moves(a) ? a : b;
        if (!still(body == a ? b : a)) {
            m_marked[a] = 1;
            m_marked[b] = 1;
            continue;
        }
        if (m_marked[body] == 1) {
            continue;
        }
        const Contact contact = contactOf(row, approachOf(row, m_tmpSolverBodyPool), info);
        if (!(contact.distance > 0.0)) {
            m_marked[body] = 1;
            continue;
        }
        const double closes = std::min(flightClosing(contact, info.m_timeStep),
                                       meetingTime(contact, info.m_timeStep, false));
        m_landed[body] = std::min(m_landed[body], closes);
        if (closes < neverMet && contact.arriving > info.m_restitutionVelocityThreshold &&
            !m_marked[body]) {
            m_marked[body] = 2;
        }
    }
    for (int id = 0; id < bodies; ++id) {
        if (m_marked[id] != 2 || !moves(id) || !m_tmpSolverBodyPool[id].m_originalBody) {
            m_landed[id] = neverMet;
        }
    }
}

btScalar ContactSolver::solveGroupCacheFriendlySetup(
    btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
    btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
    btIDebugDraw* debugDrawer)
{
    const btScalar result = btMultiBodyConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    m_largestAsk = 0.0;
    const int contacts = m_tmpSolverContactConstraintPool.size();
    findLandings(info);
    for (int first = 0; first < contacts;) {
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        const Met met =
            pairMeeting(m_tmpSolverContactConstraintPool, first, count, m_tmpSolverBodyPool, info);
        const btSolverConstraint& pair = m_tmpSolverContactConstraintPool[first];
        const double landed =
            std::min(m_landed[pair.m_solverBodyIdA], m_landed[pair.m_solverBodyIdB]);
        // A body landing as a whole bounces where it lands.
        const double bouncesAt = landed < neverMet ? landed : met.time;
        for (int i = first; i < first + count; ++i) {
            btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
            const Approach approach = approachOf(row, m_tmpSolverBodyPool);
            const Contact contact = contactOf(row, approach, info);
            const bool bounces = row.m_contactNormal1.dot(met.normal) > 0.0 ||
                                 meetingTime(contact, info.m_timeStep, false) < neverMet;
            const btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
            const btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
            retarget(row, contact, approach, info, false, bounces ? bouncesAt : neverMet, landed,
                     !oneTakesNoImpulse(a, b),
                     std::max(weightAcceleration(a), weightAcceleration(b)) * info.m_timeStep);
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
        if (inBlock(count) && oneTakesNoImpulse(m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                                m_tmpSolverBodyPool[row.m_solverBodyIdB])) {
            solveTogether(&row, count, m_tmpSolverBodyPool, Block::contacts);
        }
        first += count;
    }
    startArrivals();
    m_linkBounces.assign(m_multiBodyNormalContactConstraints.size(), LinkBounce{});
    m_linkMoves.assign(m_multiBodyNormalContactConstraints.size(), LinkMove{});
    for (int i = 0; i < m_multiBodyNormalContactConstraints.size(); ++i) {
        btMultiBodySolverConstraint& row = m_multiBodyNormalContactConstraints[i];
        const Approach approach = linkApproach(row, m_data, m_tmpSolverBodyPool,
                                               m_arrived.size() ? &m_arrived[0] : nullptr);
        if (jointsHoldAlong(row, approach.inverseMass)) {
            takeNoImpulse(row);
            continue;
        }
        const Contact contact = contactOf(row, approach, info);
        const double bounce = retarget(
            row, contact, approach, info, true, meetingTime(contact, info.m_timeStep, true),
            neverMet, false, 0.0,
            pushOutSpeed * std::sqrt(jointsGiveShare(row, approach.inverseMass)), m_wholeStep,
            againstTheGround(row, m_tmpSolverBodyPool) ? &m_linkMoves[i].depth : nullptr);
        m_linkMoves[i].velocity = approach.velocity;
        if (bounce > 0.0) {
            m_linkBounces[i] = {bounce, contact.restitution};
        }
    }
    shareInverseMasses(m_multiBodyFrictionContactConstraints, m_data, m_tmpSolverBodyPool);
    shareInverseMasses(m_multiBodyTorsionalFrictionContactConstraints, m_data, m_tmpSolverBodyPool);
    shareInverseMasses(m_multiBodySpinningFrictionContactConstraints, m_data, m_tmpSolverBodyPool);
    startLinkContacts(info);
    gatherLinkFriction(info);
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
    findLinkBlock();
    return result;
}

} // namespace kvoBullet
