/*
 * Turns engine frames into world transforms by recursion through their parents, keeping each
 * result until the cache is cleared.
 */
#include "kvoBullet/world/Frames.h"

#include "kvoBullet/world/Convert.h"

namespace kvoBullet {

btTransform FrameCache::local(const kvo::Frame& frame)
{
    return toBullet(frame.getLocalRotate(), frame.getLocalTranslate());
}

const btTransform& FrameCache::world(const kvo::Frame* frame)
{
    static const btTransform identity = btTransform::getIdentity();
    if (!frame) {
        return identity;
    }
    const auto it = m_world.find(frame);
    if (it != m_world.end()) {
        return it->second;
    }
    // Worked out before the insertion, since the recursion inserts the parents into the same map.
    const btTransform computed = world(frame->getParent()) * local(*frame);
    // Later insertions leave this reference valid; clear() ends it.
    return m_world.emplace(frame, computed).first->second;
}

} // namespace kvoBullet
