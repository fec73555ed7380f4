// The volume each kind of shape encloses: closed forms, hulls of points and of open meshes,
// groups summed, and nothing for surfaces and shapes of no positive size.

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"

#include "SolidMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kvo {
namespace {

using kvoCollide::ShapeRef;
using test::cubeMesh;

// Pins down what the sizes mean. A box takes half extents, so {0.5, 1, 1.5} encloses 1 * 2 * 3 =
// 6. A capsule's length excludes its round ends: radius 1 and length 3 give 3 pi for the cylinder
// plus 4/3 pi for the two halves of a sphere.
TEST(ShapeVolumeTest, VolumesOfEveryKind)
{
    kvoCollide::ShapeGroupRef group = new kvoCollide::ShapeGroup();
    // Half extents of 1 give a volume of 8, and the unit sphere adds 4/3 pi; the group must report
    // the sum.
    group->add(new kvoCollide::Box({1, 1, 1}));
    group->add(new kvoCollide::Sphere(1));
    // Bad or flat sizes belong in this table too: they must give exactly nothing, not a negative
    // volume or NaN.
    const struct {
        const char* name;
        ShapeRef shape;
        double volume;
    } cases[] = {
        {"box", new kvoCollide::Box({0.5, 1, 1.5}), 6.0},
        {"sphere", new kvoCollide::Sphere(2), 32.0 / 3.0 * std::numbers::pi},
        {"cylinder", new kvoCollide::Cylinder(1, 3), 3 * std::numbers::pi},
        {"capsule", new kvoCollide::Capsule(1, 3),
         3 * std::numbers::pi + 4.0 / 3.0 * std::numbers::pi},
        {"flat capsule: a sphere", new kvoCollide::Capsule(1, 0), 4.0 / 3.0 * std::numbers::pi},
        {"convex points of a cube with one inside",
         new kvoCollide::Convex({{-1, -1, -1},
                                 {1, -1, -1},
                                 {-1, 1, -1},
                                 {1, 1, -1},
                                 {0, 0, 0},
                                 {-1, -1, 1},
                                 {1, -1, 1},
                                 {-1, 1, 1},
                                 {1, 1, 1}}),
         8.0},
        {"closed mesh", cubeMesh(1), 8.0},
        {"open mesh: its hull", cubeMesh(1, false, false, 5), 8.0},
        {"group: its shapes summed", group, 8.0 + 4.0 / 3.0 * std::numbers::pi},
        {"height field: a surface", new kvoCollide::HeightField(2, 2, 1, 1), 0.0},
        {"box of a negative size", new kvoCollide::Box({-1, 1, 1}), 0.0},
        {"sphere of a NaN radius", new kvoCollide::Sphere(std::nan("")), 0.0},
        {"cylinder without height", new kvoCollide::Cylinder(1, 0), 0.0},
        {"flat convex points", new kvoCollide::Convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}),
         0.0},
        {"mesh without triangles", new kvoCollide::Trimesh({{0, 0, 0}}, {}, 0), 0.0},
    };
    for (const auto& c : cases) {
        // The tolerance grows with the volume but not below 1e-12, since scaling by an expected
        // volume of 0 would leave no room at all. For the sphere of radius 2, about 33.5, it is
        // about 3.4e-11. A NaN result fails, as it is not near any number.
        EXPECT_NEAR(c.shape->getVolume(), c.volume, 1e-12 * std::max(1.0, c.volume)) << c.name;
    }
}

} // namespace
} // namespace kvo
