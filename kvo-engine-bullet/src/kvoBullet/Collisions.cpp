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
{}

double Dispatcher::reach(const btCollisionObject* body0, const btCollisionObject* body1) const
{
    const double near = std::min(
        body0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
        body1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
    const Node* node0 = nodeOf(body0);
    const Node* node1 = nodeOf(body1);
    const double closing =
        ((node0 ? node0->speedBound : 0.0) + (node1 ? node1->speedBound : 0.0)) * m_timeStep;
    // A margin for the speed a step's forces add.
    return near + 1.5 * closing;
}

void Dispatcher::lookAhead()
{
    for (int i = 0; i < getNumManifolds(); ++i) {
        btPersistentManifold* manifold = getManifoldByIndexInternal(i);
        manifold->setContactBreakingThreshold(reach(manifold->getBody0(), manifold->getBody1()));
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
        manifold->setContactBreakingThreshold(reach(body0, body1));
    }
    return manifold;
}

} // namespace kvoBullet
