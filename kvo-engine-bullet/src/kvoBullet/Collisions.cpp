#include "Collisions.h"

#include "Nodes.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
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

} // namespace

CollisionConfiguration::CollisionConfiguration()
    : btDefaultCollisionConfiguration(smallPools())
{}

Dispatcher::Dispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration)
{
    setNearCallback(collideAhead);
}

double Dispatcher::near(const btCollisionObject* body0, const btCollisionObject* body1)
{
    // As the library's breaking threshold: a share of how far the shape reaches.
    const auto reaches = [](const btCollisionObject* body) {
        const Node* node = nodeOf(body);
        return node ? node->radius : body->getCollisionShape()->getAngularMotionDisc();
    };
    return gContactBreakingThreshold * std::min(reaches(body0), reaches(body1));
}

double Dispatcher::reach(const btCollisionObject* body0, const btCollisionObject* body1) const
{
    const Node* node0 = nodeOf(body0);
    const Node* node1 = nodeOf(body1);
    const double closing =
        ((node0 ? node0->speedBound : 0.0) + (node1 ? node1->speedBound : 0.0)) * m_timeStep;
    // A margin for the speed a step's forces add, and gravity's share of the way ahead.
    return near(body0, body1) + 1.5 * closing + (lookAhead(body0) - lookAhead(body1)).length();
}

btVector3 Dispatcher::lookAhead(const btCollisionObject* body) const
{
    const Node* node = nodeOf(body);
    if (!node || node->control == kvo::RigidBody::STATIC) {
        return btVector3(0, 0, 0);
    }
    // A link of an articulation falls as its joints let it: its velocity says how.
    const btVector3 velocity = node->dynamic() && !node->multiBody
                                   ? node->velocity + m_gravity * m_timeStep
                                   : node->velocity;
    return 1.5 * m_timeStep * velocity;
}

void Dispatcher::collideAhead(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info)
{
    const auto& self = static_cast<const Dispatcher&>(dispatcher);
    auto* body0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* body1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btVector3 at0 = body0->getWorldTransform().getOrigin();
    const btVector3 at1 = body1->getWorldTransform().getOrigin();
    body0->getWorldTransform().getOrigin() += self.lookAhead(body0);
    body1->getWorldTransform().getOrigin() += self.lookAhead(body1);
    defaultNearCallback(pair, dispatcher, info);
    body0->getWorldTransform().setOrigin(at0);
    body1->getWorldTransform().setOrigin(at1);
}

void Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs,
                                           const btDispatcherInfo& info, btDispatcher* dispatcher)
{
    // Found ahead, the points of a manifold are told apart as near as a resting contact's (the
    // threshold a manifold is made with and left with between steps); measured where the
    // bodies stand, they are kept as far as the bodies can close.
    btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
    for (int i = 0; i < getNumManifolds(); ++i) {
        btPersistentManifold& manifold = *getManifoldByIndexInternal(i);
        const btCollisionObject* body0 = manifold.getBody0();
        const btCollisionObject* body1 = manifold.getBody1();
        manifold.setContactBreakingThreshold(reach(body0, body1));
        manifold.refreshContactPoints(body0->getWorldTransform(), body1->getWorldTransform());
        manifold.setContactBreakingThreshold(near(body0, body1));
    }
}

bool Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    if (m_exclusions) {
        const Node* node0 = nodeOf(body0);
        const Node* node1 = nodeOf(body1);
        if (node0 && node1 && m_exclusions->excluded(node0->index, node1->index)) {
            return false;
        }
    }
    return btCollisionDispatcher::needsCollision(body0, body1);
}

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* body0,
                                                 const btCollisionObject* body1)
{
    btPersistentManifold* manifold = btCollisionDispatcher::getNewManifold(body0, body1);
    if (manifold) {
        manifold->setContactBreakingThreshold(near(body0, body1));
    }
    return manifold;
}

} // namespace kvoBullet
