#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace kvoBullet {

// The broad phase of a solver world: the physics library's tree of the proxies' boxes, whose
// moved proxies find their pairs as they move. A proxy added only joins the tree at its root, and
// the next step first builds the tree anew over all proxies, at the median of their centres along
// their longest spread (as deep as the bodies' count's logarithm), then finds the pairs of the
// whole tree at once. The library's own way puts each proxy in place as it comes and finds its
// pairs then: bodies added in order along a row, or at one place, make a chain of the tree as
// deep as the bodies are many, and a world's build quadratic in them.
class Broadphase : public btDbvtBroadphase {
public:
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    // Takes every pair out of the pair cache at once, its contact algorithm freed: proxies taken
    // out after it find no pairs to search for their own (a search of all pairs each).
    void dropPairs(btDispatcher* dispatcher);

private:
    // Builds the tree and finds its pairs if proxies were added since it was last built.
    void settle();

    bool m_added = false;
};

} // namespace kvoBullet
