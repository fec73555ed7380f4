#pragma once

// The bound on a step's broad phase: the pairs of bodies whose boxes overlap, each of which the
// solver then holds contact algorithms and points for. Bodies piled in one place make n^2 / 2
// of them.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstddef>

namespace kvoBullet {

// Lets the pair cache hold at most `limit` pairs. A pair beyond, while the bound raises (in the
// step's broad phase, before anything moves), raises Exceeded, after which the solver's world is
// no longer whole and is let go of; at any other time (bodies added to the world) it is refused
// and noted. Otherwise it passes what the cache would pass without it (the proxies' filter groups
// and masks).
class PairBound : public btOverlapFilterCallback {
public:
    struct Exceeded {};

    explicit PairBound(std::size_t limit)
        : m_limit(limit)
    {}

    void setCache(btOverlappingPairCache* cache) { m_cache = cache; }
    void setLimit(std::size_t limit) { m_limit = limit; }
    void setRaising(bool raising) { m_raising = raising; }
    // Whether a pair was refused since the last call.
    bool takeRefusal()
    {
        const bool refused = m_refused;
        m_refused = false;
        return refused;
    }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;

private:
    btOverlappingPairCache* m_cache = nullptr;
    std::size_t m_limit;
    bool m_raising = false;
    mutable bool m_refused = false;
};

// The pairs of the broad phase's proxies whose boxes overlap and whose filters let them collide,
// each counted once, none of them held.
std::size_t countOverlappingPairs(btDbvtBroadphase& broadphase);

// Makes the solver's memory come from an allocator that raises std::bad_alloc when the heap is
// spent, instead of handing the solver a null it writes through. Once per process.
void installFailingAllocator();

} // namespace kvoBullet
