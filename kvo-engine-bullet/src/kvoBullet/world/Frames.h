#pragma once

#include "kvo/Frame.h"

#include <LinearMath/btTransform.h>

#include <unordered_map>

namespace kvoBullet {

// The frames that hold bodies (assemblies' and other parents') in world terms, each worked out
// once per step through its parents; cleared at the start of each step, before anything is
// read from the engine.
class FrameCache {
public:
    void clear() { m_world.clear(); }
    // In world terms; the identity for none.
    const btTransform& world(const kvo::Frame* frame);
    // A frame's placement in its parent, from its own stored values.
    static btTransform local(const kvo::Frame& frame);
    // A frame in world terms through its parent's cached one, the frame itself not cached (a
    // body's frame changes within the step).
    btTransform worldOf(const kvo::Frame& frame) { return world(frame.getParent()) * local(frame); }

private:
    std::unordered_map<const kvo::Frame*, btTransform> m_world;
};

} // namespace kvoBullet
