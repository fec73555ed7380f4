// Balls, boxes, prisms and cylinders dropped onto a jagged height field stay above its surface.

#include "Scene.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/Sphere.h"
#include "kvoTerrain/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace kvoBullet::test {
namespace {

// The height of a height field's surface over (x, y) (in the field's frame, centred on it): of
// the triangle of its cell that holds the point, each cell cut along its diagonal from its corner
// of greatest x and least y to that of least x and greatest y.
double surfaceAt(const kvoCollide::HeightField& field, double x, double y)
{
    const double dx = field.getSizeX() / static_cast<double>(field.getResolutionX() - 1);
    const double dy = field.getSizeY() / static_cast<double>(field.getResolutionY() - 1);
    const double u = (x + field.getSizeX() / 2.0) / dx;
    const double v = (y + field.getSizeY() / 2.0) / dy;
    const auto i = static_cast<std::size_t>(std::floor(u));
    const auto j = static_cast<std::size_t>(std::floor(v));
    const double s = u - std::floor(u);
    const double t = v - std::floor(v);
    const double h00 = field.getHeight(i, j);
    const double h10 = field.getHeight(i + 1, j);
    const double h01 = field.getHeight(i, j + 1);
    const double h11 = field.getHeight(i + 1, j + 1);
    if (s + t <= 1.0) {
        return h00 + s * (h10 - h00) + t * (h01 - h00);
    }
    return h11 + (1.0 - s) * (h01 - h11) + (1.0 - t) * (h10 - h11);
}

TEST(JaggedTerrainTest, BodiesDroppedOnAJaggedHeightFieldStayAboveIt)
{
    // A terrain of 256 × 256 samples 7.8 cm apart, each at a random height within ±0.5 m, and
    // a body (1000 kg/m³, weighed from its shape) dropped onto it from 1 m above its highest
    // sample, at 26 places, by the default contact. It never has its centre below the
    // surface under it. Of the points nearest a 0.1 m ball on the triangles around it only the
    // nearest of all was kept: falling into a pit, the ball stopped against its wall and passed
    // through its floor, 24 to 78 m down. A 0.2 m box met each needle only along the needle's
    // own normal, all but level: a needle's tip under its face pushed it aside by up to its
    // width, and at 60 Hz it wedged among the needles at 4 of the 12 places, its centre 0.43,
    // 17, 56 and 67 m below the surface. A cylinder 0.1 m across and 0.2 m long met each needle
    // along the needle's normal too, turned towards the cylinder's middle: a needle's tip that
    // had reached into its side, past its middle, was taken as the cylinder lying 8 cm behind
    // the needle's far face, and pushed it down over the tip; at 240 Hz its centre went 3.6 cm
    // below the surface at one place. A needle's tip that had entered near one of the cylinder's
    // ends was met along the needle's plane, its normal turned down towards the middle, deeper
    // than the tip lay in it: at 60 Hz it pushed the cylinder down among the needles, 8.8 cm
    // under at x = -2.1. A needle's tip under a cylinder's or a capsule's side, not yet reached
    // in, was met only by the planes of the needle's faces, all but upright: falling onto the
    // tip at 60 Hz, the cylinder met no contact 8.3 cm above it, was then pushed along a face's
    // level normal, off the tip's top, and the tip went into its side; it fell through the field
    // at 4 of the places added last (x = -1.8, -5.45, -0.45 and 0.65, 91 to 98 m under) and went
    // 0.6 and 1.2 cm under at 2, and the capsule fell through at 1 and went under at 2. A
    // hexagonal prism 0.2 m across and 0.1 m high (a hull) met a needle whose plane passed just
    // over its middle from the needle's far side, along the needle's normal turned down or
    // across its own upper face: a needle's tip 1 mm into it pushed it 78 mm down among the
    // needles, and at 60 Hz it slid down between them, 20 m
    // under at x = -0.7 and 31 m at x = 4.4 after 5 s; at 1 ms it was thrown at 46 m/s at
    // x = 2.1. Nor does a body ever move faster than its fall from where it
    // was dropped makes it: at 60 Hz, lying in a pit between two needles, each pressed on one of
    // two opposite faces, the prism was asked to leave the needle 12 mm off one face as its
    // landing on two others bounced it, while the other face held it from moving towards the
    // other needle; the contacts' solve met that with opposing impulses of 13,000 N s and threw
    // it at 28 m/s, 370 rad/s, off the terrain's edge and down past it. The throw at 1 ms at
    // x = 2.1 was the same: wedged between two needles whose normals faced each other within a
    // fraction of a degree, it was asked to leave one at 0.36 m/s while the other held it, and
    // the contacts solved together met that with opposing impulses of 33,000 N s (45.8 m/s and
    // 820 rad/s, where its fall allows 5.4 m/s). At x = -3.9, landing at 2 m/s between needles
    // on facing sides, its four contacts' friction was taken as one face's, across the first
    // point's normal (along two other needles' normals) and bounded by the friction of all four
    // points' loads: that friction and the contacts pushed each other up over the step's sweeps
    // and threw it at 6.9 m/s and 120 rad/s. A needle that crosses the prism edge to edge, its
    // tip above the prism and its foot below, no corner of either within the other, was met by
    // no contact: at 60 Hz at x = 5.74 the prism fell through the field, 43 m under after 5 s.
    struct Dropped {
        const char* name;
        kvoCollide::Shape* (*shape)();
    };
    const Dropped bodies[] = {
        {"a 0.1 m ball", []() -> kvoCollide::Shape* { return new kvoCollide::Sphere(0.05); }},
        {"a 0.2 m box",
         []() -> kvoCollide::Shape* { return new kvoCollide::Box(kvo::Vec3(0.1, 0.1, 0.1)); }},
        {"a hexagonal prism 0.2 m across",
         []() -> kvoCollide::Shape* {
             std::vector<kvo::Vec3> corners;
             for (int i = 0; i < 6; ++i) {
                 const double angle = i * std::numbers::pi / 3.0;
                 for (const double z : {-0.05, 0.05}) {
                     corners.emplace_back(0.1 * std::cos(angle), 0.1 * std::sin(angle), z);
                 }
             }
             return new kvoCollide::Convex(corners);
         }},
        {"a cylinder 0.1 m across",
         []() -> kvoCollide::Shape* { return new kvoCollide::Cylinder(0.05, 0.2); }},
        {"a capsule 0.1 m across",
         []() -> kvoCollide::Shape* { return new kvoCollide::Capsule(0.05, 0.2); }},
    };
    // At 1 ms a body has landed and come to rest well within 2 s.
    const struct {
        double step;
        double seconds;
    } steps[] = {{1.0 / 60.0, 5.0}, {1.0 / 240.0, 5.0}, {1.0 / 1000.0, 2.0}};
    for (const Dropped& dropped : bodies) {
        for (const auto& [step, seconds] : steps) {
            std::vector<std::pair<double, double>> places;
            for (const double x : {-3.1, -2.2, -1.3, -0.5, 0.37, 1.1, 1.9, 2.6, 3.3, 4.1, 5.0, 6.2,
                                   -5.45, -4.3, -0.9, -0.45, 0.65}) {
                places.emplace_back(x, 0.6 * x - 0.45);
            }
            for (const double x : {-2.1, -0.7, 2.1, 4.4, 6.11, -3.9, 5.74, -1.8, -3.55}) {
                places.emplace_back(x, 0.8 - 0.4 * x);
            }
            for (const auto& [x, y] : places) {
                SCOPED_TRACE(testing::Message()
                             << dropped.name << " over (" << x << ", " << y << "), step " << step);
                Scene drop;
                drop.simulation->setTimeStep(step);
                kvoTerrain::TerrainRef terrain(new kvoTerrain::Terrain(255, 255, 0.078, 1.0));
                drop.assembly->add(terrain.get());
                auto& field =
                    static_cast<kvoCollide::HeightField&>(*terrain->getGeometry()->getShape());
                std::mt19937 random(7);
                for (std::size_t j = 0; j < field.getResolutionY(); ++j) {
                    for (std::size_t i = 0; i < field.getResolutionX(); ++i) {
                        field.setHeight(i, j, static_cast<double>(random()) / 4294967296.0 - 0.5);
                    }
                }
                kvo::RigidBody* body = drop.body("body", dropped.shape(), kvo::Vec3(x, y, 1.6));
                weighByShape(body);
                const double startZ = position(body).z;
                double lowest = 1e9;
                double when = 0.0;
                // The most the centre's speed goes beyond what falling from where it was
                // dropped to where it is gives it (m/s).
                double beyond = 0.0;
                double whenBeyond = 0.0;
                const long count = std::lround(seconds / step);
                for (long i = 1; i <= count; ++i) {
                    drop.simulation->stepForward();
                    const kvo::Vec3 at = position(body);
                    const double above = at.z - surfaceAt(field, at.x, at.y);
                    if (above < lowest) {
                        lowest = above;
                        when = i * step;
                    }
                    const double fall = std::sqrt(2.0 * g * std::max(0.0, startZ - at.z));
                    if (body->getVelocity().length() - fall > beyond) {
                        beyond = body->getVelocity().length() - fall;
                        whenBeyond = i * step;
                    }
                }
                EXPECT_GT(lowest, 0.0) << "at " << when << " s";
                // A step's gravity ahead of the position it is measured at.
                EXPECT_LE(beyond, g * step) << "at " << whenBeyond << " s";
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
