#pragma once

// Where an edge of a box or a convex hull crosses an edge of a triangle, found by the axes that
// can part the two.

#include "kvoBullet/collision/FlatFace.h"

#include <LinearMath/btVector3.h>

#include <array>
#include <functional>
#include <span>
#include <vector>

class btCollisionShape;

namespace kvoBullet {

// A run of parallel edges of a polytope: their direction (of unit length, the first's) and
// where they lie in its list of edges.
struct EdgeDirection {
    btVector3 along;
    int first;
    int count;
};

// The corners of a convex shape with flat faces in its frame, and its edges (each a pair of
// indices of its corners), parallel ones next to each other, each run one of `directions`.
struct Polytope {
    std::vector<btVector3> corners;
    std::vector<std::array<int, 2>> edges;
    std::vector<EdgeDirection> directions;
};

// The polytope of a box (at its full size) or of a hull (without its margin); false for another
// shape.
bool polytopeOf(const btCollisionShape* shape, Polytope& polytope);

// A point of a polytope's edge facing a triangle's edge across an axis that parts them, that
// axis (pointing from the triangle to the polytope) and how far apart they lie along it (less
// than zero where they overlap).
struct EdgeCrossing {
    btVector3 at;
    btVector3 normal;
    double distance;
};

// Where a polytope (`faces` its flat faces) and a triangle (its corners in the polytope's frame,
// of a non-zero area) meet across an edge of each; `beyond(e)` gives the far corner of the
// triangle's neighbour across its edge e, from corner e to corner e + 1, in the polytope's frame
// (null where it has none), asked only for edges that might meet. Of the axes that may part
// them (the triangle's normal, the faces' normals and the crossings of an edge of each, each
// taken either way), the one along which they lie farthest apart must part them by no more than
// `reach`, and be an edge crossing that parts them better than any normal by `prefer`. They then
// meet at the points of its two edges nearest each other, where those lie within both edges and
// the way lies between the normals of the triangle and of its neighbour across the edge (the
// two meeting in a ridge). No way may push the polytope down along -`up` (a height field's up
// in the polytope's frame, zero for a mesh), into the solid below the surface: of those that do
// not, the one along which they lie farthest apart is taken, where the two overlap at all or
// where it parts them. No corner of the triangle may lie within the polytope: corners measured
// against faces meet such a triangle. They miss a meeting of edges alone: a needle standing
// through a prism from below its lower face to above its upper, across its side, had no corner
// of either within the other and was met not at all.
bool edgeCrossing(const Polytope& polytope, std::span<const FlatFace> faces,
                  const std::array<btVector3, 3>& triangle,
                  const std::function<const btVector3*(int)>& beyond, const btVector3& up,
                  double reach, double prefer, EdgeCrossing& crossing);

} // namespace kvoBullet
