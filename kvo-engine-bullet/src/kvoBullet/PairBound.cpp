#include "PairBound.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <mutex>
#include <new>

namespace kvoBullet {

namespace {

void* allocateOrRaise(std::size_t size)
{
    if (void* memory = std::malloc(size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void release(void* memory)
{
    std::free(memory);
}

bool filtersCollide(const btBroadphaseProxy& proxy0, const btBroadphaseProxy& proxy1)
{
    return (proxy0.m_collisionFilterGroup & proxy1.m_collisionFilterMask) != 0 &&
           (proxy1.m_collisionFilterGroup & proxy0.m_collisionFilterMask) != 0;
}

} // namespace

bool PairBound::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    // Once a pair was refused, the step will be: the rest are refused at once.
    if (!filtersCollide(*proxy0, *proxy1) || m_refused) {
        return false;
    }
    // A pair the cache holds already costs nothing more.
    if (m_cache && static_cast<std::size_t>(m_cache->getNumOverlappingPairs()) >= m_limit &&
        !m_cache->findPair(proxy0, proxy1)) {
        if (m_raising) {
            throw Exceeded();
        }
        m_refused = true;
        return false;
    }
    return true;
}

std::size_t countOverlappingPairs(btDbvtBroadphase& broadphase)
{
    struct Counter : btDbvt::ICollide {
        std::size_t pairs = 0;
        void Process(const btDbvtNode* a, const btDbvtNode* b)
        {
            if (filtersCollide(*static_cast<const btBroadphaseProxy*>(a->data),
                               *static_cast<const btBroadphaseProxy*>(b->data))) {
                ++pairs;
            }
        }
    } counter;
    // Proxies that moved of late, and those at rest: within each set and across them.
    btDbvt* sets = broadphase.m_sets;
    sets[0].collideTT(sets[0].m_root, sets[0].m_root, counter);
    sets[0].collideTT(sets[0].m_root, sets[1].m_root, counter);
    sets[1].collideTT(sets[1].m_root, sets[1].m_root, counter);
    return counter.pairs;
}

void installFailingAllocator()
{
    static std::once_flag installed;
    std::call_once(installed, [] { btAlignedAllocSetCustom(allocateOrRaise, release); });
}

} // namespace kvoBullet
