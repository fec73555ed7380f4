// Hulls and dynamic meshes whose points are written from anywhere (their centre, their base, a
// corner, a point outside them), as a hand-written model or an exported mesh has them, rest on
// and land on every kind of floor as a hull written about its centre does.

#include "Floors.h"
#include "Scene.h"
#include "SpeedTrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kvoBullet::test {
namespace {

// A convex shape's corners with its base on z = 0, and (for a closed mesh of them) its
// triangles.
struct Solid {
    const char* name;
    std::vector<kvo::Vec3> points;
    std::vector<std::uint32_t> triangles;
};

std::vector<Solid> solids()
{
    std::vector<kvo::Vec3> hexagon;
    for (int k = 0; k < 6; ++k) {
        const double angle = k * std::numbers::pi / 3.0;
        for (const double z : {0.0, 0.15}) {
            hexagon.emplace_back(0.1 + 0.1 * std::cos(angle), 0.1 + 0.1 * std::sin(angle), z);
        }
    }
    std::vector<kvo::Vec3> cube;
    for (const double z : {0.0, 0.2}) {
        for (const double y : {0.0, 0.2}) {
            for (const double x : {0.0, 0.2}) {
                cube.emplace_back(x, y, z);
            }
        }
    }
    const std::vector<kvo::Vec3> tetrahedron = {{0, 0, 0}, {0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}};
    return {
        {"a tetrahedron", tetrahedron, {}},
        {"a wedge",
         {{0, 0, 0}, {0.2, 0, 0}, {0, 0.2, 0}, {0.2, 0.2, 0}, {0, 0, 0.1}, {0, 0.2, 0.1}},
         {}},
        {"a square pyramid",
         {{0, 0, 0}, {0.2, 0, 0}, {0, 0.2, 0}, {0.2, 0.2, 0}, {0.1, 0.1, 0.15}},
         {}},
        {"a hexagonal prism", hexagon, {}},
        {"a cube", cube, {}},
        {"a dynamic tetrahedral mesh", tetrahedron, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}},
        {"a dynamic cubic mesh", cube, {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                        2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5}},
    };
}

kvo::Vec3 mean(const std::vector<kvo::Vec3>& points, bool baseOnly)
{
    kvo::Vec3 sum;
    int count = 0;
    for (const kvo::Vec3& p : points) {
        if (!baseOnly || p.z == 0.0) {
            sum = sum + p;
            ++count;
        }
    }
    return sum * (1.0 / count);
}

// The height of the lowest of the body's points (given in its frame).
double lowestOf(const kvo::RigidBody* body, const std::vector<kvo::Vec3>& points)
{
    const kvo::AffineMatrix4x4 frame = body->getFrame()->getMatrix();
    double lowest = 1e9;
    for (const kvo::Vec3& p : points) {
        lowest = std::min(lowest, frame.transformPoint(p).z);
    }
    return lowest;
}

// Where a solid's points are written from.
struct Origin {
    const char* name;
    kvo::Vec3 (*of)(const Solid&);
};

const Origin origins[] = {
    {"its centre", [](const Solid& s) { return mean(s.points, false); }},
    {"its base", [](const Solid& s) { return mean(s.points, true); }},
    {"its corner", [](const Solid& s) { return s.points.front(); }},
    {"outside it", [](const Solid&) { return kvo::Vec3(-0.3, -0.2, -0.25); }},
};

// A dynamic body of the solid with its points (returned in `points`) written from the origin,
// its origin placed at `at` and turned by `turn`, weighed from its shape.
kvo::RigidBody* solidBody(Scene& scene, const Solid& solid, const Origin& origin,
                          std::vector<kvo::Vec3>& points, const kvo::Vec3& at,
                          const kvo::Quat& turn = {})
{
    const kvo::Vec3 o = origin.of(solid);
    points.clear();
    for (const kvo::Vec3& p : solid.points) {
        points.push_back(p - o);
    }
    kvoCollide::Shape* shape = solid.triangles.empty()
                                   ? static_cast<kvoCollide::Shape*>(new kvoCollide::Convex(points))
                                   : new kvoCollide::Trimesh(points, solid.triangles, 0);
    kvo::RigidBody* body = scene.body("solid", shape, at, kvo::RigidBody::DYNAMICS, turn);
    weighByShape(body);
    EXPECT_NEAR(body->getMassProperties()->getMass(), 1000.0 * shape->getVolume(), 1e-9);
    return body;
}

TEST(HullOriginTest, HullsWrittenFromAnyOriginRestAndLandOnEveryFloor)
{
    // Each solid (0.2 m across, 1000 kg/m³, weighed from its shape) with its points written from
    // its centre, the middle of its base, its first corner or a point outside it, stood on each
    // floor and dropped onto it from 0.6 m. Decided from the body's origin which side of a mesh's
    // or a terrain's triangles a body was on, one whose origin lay on or below the face it rested
    // on was pushed down through it: a tetrahedron written from its corner fell through in its
    // second step. Its lowest point stays within 1 mm of the face at every step for 20 s (2 s at
    // 1 ms), and ends there.
    struct Run {
        double step;
        double seconds;
    };
    for (const Run run : {Run{1.0 / 60.0, 20.0}, Run{1e-3, 2.0}}) {
        for (const Solid& solid : solids()) {
            for (const Origin& origin : origins) {
                for (const Floor floor : floors) {
                    for (const double drop : {0.0, 0.6}) {
                        SCOPED_TRACE(testing::Message()
                                     << solid.name << " written from " << origin.name
                                     << (drop > 0.0 ? " dropped onto " : " standing on ")
                                     << floorName(floor) << ", step " << run.step);
                        Scene scene;
                        scene.simulation->setTimeStep(run.step);
                        std::vector<kvo::Vec3> points;
                        kvo::RigidBody* body =
                            solidBody(scene, solid, origin, points,
                                      origin.of(solid) + kvo::Vec3(0.3, 0.2, drop));
                        floorOf(scene, floor);
                        double deepest = 0.0;
                        double when = 0.0;
                        double highest = -1e9;
                        const long steps = std::lround(run.seconds / run.step);
                        for (long i = 1; i <= steps; ++i) {
                            scene.simulation->stepForward();
                            const double low = lowestOf(body, points);
                            if (low < deepest) {
                                deepest = low;
                                when = i * run.step;
                            }
                            if (drop == 0.0) {
                                highest = std::max(highest, low);
                            }
                        }
                        EXPECT_GT(deepest, -1e-3) << "at " << when << " s";
                        EXPECT_LT(highest, 1e-3);
                        EXPECT_NEAR(lowestOf(body, points), 0.0, 1e-3);
                    }
                }
            }
        }
    }
}

TEST(HullOriginTest, HullsWrittenFromAnyOriginLandTurnedAsTheirSpeedsSay)
{
    // Each solid, its points written from each origin, turned 1.4 rad about (0.3, -1, 0.2) and
    // dropped with its lowest point 1 m above each floor: it lands on a corner or an edge at
    // 4.4 m/s and bounces, tumbling, before it comes to rest. Pulled back onto its bounce's path
    // row by row, along the normals of the contacts that bounced, a landing body turned as those
    // rows' impulses would and not as its speeds said: at 240 Hz 94 of these 112 turned up to
    // 79 mrad more in a step than their angular velocities cover, at 1 ms 23 up to 13 mrad. At
    // 60 Hz 28 still did, up to 50 mrad, in later bounces: a body whose path reached the floor
    // just after the step's end was pulled so at that corner, and one landing within the step
    // turned as two rotations composed, about an axis neither of its speeds showed; and a square
    // pyramid went 1.05 mm into a mesh. Its lowest point stays within 1 mm of the face, and no
    // step turns it 10 mrad beyond what its angular velocities at the step's ends cover
    // (SpeedTrack.h), for 1.5 s.
    const kvo::Quat turn = kvo::Quat::fromAxisAngle(kvo::Vec3(0.3, -1.0, 0.2), 1.4);
    for (const double step : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
        for (const Solid& solid : solids()) {
            for (const Origin& origin : origins) {
                for (const Floor floor : floors) {
                    SCOPED_TRACE(testing::Message()
                                 << solid.name << " written from " << origin.name
                                 << " dropped onto " << floorName(floor) << ", step " << step);
                    Scene scene;
                    scene.simulation->setTimeStep(step);
                    std::vector<kvo::Vec3> points;
                    kvo::RigidBody* body =
                        solidBody(scene, solid, origin, points, kvo::Vec3(), turn);
                    body->getFrame()->setLocalTranslate(
                        kvo::Vec3(0.3, 0.2, 1.0 - lowestOf(body, points)));
                    floorOf(scene, floor);
                    sweep::SpeedTrack track(step, body->getAngularVelocity());
                    double deepest = 0.0;
                    double deepestAt = 0.0;
                    double missed = 0.0;
                    double missedAt = 0.0;
                    const long steps = std::lround(1.5 / step);
                    for (long i = 1; i <= steps; ++i) {
                        const kvo::Quat before = body->getFrame()->getRotate();
                        scene.simulation->stepForward();
                        track.step(sweep::turnBetween(before, body->getFrame()->getRotate()),
                                   body->getAngularVelocity());
                        if (track.missed() > missed) {
                            missed = track.missed();
                            missedAt = (i - 1) * step;
                        }
                        const double low = lowestOf(body, points);
                        if (low < deepest) {
                            deepest = low;
                            deepestAt = i * step;
                        }
                    }
                    EXPECT_GT(deepest, -1e-3) << "at " << deepestAt << " s";
                    EXPECT_LT(missed, 0.01) << "in the step ending at " << missedAt << " s";
                }
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
