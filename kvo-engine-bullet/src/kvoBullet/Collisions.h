#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <cstdint>
#include <unordered_set>

namespace kvoBullet {

// Pairs of solver bodies (Nodes.h, by index) that never collide.
class PairExclusions {
public:
    void clear() { m_pairs.clear(); }
    void add(int a, int b) { m_pairs.insert(key(a, b)); }
    bool excluded(int a, int b) const { return m_pairs.count(key(a, b)) > 0; }

private:
    static std::uint64_t key(int a, int b)
    {
        const auto low = static_cast<std::uint32_t>(a < b ? a : b);
        const auto high = static_cast<std::uint32_t>(a < b ? b : a);
        return (std::uint64_t{high} << 32) | low;
    }

    std::unordered_set<std::uint64_t> m_pairs;
};

// The physics library's collision configuration with pools for the contact manifolds and the
// pair algorithms of a small world, which a new world makes in a moment. Beyond them each comes
// from the heap and goes back there, so a large world loses nothing; the library's own pools
// (4,096 of each, 7 MB) cost every new world the writing of all of them.
class CollisionConfiguration : public btDefaultCollisionConfiguration {
public:
    static constexpr int pooledManifolds = 64;
    static constexpr int pooledAlgorithms = 256;

    CollisionConfiguration();
};

// Dispatches the overlapping pairs of a world whose collision objects carry their nodes
// (Nodes.h) as user pointers. Pairs the exclusions name are not collided. A pair's contacts are
// found as far apart as its bodies can close within a step, so that a body reaches a surface
// within the step it would pass it (a contact found ahead lets the body come no closer than
// touching), rather than sinking into it first.
class Dispatcher : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* configuration);

    void setExclusions(const PairExclusions* exclusions) { m_exclusions = exclusions; }
    void setTimeStep(double timeStep) { m_timeStep = timeStep; }
    // Sets how far ahead the kept contact manifolds look, from their bodies' speeds now.
    void lookAhead();

    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    btPersistentManifold* getNewManifold(const btCollisionObject* body0,
                                         const btCollisionObject* body1) override;

private:
    double reach(const btCollisionObject* body0, const btCollisionObject* body1) const;

    const PairExclusions* m_exclusions = nullptr;
    double m_timeStep = 0.0;
};

} // namespace kvoBullet
