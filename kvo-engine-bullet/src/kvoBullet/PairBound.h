#pragma once

// The bound on a step's broad phase: the pairs of bodies whose boxes overlap, each of which the
// solver then holds contact algorithms and points for. Bodies piled in one place make n^2 / 2
// of them.

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstddef>

namespace kvoBullet {

// Lets the pair cache hold at most `limit` pairs: a pair beyond raises Exceeded, in the step's
// broad phase, before anything moves and before any contact is sought; the solver's world is no
// longer whole then and is let go of. Otherwise it passes what the cache would pass without it
// (the proxies' filter groups and masks).
class PairBound : public btOverlapFilterCallback {
public:
    struct Exceeded {};

    explicit PairBound(std::size_t limit)
        : m_limit(limit)
    {}

    void setCache(btOverlappingPairCache* cache) { m_cache = cache; }
    void setLimit(std::size_t limit) { m_limit = limit; }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;

private:
    btOverlappingPairCache* m_cache = nullptr;
    std::size_t m_limit;
};

// Makes the solver's memory come from operator new, which raises std::bad_alloc when the heap is
// spent instead of handing the solver a null it writes through, and which a program that counts
// its heap sees. Once per process.
void installFailingAllocator();

} // namespace kvoBullet
