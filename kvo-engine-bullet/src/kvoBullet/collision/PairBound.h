#pragma once

// The bound on a step's broad phase: the pairs of bodies whose boxes overlap, each of which the
// solver then holds contact algorithms and a manifold for. Bodies apart from each other make a
// few pairs each (a block of boxes a little apart up to 13 a body, each cheap while its bodies
// do not touch); bodies piled in one place make n^2 / 2 of them, each with a full manifold.

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstddef>

class btCollisionWorld;

namespace kvoBullet {

// Lets the pair cache hold at most the larger of `least` pairs and BulletBackend::pairsPerBody
// pairs for each body of the world: a pair beyond raises Exceeded, in the step's broad phase,
// before anything moves and before any contact is sought; the solver's world is no longer whole
// then and is let go of. Otherwise it passes what the cache would pass without it (the proxies'
// filter groups and masks).
class PairBound : public btOverlapFilterCallback {
public:
    // The bound the step met.
    struct Exceeded {
        std::size_t pairs;
    };

    explicit PairBound(std::size_t least)
        : m_least(least)
    {}

    void setCache(btOverlappingPairCache* cache) { m_cache = cache; }
    // The world whose bodies are counted; none: the least bound alone holds.
    void setWorld(const btCollisionWorld* world) { m_world = world; }
    void setLeast(std::size_t least) { m_least = least; }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;

private:
    btOverlappingPairCache* m_cache = nullptr;
    const btCollisionWorld* m_world = nullptr;
    std::size_t m_least;
};

// Makes the solver's memory come from operator new, which raises std::bad_alloc when the heap is
// spent instead of handing the solver a null it writes through, and which a program that counts
// its heap sees. Once per process.
void installFailingAllocator();

} // namespace kvoBullet
