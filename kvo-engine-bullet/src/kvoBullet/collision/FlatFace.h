#pragma once

#include <LinearMath/btVector3.h>

#include <span>

namespace kvoBullet {

// A side of a flat face's outline: the points x of the face with inward · x ≥ offset lie on its
// inner side (inward is of unit length, along the face).
struct FaceEdge {
    btVector3 inward;
    btScalar offset;
};

// A flat face of a convex shape in the shape's frame: its outward normal, where its plane lies
// along it (normal · x = offset), and the sides of its outline, all without the shape's margin.
struct FlatFace {
    btVector3 normal;
    btScalar offset;
    std::span<const FaceEdge> edges;
};

} // namespace kvoBullet
