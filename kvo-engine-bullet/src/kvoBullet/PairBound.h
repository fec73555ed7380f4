#pragma once

// The bound on a step's broad phase: the pairs of bodies whose boxes overlap, each of which the
// solver then holds contact algorithms and points for. Bodies piled in one place make n^2 / 2
// of them.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstddef>

namespace kvoBullet {

// Lets the pair cache hold at most `limit` pairs: a pair beyond is refused (its bodies do not
// collide) and counted. Otherwise it passes what the cache would pass without it (the proxies'
// filter groups and masks).
class PairBound : public btOverlapFilterCallback {
public:
    explicit PairBound(std::size_t limit)
        : m_limit(limit)
    {}

    void setCache(btOverlappingPairCache* cache) { m_cache = cache; }
    void setLimit(std::size_t limit) { m_limit = limit; }
    std::size_t limit() const { return m_limit; }

    // Starts a pass of the broad phase.
    void startPass() { m_refused = false; }
    // Whether a pair was refused since the pass started.
    bool exceeded() const { return m_refused; }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;

private:
    btOverlappingPairCache* m_cache = nullptr;
    std::size_t m_limit;
    mutable bool m_refused = false;
};

// The pairs of the broad phase's proxies whose boxes overlap and whose filters let them collide,
// each counted once, none of them held.
std::size_t countOverlappingPairs(btDbvtBroadphase& broadphase);

// Makes the solver's memory come from an allocator that raises std::bad_alloc when the heap is
// spent, instead of handing the solver a null it writes through. Once per process.
void installFailingAllocator();

} // namespace kvoBullet
