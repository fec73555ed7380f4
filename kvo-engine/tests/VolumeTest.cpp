// Shape volumes: the primitives in closed form, convex shapes by their hull, triangle meshes by
// what they enclose, and the hull itself.

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoUtil/ConvexHull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kvoCollide {
namespace {

using Points = std::vector<kvo::Vec3>;
using Indices = std::vector<std::uint32_t>;
constexpr double pi = std::numbers::pi;

// Corners 0 to 3 run round the face at z = 0, and corner i + 4 lies straight above corner i; the
// index lists below depend on this order.
const Points cubeCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The unit cube's twelve triangles, wound counter-clockwise from outside.
const Indices cubeTriangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                               1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};

// Swapping the last two corners of each triangle turns its winding round: 0, 2, 1 becomes 0, 1, 2.
// The list is taken by value, so the shared one stays as it was, and its length must be a multiple
// of three or the swap runs past the end.
Indices reversed(Indices indices)
{
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        std::swap(indices[i + 1], indices[i + 2]);
    }
    return indices;
}

TEST(VolumeTest, EveryKindOfShapeHasItsVolume)
{
    Points cubeWithInnerPoints = cubeCorners;
    cubeWithInnerPoints.insert(cubeWithInnerPoints.end(), {{0.5, 0.5, 0.5}, {0.2, 0.9, 0.1}});
    Indices openCube = cubeTriangles;
    // Drops the last two triangles, the face at x = 0. The other ten still use all eight corners,
    // so the hull of the open mesh is the whole cube.
    openCube.resize(openCube.size() - 6);
    ShapeGroupRef group = new ShapeGroup();
    group->add(ShapeRef(new Box({1, 1, 1})).get());
    group->add(ShapeRef(new Sphere(1.0)).get());
    // Box sizes are half extents, so 1, 2, 3 gives 2 * 4 * 6 = 48; the cylinder and capsule take
    // radius, then height. The group expects the plain sum of its members, with nothing taken off
    // for overlap.
    const struct {
        const char* what;
        ShapeRef shape;
        double volume;
    } cases[] = {
        {"box of half extents 1, 2, 3", new Box({1, 2, 3}), 48.0},
        {"sphere", new Sphere(0.5), pi / 6.0},
        {"cylinder", new Cylinder(0.5, 2.0), pi / 2.0},
        {"capsule: cylinder and two caps", new Capsule(1.0, 2.0), 2.0 * pi + 4.0 / 3.0 * pi},
        {"convex cube with inner points", new Convex(cubeWithInnerPoints), 1.0},
        {"convex tetrahedron", new Convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 1.0 / 6},
        {"convex points in one plane", new Convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), 0},
        {"convex points on one line", new Convex({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), 0},
        {"convex of one point four times", new Convex(Points(4, {1, 2, 3})), 0},
        {"closed mesh", new Trimesh(cubeCorners, cubeTriangles, 0), 1.0},
        {"closed mesh wound inside out", new Trimesh(cubeCorners, reversed(cubeTriangles), 0), 1},
        {"open mesh: its hull", new Trimesh(cubeCorners, openCube, 0), 1.0},
        {"single triangle", new Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0), 0.0},
        {"height field", new HeightField(3, 3, 2.0, 2.0), 0.0},
        {"group", group, 8.0 + 4.0 / 3.0 * pi},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.shape->getVolume(), c.volume, 1e-12) << c.what;
    }
}

TEST(VolumeTest, HullOfAThinHelicalFanHasVolume)
{
    // Points on a helix running a tenth of a turn about z, and its axis ends: no four of them
    // lie in one plane, however thin the fan.
    Points points = {{0, 0, 0}};
    for (int i = 0; i <= 100; ++i) {
        const double angle = 0.0063 * i;
        // Starting at i + 1 keeps the first helix point off the plane z = 0 of the origin.
        points.push_back({0.05 * std::cos(angle), 0.05 * std::sin(angle), 1e-5 * (i + 1)});
    }
    points.push_back({0, 0, 1e-3});
    const auto hull = kvoUtil::convexHull(points);
    EXPECT_TRUE(kvoUtil::isClosed(hull.indices));
    // A positive sign, not just a non-zero size, shows that the triangles face outward.
    EXPECT_GT(kvoUtil::signedVolume(hull.vertices, hull.indices), 0.0);
    EXPECT_GT(Convex(points).getVolume(), 0.0);
}

TEST(VolumeTest, HullIsClosedWoundOutwardAndDropsInnerPoints)
{
    Points points = cubeCorners;
    // These nine points lie strictly inside the cube and take indices 8 to 16, so an index of 8 or
    // more below would mean that the hull used one.
    for (int i = 1; i < 10; ++i) {
        points.push_back({0.1 * i, 0.5, 1.0 - 0.1 * i});
    }
    const auto hull = kvoUtil::convexHull(points);
    // The hull hands back every input point in order; inner points are dropped only from the
    // indices.
    EXPECT_EQ(hull.vertices, points);
    // Two triangles per face of the cube, each an outward one.
    EXPECT_EQ(hull.indices.size(), 36u);
    EXPECT_TRUE(kvoUtil::isClosed(hull.indices));
    for (const auto index : hull.indices) {
        EXPECT_LT(index, 8u);
    }
    EXPECT_NEAR(kvoUtil::signedVolume(hull.vertices, hull.indices), 1.0, 1e-12);
    EXPECT_TRUE(kvoUtil::convexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).indices.empty());
    EXPECT_FALSE(kvoUtil::isClosed({0, 1, 2}));
    // Each edge occurs twice here, but both times in the same direction, so counting edges alone
    // would wrongly pass this pair as closed.
    EXPECT_FALSE(kvoUtil::isClosed({0, 1, 2, 0, 1, 2}));
}

} // namespace
} // namespace kvoCollide
