#include "kvoBullet/collision/Collisions.h"

#include "kvoBullet/collision/FaceContact.h"
#include "kvoBullet/collision/LineContact.h"
#include "kvoBullet/collision/MeshContact.h"
#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/PairMeeting.h"
#include "kvoBullet/world/Nodes.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>

namespace kvoBullet {
namespace {

const Node* nodeOf(const btCollisionObject* object)
{
    return static_cast<const Node*>(object->getUserPointer());
}

btDefaultCollisionConstructionInfo smallPools()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = CollisionConfiguration::pooledManifolds;
    info.m_defaultMaxCollisionAlgorithmPoolSize = CollisionConfiguration::pooledAlgorithms;
    return info;
}

// Whether every part of a shape touches on corners or flat sides (a box, a hull, a cylinder),
// none on a round surface (a ball, a capsule): a point such a shape touches with, found where a
// turn takes it, is where that point of the body touches as it turns. A round surface touches
// with whichever of its points comes lowest, and its point found turned lies off that by the turn.
bool cornered(const btCollisionShape* shape)
{
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            if (!cornered(compound->getChildShape(i))) {
                return false;
            }
        }
        return true;
    }
    const int type = shape->getShapeType();
    return type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE &&
           type != MULTI_SPHERE_SHAPE_PROXYTYPE;
}

// The part of a body's turn that brings corners of its shape round: none for a shape that touches
// on a round surface, and for a cylinder (alone in its body) the turn across its axis. About its
// axis its side is round: found turned so, a cylinder spinning on a floor touched it at a point
// of its side the turn had brought down, which stands up its side where the body is, and the
// friction there, across the side's fast motion, threw it up at 44 m/s.
btVector3 cornerTurn(const btCollisionObject* body, const btVector3& turn)
{
    const btCollisionShape* shape = body->getCollisionShape();
    if (!cornered(shape)) {
        return btVector3(0, 0, 0);
    }
    const btCompoundShape* compound =
        shape->isCompound() ? static_cast<const btCompoundShape*>(shape) : nullptr;
    if (compound) {
        if (compound->getNumChildShapes() != 1) {
            return turn;
        }
        shape = compound->getChildShape(0);
    }
    if (shape->getShapeType() != CYLINDER_SHAPE_PROXYTYPE) {
        return turn;
    }
    // The cylinder's place is asked for only here: a step looks ahead every solver body.
    const btMatrix3x3& basis = body->getWorldTransform().getBasis();
    const btVector3 axis = (compound ? basis * compound->getChildTransform(0).getBasis() : basis)
                               .getColumn(static_cast<const btCylinderShape*>(shape)->getUpAxis());
    return turn - axis * axis.dot(turn);
}

} // namespace

CollisionConfiguration::CollisionConfiguration()
    : btDefaultCollisionConfiguration(smallPools())
{}

Dispatcher::Dispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration)
{
    setNearCallback(collideAhead);
}

void Dispatcher::setStep(double timeStep, const btVector3& gravity,
                         const btCollisionObjectArray& objects)
{
    m_bodies.resize(objects.size());
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* body = objects[i];
        const Node* node = nodeOf(body);
        Motion& motion = m_bodies[i];
        motion.extent = extent(body);
        motion.speedBound = node ? node->speedBound : 0.0;
        motion.ahead = btVector3(0, 0, 0);
        motion.turn = btVector3(0, 0, 0);
        motion.concave = node ? node->concave : holdsConcave(body);
        motion.cornerTurn = btVector3(0, 0, 0);
        motion.link = node && node->multiBody;
        motion.pushed = btVector3(0, 0, 0);
        motion.start = body->getWorldTransform();
        if (node && node->multiBody && node->dynamic()) {
            // What the pushes of its joints' motors add to a link's velocity within the step.
            motion.pushed = 1.5 * timeStep * (node->driven - node->velocity);
        }
        if (node && node->control != kvo::RigidBody::STATIC) {
            // A link of an articulation on a floating base falls with the step's gravity as a
            // solver body does: looked ahead by its velocity alone, a table whose legs are locked
            // to its top, placed on the floor, found the floor only once its legs were in it. One
            // on a fixed base falls as its joints let it: its velocity says how.
            const bool falls =
                node->dynamic() && !(node->multiBody && node->multiBody->hasFixedBase());
            const btVector3 velocity = falls ? node->velocity + gravity * timeStep : node->velocity;
            motion.ahead = 1.5 * timeStep * velocity;
            motion.turn = 1.5 * timeStep * node->angularVelocity;
            if (!node->multiBody) {
                motion.cornerTurn = cornerTurn(body, motion.turn);
            }
        }
    }
    m_timeStep = timeStep;
}

double Dispatcher::extent(const btCollisionObject* body)
{
    return shapeReach(*body);
}

double Dispatcher::near(double extent0, double extent1)
{
    // As the library's breaking threshold: a share of how far the shape reaches.
    return gContactBreakingThreshold * std::min(extent0, extent1);
}

double Dispatcher::reach(const btCollisionObject* body0, const btCollisionObject* body1,
                         const PairAhead& ahead) const
{
    const Motion& motion0 = motionOf(body0);
    const Motion& motion1 = motionOf(body1);
    const double closing = (motion0.speedBound + motion1.speedBound) * m_timeStep;
    // A margin for the speed a step's forces add, and gravity's share of the way ahead.
    return near(motion0.extent, motion1.extent) + roundedOff(body0, body1) + 1.5 * closing +
           (ahead.body0 - ahead.body1).length();
}

const Dispatcher::Motion& Dispatcher::motionOf(const btCollisionObject* body) const
{
    return m_bodies[body->getWorldArrayIndex()];
}

Dispatcher::PairAhead Dispatcher::aheadOf(const btCollisionObject* body0,
                                          const btCollisionObject* body1) const
{
    PairAhead ahead{movedAhead(body0, body1), movedAhead(body1, body0)};
    if (!motionOf(body0).link && !motionOf(body1).link) {
        return ahead;
    }
    // The same for either body: seen from the other, the way towards it and the two moves
    // change sign together.
    const btVector3 toward = centreOf(body1) - centreOf(body0);
    const double closing = (ahead.body0 - ahead.body1).dot(toward);
    const double most = 0.75 * toward.length2();
    if (closing > most) {
        ahead.body0 *= most / closing;
        ahead.body1 *= most / closing;
    }
    return ahead;
}

const btVector3& Dispatcher::centreOf(const btCollisionObject* body) const
{
    const auto index = static_cast<std::size_t>(body->getWorldArrayIndex());
    if (m_centred[index] != m_dispatches) {
        btVector3 low;
        btVector3 high;
        body->getCollisionShape()->getAabb(body->getWorldTransform(), low, high);
        m_centres[index] = 0.5 * (low + high);
        m_centred[index] = m_dispatches;
    }
    return m_centres[index];
}

btVector3 Dispatcher::movedAhead(const btCollisionObject* body,
                                 const btCollisionObject* other) const
{
    const Motion& motion = motionOf(body);
    btVector3 ahead = motion.ahead;
    // A push is followed no further than half the nearer reach of the two shapes, so that the
    // pushed body is not carried past the other's middle, where its contact would face the
    // other way.
    const double pushed = motion.pushed.length();
    if (pushed > 0.0) {
        const double most = 0.5 * std::min(motion.extent, motionOf(other).extent);
        ahead += motion.pushed * std::min(1.0, most / pushed);
    }
    const btVector3& from = body->getWorldTransform().getOrigin();
    const bool still = motionOf(other).ahead.isZero() && motionOf(other).pushed.isZero();
    btVector3 toward = other->getWorldTransform().getOrigin() - from;
    if (still) {
        // Towards the nearest point of the box about what does not move: a floor's origin lies
        // anywhere under it.
        const btBroadphaseProxy* proxy = other->getBroadphaseHandle();
        if (!proxy) {
            return ahead;
        }
        toward = from;
        toward.setMax(proxy->m_aabbMin);
        toward.setMin(proxy->m_aabbMax);
        toward -= from;
    }
    const double away = std::min(0.0, double(ahead.dot(toward)));
    const double length2 = toward.length2();
    if (!(away < 0.0) || !(length2 > 0.0)) {
        return ahead;
    }
    ahead -= toward * (away / length2);
    // Against what does not move, a body moving away from it is moved towards it instead, by as
    // near as a contact counts. The library pairs the parts of compound shapes only where their
    // boxes overlap: a ball rising off the floor had no contact with it however near it stood,
    // and a ball landing on it within the step drove it 59 mm into the floor at 60 Hz.
    return still
               ? ahead + toward * (near(motion.extent, motionOf(other).extent) / std::sqrt(length2))
               : ahead;
}

void Dispatcher::collideAhead(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info)
{
    auto& self = static_cast<Dispatcher&>(dispatcher);
    auto* body0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* body1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (self.motionOf(body0).concave || self.motionOf(body1).concave) {
        self.collideWithMesh(pair);
        return;
    }
    // A pair that never collides (the links a joint holds together) is not moved ahead for
    // nothing.
    if (self.excluded(body0, body1)) {
        return;
    }
    const PairAhead ahead = self.aheadOf(body0, body1);
    btVector3 ahead0 = ahead.body0;
    btVector3 ahead1 = ahead.body1;
    self.toMeeting(pair, ahead0, ahead1);
    collideMoved(pair, dispatcher, info, ahead0, ahead1);
    self.collideTurned(pair, info, ahead0, ahead1);
}

void Dispatcher::toMeeting(const btBroadphasePair& pair, btVector3& ahead0, btVector3& ahead1)
{
    const auto* body0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* body1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A link of an articulation is looked ahead by its velocity and its motors' pushes, not
    // along the path it takes: where that meets what stands still or another link is not where
    // the link does. A free body moving too is met all the same: moved the whole way ahead, a
    // box falling past a finger's face was found below it, in it across its lower face, and
    // the row across the face that would have stopped the finger was left out (the box fell
    // through the closing grip at 60 Hz).
    const Node* node0 = nodeOf(body0);
    const Node* node1 = nodeOf(body1);
    const bool link0 = node0 && node0->multiBody;
    const bool link1 = node1 && node1->multiBody;
    const Node* unlinked = link0 ? node1 : node0;
    if ((link0 || link1) && (link0 == link1 || !unlinked || !unlinked->dynamic())) {
        return;
    }
    // A pair that touches where it stands (one resting on the other) meets nowhere on its way.
    // A link and a free body touching so are moved ahead across the face they touch on alone:
    // moved along it too, a box slipping down the face of a finger pressing on it was found
    // below the finger in the same way. So are those whose shapes touch where they stand though
    // no point the last step left them stands in touch: a finger that a grip's solve had stopped
    // a rounding's width off the box's face was moved the whole way ahead, into the falling box
    // across its lower face, and the box was thrown out of the grip. Into each other across
    // that face they are moved no deeper than a contact counts as near: a finger pushed by its
    // force motor was found 22 mm into a 0.03 m box it stood against, nearer the box's lower face
    // than its side, and passed into the box unchecked.
    const auto across = [&](const btVector3& n) {
        if (!(link0 || link1) || n.isZero()) {
            return;
        }
        ahead0 = ahead0.dot(n) * n;
        ahead1 = ahead1.dot(n) * n;
        const btVector3 apart = centreOf(body0) - centreOf(body1);
        const double closing = (ahead1 - ahead0).dot(apart.dot(n) < 0.0 ? -n : n);
        const double most = near(motionOf(body0).extent, motionOf(body1).extent);
        if (closing > most) {
            ahead0 *= most / closing;
            ahead1 *= most / closing;
        }
    };
    const auto touching = m_touching.find(pairKey(body0, body1));
    if (touching != m_touching.end()) {
        across(touching->second);
        return;
    }
    PairMeeting meeting;
    const MeetingFound found = meetingOf(body0, ahead0, body1, ahead1, meeting);
    if (found == MeetingFound::inTouch) {
        across(meeting.normal);
    }
    if (found != MeetingFound::met) {
        return;
    }
    const btVector3& n = meeting.normal;
    const double rest = 1.0 - meeting.share;
    // On along the normal by the rest of their moves towards each other, no deeper than the
    // meeting allows.
    const double closing = rest * std::max(0.0, double((ahead1 - ahead0).dot(n)));
    const double on = closing > meeting.depth ? meeting.depth / closing : 1.0;
    ahead0 = meeting.share * ahead0 + on * rest * ahead0.dot(n) * n;
    ahead1 = meeting.share * ahead1 + on * rest * ahead1.dot(n) * n;
    m_met.insert(pairKey(body0, body1));
}

void Dispatcher::collideTurned(btBroadphasePair& pair, const btDispatcherInfo& info,
                               const btVector3& by0, const btVector3& by1)
{
    auto* body0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* body1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Motion& motion0 = motionOf(body0);
    const Motion& motion1 = motionOf(body1);
    const auto still = [&](const Motion& motion) {
        return motion.ahead.isZero() && motion.cornerTurn.isZero() && motion.pushed.isZero();
    };
    // A turn that moves no point of the shape by the depth a body rests at is left to the move
    // alone.
    const double near = Dispatcher::near(motion0.extent, motion1.extent);
    const bool turns0 =
        still(motion1) && motion0.cornerTurn.length() * motion0.extent > restingDepth;
    const bool turns1 =
        still(motion0) && motion1.cornerTurn.length() * motion1.extent > restingDepth;
    if (!pair.m_algorithm || !(turns0 || turns1)) {
        return;
    }
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    const double reached = reach(body0, body1, aheadOf(body0, body1));
    for (int i = 0; i < manifolds.size(); ++i) {
        manifolds[i]->setContactBreakingThreshold(reached);
    }
    collideMoved(pair, *this, info, by0, by1, turns0 ? motion0.cornerTurn : btVector3(0, 0, 0),
                 turns1 ? motion1.cornerTurn : btVector3(0, 0, 0));
    for (int i = 0; i < manifolds.size(); ++i) {
        manifolds[i]->setContactBreakingThreshold(near + roundedOff(body0, body1));
    }
}

void Dispatcher::collideMoved(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info, const btVector3& by0,
                              const btVector3& by1, const btVector3& turn0, const btVector3& turn1)
{
    auto* body0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* body1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btTransform at0 = body0->getWorldTransform();
    const btTransform at1 = body1->getWorldTransform();
    const auto move = [](btCollisionObject* body, const btVector3& by, const btVector3& turn) {
        btTransform& transform = body->getWorldTransform();
        transform.getOrigin() += by;
        const double angle = turn.length();
        if (angle > 0.0) {
            transform.setBasis(btMatrix3x3(btQuaternion(turn / angle, angle)) *
                               transform.getBasis());
        }
    };
    move(body0, by0, turn0);
    move(body1, by1, turn1);
    defaultNearCallback(pair, dispatcher, info);
    body0->getWorldTransform() = at0;
    body1->getWorldTransform() = at1;
}

void Dispatcher::collideWithMesh(btBroadphasePair& pair)
{
    auto* body0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* body1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!pair.m_algorithm && needsCollision(body0, body1) &&
        !(motionOf(body0).concave && motionOf(body1).concave)) {
        pair.m_algorithm = newMeshCollision(*this, body0, body1);
    }
}

void Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs,
                                           const btDispatcherInfo& info, btDispatcher* dispatcher)
{
    // Found ahead, the points of a manifold are told apart as near as a resting contact's (the
    // threshold a manifold is made with and left with between steps); measured where the
    // bodies stand, they are kept as far as the bodies can close, and so is a line of contact.
    findTouching();
    // The bodies' centres are found anew where they stand in this dispatch.
    ++m_dispatches;
    m_centres.resize(static_cast<std::size_t>(m_bodies.size()));
    m_centred.resize(static_cast<std::size_t>(m_bodies.size()), 0);
    btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
    for (int i = 0; i < getNumManifolds(); ++i) {
        btPersistentManifold& manifold = *getManifoldByIndexInternal(i);
        const btCollisionObject* body0 = manifold.getBody0();
        const btCollisionObject* body1 = manifold.getBody1();
        const PairAhead ahead = aheadOf(body0, body1);
        manifold.setContactBreakingThreshold(reach(body0, body1, ahead));
        manifold.refreshContactPoints(body0->getWorldTransform(), body1->getWorldTransform());
        const PairMoves moves{
            {body0->getWorldTransform().getOrigin(), ahead.body0, motionOf(body0).turn},
            {body1->getWorldTransform().getOrigin(), ahead.body1, motionOf(body1).turn},
            near(motionOf(body0).extent, motionOf(body1).extent)};
        if (motionOf(body0).concave || motionOf(body1).concave) {
            holdMeshContact(manifold, motionOf(body0).concave, moves);
        } else {
            holdLineContact(manifold, m_met.count(pairKey(body0, body1)) > 0);
            holdFaceContact(manifold, moves);
        }
        manifold.setContactBreakingThreshold(near(motionOf(body0).extent, motionOf(body1).extent) +
                                             roundedOff(body0, body1));
    }
}

std::uint64_t Dispatcher::pairKey(const btCollisionObject* body0, const btCollisionObject* body1)
{
    const auto a = static_cast<std::uint32_t>(body0->getWorldArrayIndex());
    const auto b = static_cast<std::uint32_t>(body1->getWorldArrayIndex());
    return (std::uint64_t{std::max(a, b)} << 32) | std::min(a, b);
}

void Dispatcher::findTouching()
{
    m_touching.clear();
    m_met.clear();
    for (int i = 0; i < getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *getManifoldByIndexInternal(i);
        const btTransform& place0 = manifold.getBody0()->getWorldTransform();
        const btTransform& place1 = manifold.getBody1()->getWorldTransform();
        for (int j = 0; j < manifold.getNumContacts(); ++j) {
            const btManifoldPoint& point = manifold.getContactPoint(j);
            const btVector3 apart = place0 * point.m_localPointA - place1 * point.m_localPointB;
            if (apart.dot(point.m_normalWorldOnB) <= 0.0) {
                m_touching.emplace(pairKey(manifold.getBody0(), manifold.getBody1()),
                                   point.m_normalWorldOnB);
                break;
            }
        }
    }
}

bool Dispatcher::excluded(const btCollisionObject* body0, const btCollisionObject* body1) const
{
    if (!m_exclusions) {
        return false;
    }
    const Node* node0 = nodeOf(body0);
    const Node* node1 = nodeOf(body1);
    return node0 && node1 && m_exclusions->excluded(node0->index, node1->index);
}

bool Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    return !excluded(body0, body1) && btCollisionDispatcher::needsCollision(body0, body1);
}

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* body0,
                                                 const btCollisionObject* body1)
{
    btPersistentManifold* manifold = btCollisionDispatcher::getNewManifold(body0, body1);
    if (manifold) {
        manifold->setContactBreakingThreshold(near(extent(body0), extent(body1)) +
                                              roundedOff(body0, body1));
    }
    return manifold;
}

} // namespace kvoBullet
