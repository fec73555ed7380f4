// What the backend refuses to hand the solver, how it takes meshes on dynamic bodies, and which
// geometry pairs it keeps apart.

#include "Scene.h"
#include "kvo/Defaults.h"
#include "kvoCollide/Trimesh.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

// Drives small scenes through the simulation and judges the outcome from two things: the log lines
// captured while it ran and where the bodies ended up. The tests share one order: build a Scene,
// add and alter its bodies, run it, then read the results. A test that checks messages opens its
// LogCapture before the run, and those whose message concerns a mesh on a body open it before that
// body is added. The table-driven tests build a new Scene for each row, so nothing carries over
// between rows. The helper here counts matching lines, not occurrences, so a text found twice in
// one line counts once.
std::size_t countContaining(const std::vector<std::string>& lines, const std::string& text)
{
    return std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

TEST(SyncFaultTest, NonFiniteOrInvalidValuesHoldTheBodyStaticWithOneErrorLine)
{
    const double nan = std::nan("");
    // One way to spoil a sound body: `spoil` runs once the body exists, and `fault` is the text
    // its error line must contain.
    struct Case {
        const char* name;
        std::function<void(kvo::RigidBody&)> spoil;
        const char* fault;
    };
    const Case cases[] = {
        {"NaN mass", [nan](kvo::RigidBody& b) { b.getMassProperties()->setMass(nan); }, "mass"},
        {"zero mass", [](kvo::RigidBody& b) { b.getMassProperties()->setMass(0.0); }, "mass"},
        {"infinite inertia",
         [](kvo::RigidBody& b) {
             // HUGE_VAL is infinity as a double. Only the middle entry of the diagonal is spoiled,
             // so a test of the first entry alone would let the tensor through.
             b.getMassProperties()->setInertiaTensor(
                 kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(1.0, HUGE_VAL, 1.0)));
         },
         "inertia tensor"},
        {"negative inertia",
         [](kvo::RigidBody& b) {
             // Every entry is finite here, so the row passes only if the sign is checked as well
             // as finiteness.
             b.getMassProperties()->setInertiaTensor(
                 kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(1.0, -1.0, 1.0)));
         },
         "inertia tensor"},
        {"zero-size box",
         [](kvo::RigidBody& b) {
             // The cast holds because the loop below gives each body a Box. A zero in x alone
             // leaves the box flat, with its other two extents still good.
             static_cast<kvoCollide::Box*>(b.getGeometries().front()->getShape())
                 ->setHalfExtents(kvo::Vec3(0.0, 0.5, 0.5));
         },
         "Box"},
        {"NaN velocity", [nan](kvo::RigidBody& b) { b.setVelocity(kvo::Vec3(nan, 0, 0)); },
         "velocity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        kvo::RigidBody* body =
            scene.body("faulty", new kvoCollide::Box(kvo::Vec3(0.5, 0.5, 0.5)), kvo::Vec3(0, 0, 2));
        // The value is spoiled before the first step, so the solver never gets a sound version of
        // this body to start from.
        c.spoil(*body);
        velmora::log::LogCapture log(spdlog::level::err);
        scene.run(0.5);
        const auto errors = log.texts(spdlog::level::err);
        // An assertion, as the lines below read errors.front(), which an empty list does not have.
        // Exactly one line also means that the message is not repeated over the 0.5 s.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(countContaining(errors, "Rigid body 'faulty'"), 1u) << errors.front();
        EXPECT_EQ(countContaining(errors, c.fault), 1u) << errors.front();
        // Compared exactly, since a body held static is not moved at all; free fall over 0.5 s
        // would have dropped it by about 1.2 m.
        EXPECT_EQ(position(body), kvo::Vec3(0, 0, 2));
        EXPECT_TRUE(body->getFrame()->getTranslate().isFinite());
    }
}

TEST(SyncFaultTest, ABodyWhoseStepOverflowsKeepsItsLastFrameAndTurnsStatic)
{
    Scene scene;
    // With a step of 1 s the velocity is added to the position whole, so the first step already
    // overflows.
    scene.simulation->setTimeStep(1.0);
    // Position and velocity are both finite and so pass as input, but 1e308 + 1 × 1e308 = 2e308
    // lies beyond the largest double, about 1.8e308. Only the state after the step is at fault.
    kvo::RigidBody* body = scene.body("runaway", nullptr, kvo::Vec3(0, 0, 1e308));
    body->setVelocity(kvo::Vec3(0, 0, 1e308));
    velmora::log::LogCapture log(spdlog::level::err);
    // Three steps of 1 s: the first overflows, and the other two must neither move the body nor
    // log the error again.
    scene.run(3.0);
    EXPECT_EQ(position(body), kvo::Vec3(0, 0, 1e308));
    const auto errors = log.texts(spdlog::level::err);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(countContaining(errors, "Rigid body 'runaway' has a non-finite state after a step"),
              1u);
}

TEST(SyncFaultTest, AMendedBodyMovesAgain)
{
    Scene scene;
    kvo::RigidBody* body =
        scene.body("faulty", new kvoCollide::Box(kvo::Vec3(0.5, 0.5, 0.5)), kvo::Vec3(0, 0, 2));
    body->getMassProperties()->setMass(std::nan(""));
    scene.run(0.5);
    // Only the mass is put right. Nothing else tells the backend to take the body up again, so it
    // has to notice the change by itself.
    body->getMassProperties()->setMass(2.0);
    scene.run(0.5);
    // Free fall from rest covers about 1.2 m in the second 0.5 s, so a drop of more than 1 m shows
    // that the body moves at full gravity.
    EXPECT_LT(position(body).z, 2.0 - 1.0);
}

TEST(SyncFaultTest, ATriangleMeshOnADynamicBodyCollidesAsItsHullWithOneWarningNamingIt)
{
    Scene scene;
    scene.ground();
    // Four faces, wound so that their normals point outwards. Vertex 0 is the body's origin and
    // lies on the bottom face, so the origin's height is that of the lowest vertex once the body
    // rests upright.
    kvoCollide::TrimeshRef tetrahedron(new kvoCollide::Trimesh(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, 0));
    velmora::log::LogCapture log(spdlog::level::warn);
    kvo::RigidBody* body = scene.body("tetrahedron", tetrahedron.get(), kvo::Vec3(0, 0, 0.5));
    body->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(0.1, 0.1, 0.1)));
    scene.run(2.0);
    // Counts the lines about a hull whichever body they name; with the check below, the only such
    // line is the one for this body.
    EXPECT_EQ(countContaining(log.texts(spdlog::level::warn), "convex hull"), 1u);
    // The warning names the body.
    EXPECT_EQ(countContaining(log.texts(spdlog::level::warn),
                              "Rigid body 'tetrahedron': its triangle mesh collides as its "
                              "convex hull"),
              1u);
    // Resting on a face: the lowest vertex is on the ground.
    EXPECT_NEAR(position(body).z, 0.0, 1e-3);
}

TEST(SyncFaultTest, ADynamicMeshCollidesAsTheHullOfAFewDozenOfItsVerticesNamingItsBody)
{
    // A ball of radius 0.2 as a triangle mesh of 362 vertices (20 rings of 18, and the poles) on
    // a dynamic body collides as the hull of at most 42 of them, named once with the counts,
    // and rests on the ground within 6% of its radius (the hull of fewer points lies inside).
    const double radius = 0.2;
    const int rings = 20;
    const int segments = 18;
    // The poles take indices 0 and 1, so the rings' vertices start at 2.
    std::vector<kvo::Vec3> vertices{{0, 0, radius}, {0, 0, -radius}};
    std::vector<std::uint32_t> indices;
    for (int ring = 1; ring <= rings; ++ring) {
        // Dividing by rings + 1 keeps the rings off the poles: the polar angle runs from π/21 to
        // 20π/21, and no pole is doubled.
        const double polar = std::numbers::pi * ring / (rings + 1);
        for (int segment = 0; segment < segments; ++segment) {
            const double azimuth = 2.0 * std::numbers::pi * segment / segments;
            vertices.push_back({radius * std::sin(polar) * std::cos(azimuth),
                                radius * std::sin(polar) * std::sin(azimuth),
                                radius * std::cos(polar)});
        }
    }
    // Index of a ring's vertex, rings counted from 1. The remainder closes the ring: at(1, 18) is
    // at(1, 0) = 2, and the last vertex, at(20, 17), is 2 + 342 + 17 = 361.
    const auto at = [](int ring, int segment) {
        return static_cast<std::uint32_t>(2 + (ring - 1) * segments + segment % segments);
    };
    for (int segment = 0; segment < segments; ++segment) {
        indices.insert(indices.end(), {0, at(1, segment), at(1, segment + 1)});
        // The order is reversed against the fan at the top pole, so that these triangles face
        // outwards too.
        indices.insert(indices.end(), {1, at(rings, segment + 1), at(rings, segment)});
        // Each four-sided patch between two rings becomes two triangles. With the fans this makes
        // 2 × 18 + 19 × 18 × 2 = 720 triangles, a closed surface.
        for (int ring = 1; ring < rings; ++ring) {
            indices.insert(indices.end(),
                           {at(ring, segment), at(ring + 1, segment), at(ring + 1, segment + 1),
                            at(ring, segment), at(ring + 1, segment + 1), at(ring, segment + 1)});
        }
    }
    Scene scene;
    scene.ground();
    velmora::log::LogCapture log(spdlog::level::warn);
    kvo::RigidBody* ball =
        scene.body("ball", new kvoCollide::Trimesh(vertices, indices, 0), kvo::Vec3(0, 0, 0.5));
    // Two fifths of the radius squared, a solid ball's moment for a unit of mass: 0.4 × 0.2² =
    // 0.016.
    const double moment = 0.4 * radius * radius;
    ball->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
    scene.run(2.0);
    const auto lines = log.texts(spdlog::level::warn);
    // Asserted so that the search below is sure to find a line before its result is dereferenced.
    ASSERT_EQ(countContaining(lines, "'ball'"), 1u);
    const std::string& line = *std::find_if(lines.begin(), lines.end(), [](const auto& text) {
        return text.find("'ball'") != std::string::npos;
    });
    unsigned kept = 0;
    unsigned all = 0;
    // Reading starts at "reduced to", past the body's name; a result of 2 means that both counts
    // were read. Rewording the warning means changing this pattern as well.
    ASSERT_EQ(std::sscanf(line.c_str() + line.find("reduced to"), "reduced to %u of their %u",
                          &kept, &all),
              2)
        << line;
    EXPECT_EQ(all, vertices.size());
    // Four points are the fewest that can enclose a volume.
    EXPECT_GE(kept, 4u);
    EXPECT_LE(kept, 42u);
    EXPECT_NEAR(position(ball).z, radius, 0.06 * radius);
}

// A dynamic mesh whose hull keeps every vertex is warned of without a reduction; a static mesh
// without a triangle of an area the contacts take collides as nothing, and its body is named in
// a warning that says so.
TEST(SyncFaultTest, MeshWarningsSayWhatTheMeshCollidesAs)
{
    struct Case {
        const char* title;
        std::vector<kvo::Vec3> vertices;
        std::vector<std::uint32_t> indices;
        kvo::RigidBody::MotionControl control;
        // The complete list of expected warnings, in order; an empty one demands silence.
        std::vector<std::string> warnings;
    };
    const std::vector<kvo::Vec3> triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::string nothing = "Rigid body 'mesh': its triangle mesh has no triangle of an area "
                                "the contacts take, and collides as nothing";
    // The nanometre triangles have an area of 5e-19 m², not zero, so they test a threshold rather
    // than exact degeneracy. In the last row a second triangle of 0.5 m² is enough to keep the
    // mesh colliding, and no warning is due for the tiny one.
    const Case cases[]{
        {"a dynamic triangle",
         triangle,
         {0, 1, 2},
         kvo::RigidBody::DYNAMICS,
         {"Rigid body 'mesh': its triangle mesh collides as its convex hull, as the body is "
          "dynamic"}},
        {"a static triangle", triangle, {0, 1, 2}, kvo::RigidBody::STATIC, {}},
        {"static triangles of a line",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         {0, 1, 2, 0, 2, 1},
         kvo::RigidBody::STATIC,
         {nothing}},
        {"a static triangle of one point",
         {{0, 0, 0}},
         {0, 0, 0},
         kvo::RigidBody::STATIC,
         {nothing}},
        {"a static triangle of a nanometre",
         {{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}},
         {0, 1, 2},
         kvo::RigidBody::STATIC,
         {nothing}},
        {"a kinematic triangle of a nanometre",
         {{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}},
         {0, 1, 2},
         kvo::RigidBody::KINEMATICS,
         {nothing}},
        {"a static triangle of a nanometre beside one of a metre",
         {{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 2, 0, 3, 4},
         kvo::RigidBody::STATIC,
         {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        Scene scene;
        velmora::log::LogCapture log(spdlog::level::warn);
        kvo::RigidBody* body =
            scene.body("mesh", new kvoCollide::Trimesh(row.vertices, row.indices, 0), kvo::Vec3(),
                       row.control);
        body->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(0.1, 0.1, 0.1)));
        // A short run is enough, as only the log is read afterwards.
        scene.run(0.05);
        EXPECT_EQ(log.texts(spdlog::level::warn), row.warnings);
    }
}

// A mesh beyond the caps gets no collision structure: the body holds still, with its counts in
// one error line.
TEST(SyncFaultTest, AMeshBeyondTheCapsIsHeldStaticWithItsCounts)
{
    Scene scene;
    // One triangle more than the cap, every index 0. The triangles are all degenerate, so the
    // count has to be what the mesh is refused for.
    std::vector<std::uint32_t> indices(3 * (kvo::defaults::maxMeshTriangles + 1), 0);
    kvo::RigidBody* body = scene.body(
        "huge", new kvoCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::move(indices), 0),
        kvo::Vec3(0, 0, 2), kvo::RigidBody::KINEMATICS);
    // A kinematic body would follow this velocity 0.1 m along x during the run, so an unchanged
    // position shows that it is held.
    body->setVelocity(kvo::Vec3(1, 0, 0));
    velmora::log::LogCapture log(spdlog::level::err);
    scene.run(0.1);
    // The counts are spelled out, so a change of maxMeshTriangles needs this text changed too.
    EXPECT_EQ(log.texts(spdlog::level::err),
              std::vector<std::string>{"Rigid body 'huge' has a TriMesh of 10000001 triangles, "
                                       "more than the 10000000 a mesh may have: the solver holds "
                                       "it static"});
    EXPECT_EQ(position(body), kvo::Vec3(0, 0, 2));
}

TEST(SyncFaultTest, TheOverlapFilterKeepsDisabledGroupsAndSwitchedOffGeometriesApart)
{
    struct Case {
        const char* name;
        std::function<void(Scene&, kvoCollide::Geometry& ground, kvoCollide::Geometry& box)> set;
        // Whether the box must come to rest on the ground rather than fall through it.
        bool collide;
    };
    const Case cases[] = {
        {"no groups", [](Scene&, kvoCollide::Geometry&, kvoCollide::Geometry&) {}, true},
        {"ids disabled",
         [](Scene& s, kvoCollide::Geometry& ground, kvoCollide::Geometry& box) {
             ground.addGroup(1);
             box.addGroup(2);
             // The pair is given as box then ground, and must work whichever geometry comes first.
             s.simulation->getSpace()->setEnablePair(2, 1, false);
         },
         false},
        {"names disabled",
         [](Scene& s, kvoCollide::Geometry& ground, kvoCollide::Geometry& box) {
             ground.addGroup("floor");
             box.addGroup("crate");
             s.simulation->getSpace()->setEnablePair("floor", "crate", false);
         },
         false},
        {"another pair disabled",
         [](Scene& s, kvoCollide::Geometry& ground, kvoCollide::Geometry& box) {
             ground.addGroup(1);
             box.addGroup(2);
             // Shares group 1 with the ground, but the box is not in group 3: a pair is kept apart
             // only when both of its groups match.
             s.simulation->getSpace()->setEnablePair(1, 3, false);
         },
         true},
        {"collisions off",
         [](Scene&, kvoCollide::Geometry&, kvoCollide::Geometry& box) {
             // Switching off one of the two geometries is enough.
             box.setEnableCollisions(false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        kvo::RigidBody* ground = scene.ground();
        kvo::RigidBody* box =
            scene.body("box", new kvoCollide::Box(kvo::Vec3(0.25, 0.25, 0.25)), kvo::Vec3(0, 0, 1));
        // Groups and switches are set after the bodies are in the scene but before the first step.
        c.set(scene, *ground->getGeometries().front(), *box->getGeometries().front());
        scene.run(1.0);
        // A box of half height 0.25 rests at z = 0.25, having landed after about 0.4 s; one that
        // passes through is near z = -3.9 after 1 s. The bound of 0.2 parts the two clearly.
        EXPECT_EQ(position(box).z > 0.2, c.collide) << position(box).z;
    }
}

} // namespace
} // namespace kvoBullet::test
