/*
 * Filters the broad phase's pairs and stops the step by an exception once a new pair would pass
 * the limit. The cheap tests come first, and the cache is searched only when it is full.
 * Separately, the solver's allocations are routed to operator new.
 */
#include "kvoBullet/collision/PairBound.h"

#include "kvoBullet/BulletBackend.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <mutex>
#include <new>

namespace kvoBullet {

namespace {

void* allocate(std::size_t size)
{
    return ::operator new(size);
}

void release(void* memory)
{
    ::operator delete(memory);
}

bool filtersCollide(const btBroadphaseProxy& proxy0, const btBroadphaseProxy& proxy1)
{
    return (proxy0.m_collisionFilterGroup & proxy1.m_collisionFilterMask) != 0 &&
           (proxy1.m_collisionFilterGroup & proxy0.m_collisionFilterMask) != 0;
}

} // namespace

bool PairBound::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    if (!filtersCollide(*proxy0, *proxy1)) {
        return false;
    }
    if (!m_cache || static_cast<std::size_t>(m_cache->getNumOverlappingPairs()) < m_least) {
        return true;
    }
    const std::size_t bodies =
        m_world ? static_cast<std::size_t>(m_world->getNumCollisionObjects()) : 0;
    // Without a world the body count is 0, which leaves m_least as the limit. The count is taken
    // before the new pair is added, so reaching the limit already refuses it.
    const std::size_t limit = std::max(m_least, BulletBackend::pairsPerBody * bodies);
    // A pair the cache holds already costs nothing more.
    if (static_cast<std::size_t>(m_cache->getNumOverlappingPairs()) >= limit &&
        !m_cache->findPair(proxy0, proxy1)) {
        throw Exceeded{limit};
    }
    return true;
}

void installFailingAllocator()
{
    static std::once_flag installed;
    // Has to run before the solver allocates: memory taken earlier from its default allocator
    // would be handed to operator delete.
    std::call_once(installed, [] { btAlignedAllocSetCustom(allocate, release); });
}

} // namespace kvoBullet
