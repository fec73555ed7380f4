// Mass properties generated from a body's geometries: each primitive against its closed form, meshes by their surfaces (a cube and an icosahedron against their
// formulas), open and inside-out meshes as their hulls, the parallel-axis rule, and what the
// mask leaves as set.

#include "kvo/RigidBody.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "velmora/LogCapture.h"

#include "SolidMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kvo {
namespace {

using kvoCollide::ShapeRef;
using test::cubeMesh;
using test::icosphere;
// Compares the mass, centre of mass and inertia tensor a body generates from its geometries with
// values worked out by formula. A test sets the mask of what to generate, then adds geometries;
// add() generates at once, unless its second argument is false, in which case
// updateMassProperties() has to follow. propertiesOf() reads the result into a Generated and
// expectGenerated() compares it within a tolerance. Some tests also check the generated mask,
// which tells what was really generated, or the warnings captured while adding.
constexpr double pi = std::numbers::pi;
constexpr double phi = std::numbers::phi;
constexpr std::uint32_t generateAll =
    MassProperties::MASS | MassProperties::CM_OFFSET | MassProperties::INERTIA;

// The centre is the origin of the centre-of-mass frame as placed in the body. The tensor is taken
// about that centre and along that frame's axes, so turning the frame changes the numbers expected
// here.
struct Generated {
    double mass;
    Vec3 centre;
    Matrix3x3 tensor;
};

// Returns copies, so the result stays valid when the body was a temporary, as in
// `propertiesOf(*bodyWith({c.shape}))`.
Generated propertiesOf(const RigidBody& body)
{
    const auto& properties = *body.getMassProperties();
    return {properties.getMass(), body.getCmFrame()->getLocalTranslate(),
            properties.getInertiaTensor().getMatrix()};
}

// The tolerance is relative for expected values above 1 and absolute below: at 1e-12, an expected
// 1000 may be off by 1e-9, an expected 0.01 by 1e-12.
void expectRelative(double actual, double expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::abs(expected))) << what;
}

void expectGenerated(const Generated& actual, const Generated& expected, double tolerance,
                     const std::string& what)
{
    expectRelative(actual.mass, expected.mass, tolerance, what + ": mass");
    // Tensor entries share one scale, the largest on the expected diagonal, because a relative
    // tolerance would demand exact zeros off it. For a cube with moments of 166.7 and a tolerance
    // of 1e-9, an entry expected to be zero may reach 1.7e-7. The 1e-300 keeps the scale above
    // zero for an all-zero diagonal.
    const double scale = std::max({std::abs(expected.tensor(0, 0)), std::abs(expected.tensor(1, 1)),
                                   std::abs(expected.tensor(2, 2)), 1e-300});
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(actual.tensor(row, column), expected.tensor(row, column), tolerance * scale)
                << what << ": tensor (" << row << ", " << column << ")";
        }
    }
    const double size = std::max(1.0, expected.centre.length());
    EXPECT_NEAR(actual.centre.x, expected.centre.x, tolerance * size) << what << ": centre x";
    EXPECT_NEAR(actual.centre.y, expected.centre.y, tolerance * size) << what << ": centre y";
    EXPECT_NEAR(actual.centre.z, expected.centre.z, tolerance * size) << what << ": centre z";
}

// A dynamic body asking for everything to be generated, with one geometry per shape given.
RigidBodyRef bodyWith(const std::vector<ShapeRef>& shapes, double density = 1000.0,
                      const AffineMatrix4x4& placement = AffineMatrix4x4())
{
    RigidBodyRef body = new RigidBody(Name("body"));
    body->getMassProperties()->setAutoGenerateMask(generateAll);
    MaterialRef material = new Material(Name("material"));
    // Density reaches the mass through the geometry's material. Tests that give a geometry no
    // material expect 1000 as well, the default argument here.
    material->getBulkMaterial()->setDensity(density);
    for (const auto& shape : shapes) {
        kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(shape.get());
        geometry->setName(Name("geometry"));
        geometry->setLocalTransform(placement);
        geometry->setMaterial(material.get());
        // Passing false puts off the generation, so that several shapes are weighed once, by the
        // call after the loop. Without that call the body would keep the values it was built with.
        body->add(geometry.get(), false);
    }
    body->updateMassProperties();
    return body;
}

TEST(MassGenerationTest, PrimitivesAgainstTheirClosedForms)
{
    // Cylinders and capsules lie along y; a capsule's height is its tube's.
    const double r = 0.3;
    const double h = 1.2;
    const double density = 2700.0;
    const double tube = density * pi * r * r * h;
    const double caps = density * 4.0 / 3.0 * pi * r * r * r;
    // The two caps together weigh as one sphere, but each half sits at an end of the tube. A half
    // ball's centre of mass lies 3r/8 above its flat face, so moving it out adds (h/2 + 3r/8)² -
    // (3r/8)² = h²/4 + 3hr/8 to its 0.4r². With r = 0.3 and h = 1.2 the bracket is 0.036 + 0.36 +
    // 0.135 = 0.531.
    const double capsuleAcross =
        tube * (3 * r * r + h * h) / 12 + caps * (0.4 * r * r + h * h / 4 + 3 * h * r / 8);
    // About the long axis the caps need no shift, since their centres lie on it: they count as a
    // whole sphere.
    const double capsuleAxial = tube * r * r / 2 + caps * 0.4 * r * r;
    // Box takes half extents, hence the factor 8: 2700 * 8 * 0.006 = 129.6 kg. For the same reason
    // the moments in the table divide by 3 where full edges would need 12.
    const double boxMass = density * 8 * 0.1 * 0.2 * 0.3;
    const double sphereMass = density * 4.0 / 3.0 * pi * 0.25 * 0.25 * 0.25;
    const struct {
        const char* name;
        ShapeRef shape;
        Generated expected;
    } cases[] = {
        {"box",
         new kvoCollide::Box({0.1, 0.2, 0.3}),
         {boxMass,
          {},
          Matrix3x3::diagonal(boxMass * (0.04 + 0.09) / 3, boxMass * (0.01 + 0.09) / 3,
                              boxMass * (0.01 + 0.04) / 3)}},
        {"sphere",
         new kvoCollide::Sphere(0.25),
         {sphereMass,
          {},
          Matrix3x3::diagonal(0.4 * sphereMass * 0.0625, 0.4 * sphereMass * 0.0625,
                              0.4 * sphereMass * 0.0625)}},
        {"cylinder",
         new kvoCollide::Cylinder(r, h),
         {tube,
          {},
          Matrix3x3::diagonal(tube * (3 * r * r + h * h) / 12, tube * r * r / 2,
                              tube * (3 * r * r + h * h) / 12)}},
        {"capsule",
         new kvoCollide::Capsule(r, h),
         {tube + caps, {}, Matrix3x3::diagonal(capsuleAcross, capsuleAxial, capsuleAcross)}},
    };
    for (const auto& c : cases) {
        const auto body = bodyWith({c.shape}, density);
        expectGenerated(propertiesOf(*body), c.expected, 1e-12, c.name);
        EXPECT_EQ(body->getMassProperties()->getGeneratedMask(), generateAll) << c.name;
    }
}

TEST(MassGenerationTest, MeshesAgainstTheBoxAndIcosahedronFormulas)
{
    const double cubeMass = 1000.0;
    // The corners lie at ±0.5, so the edge is 1 and each moment is m/6, about 166.7.
    const Matrix3x3 cubeTensor =
        Matrix3x3::diagonal(cubeMass / 6.0, cubeMass / 6.0, cubeMass / 6.0);
    // The regular icosahedron of edge a: V = 5 (3 + √5) a³ / 12, I = φ² m a² / 10 about any
    // axis through its centre.
    const double icosahedronMass = 1000.0 * 5.0 * (3.0 + std::sqrt(5.0)) * 8.0 / 12.0;
    // The edge is 2, which gives the 8 for a³ above and the 4 for a² here: a mass of about 17,454
    // and a moment of about 18,278.
    const double icosahedronMoment = phi * phi * icosahedronMass * 4.0 / 10.0;
    const Matrix3x3 icosahedronTensor =
        Matrix3x3::diagonal(icosahedronMoment, icosahedronMoment, icosahedronMoment);
    // These solids are convex, so a mesh weighed as its hull would give the same numbers; whether
    // that happened shows in the warnings checked by the open and inside-out test. In the convex
    // cube, (0.1, 0.2, 0.3) lies inside and (0.5, 0, 0) on a face, and neither may change the
    // result.
    const struct {
        const char* name;
        ShapeRef shape;
        Generated expected;
    } cases[] = {
        {"unit cube sharing corners", cubeMesh(0.5), {cubeMass, {}, cubeTensor}},
        {"unit cube with corners of each face's own",
         cubeMesh(0.5, true),
         {cubeMass, {}, cubeTensor}},
        {"unit cube as the convex hull of its corners and inner points",
         new kvoCollide::Convex({{-0.5, -0.5, -0.5},
                                 {0.5, -0.5, -0.5},
                                 {-0.5, 0.5, -0.5},
                                 {0.5, 0.5, -0.5},
                                 {0.1, 0.2, 0.3},
                                 {-0.5, -0.5, 0.5},
                                 {0.5, -0.5, 0.5},
                                 {-0.5, 0.5, 0.5},
                                 {0.5, 0.5, 0.5},
                                 {0.5, 0, 0}}),
         {cubeMass, {}, cubeTensor}},
        {"icosahedron", icosphere(0), {icosahedronMass, {}, icosahedronTensor}},
        {"icosahedron's corners as a convex shape",
         new kvoCollide::Convex(icosphere(0)->getVertices()),
         {icosahedronMass, {}, icosahedronTensor}},
    };
    for (const auto& c : cases) {
        expectGenerated(propertiesOf(*bodyWith({c.shape})), c.expected, 1e-9, c.name);
    }
}

// An icosphere keeps the icosahedron's symmetry: its tensor is a sphere's, m r_eff² · 2/5 on
// the diagonal with nothing off it, and it fills a little less than the sphere through its corners.
TEST(MassGenerationTest, AnIcosphereWeighsAsASphereOfItsSymmetry)
{
    const auto mesh = icosphere(3);
    const double radius = mesh->getVertices()[0].length();
    // Density 1 makes the mass equal to the volume, so it can be held against the sphere's volume
    // directly.
    const Generated generated = propertiesOf(*bodyWith({mesh}, 1.0));
    const double sphere = 4.0 / 3.0 * pi * radius * radius * radius;
    EXPECT_LT(generated.mass, sphere);
    EXPECT_GT(generated.mass, 0.99 * sphere);
    const double moment = generated.tensor(0, 0);
    // The radius is that of the corners, a little more than the faces reach on average, so the
    // sphere formula comes out slightly high. That is a difference of shape, not rounding, and
    // needs the 2 percent.
    EXPECT_NEAR(moment, 0.4 * generated.mass * radius * radius, 0.02 * moment);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Equal moments and empty off-diagonals follow from the symmetry at whatever fineness,
            // so here the tolerance covers rounding alone.
            EXPECT_NEAR(generated.tensor(row, column), row == column ? moment : 0.0, 1e-9 * moment);
        }
    }
    EXPECT_NEAR(generated.centre.length(), 0.0, 1e-12);
}

TEST(MassGenerationTest, OpenAndInsideOutMeshesWeighAsTheirHullsWithOneWarning)
{
    // One result serves all the cases: leaving out part of the surface or turning it inside out
    // moves no corner, so the hull is still the full unit cube. What differs between the cases is
    // the warning.
    const Generated cube{1000.0, {}, Matrix3x3::diagonal(1000.0 / 6, 1000.0 / 6, 1000.0 / 6)};
    const struct {
        const char* name;
        ShapeRef shape;
        int motion;
        bool warned;
    } cases[] = {
        {"closed", cubeMesh(0.5), RigidBody::DYNAMICS, false},
        {"open", cubeMesh(0.5, false, false, 5), RigidBody::DYNAMICS, true},
        {"inside out", cubeMesh(0.5, false, true), RigidBody::DYNAMICS, true},
        {"open on a static body", cubeMesh(0.5, false, false, 5), RigidBody::STATIC, false},
    };
    for (const auto& c : cases) {
        RigidBodyRef body = new RigidBody(Name("link3"));
        // Set before the geometry is added, because add() generates at once and the motion control
        // decides whether an open mesh is warned of: the static body gets the same mass in
        // silence.
        body->setMotionControl(c.motion);
        body->getMassProperties()->setAutoGenerateMask(generateAll);
        kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(c.shape.get());
        geometry->setName(Name("skin"));
        // Has to exist before add(), which is where the warning is logged.
        const velmora::log::LogCapture capture(spdlog::level::warn);
        body->add(geometry.get());
        expectGenerated(propertiesOf(*body), cube, 1e-9, c.name);
        const std::vector<std::string> expected =
            c.warned ? std::vector<std::string>{"Rigid body 'link3': the triangle mesh of geometry "
                                                "'skin' is open or inside out, so it weighs as its "
                                                "convex hull"}
                     : std::vector<std::string>{};
        // Comparing the whole list also fails on a second warning from the same generation, not
        // just on a missing one.
        EXPECT_EQ(capture.texts(), expected) << c.name;
    }
}

// Two spheres apart, off the body's origin, one of them turned: the centre of mass between them,
// and each sphere's tensor moved there by the parallel-axis rule.
TEST(MassGenerationTest, PartsAreJoinedByTheParallelAxisRule)
{
    RigidBodyRef body = new RigidBody(Name("dumbbell"));
    body->getMassProperties()->setAutoGenerateMask(generateAll);
    // Each x is used twice, as an angle in radians and as the place along x. A sphere's tensor is
    // the same in all directions, so the angle must leave no trace in the result.
    for (const double x : {0.0, 2.0}) {
        kvoCollide::GeometryRef geometry =
            new kvoCollide::Geometry(new kvoCollide::Sphere(0.5),
                                     AffineMatrix4x4(Quat::fromAxisAngle({0, 0, 1}, x), {0, 0, 0}));
        geometry->setLocalTransform(AffineMatrix4x4(Quat(), {x, 1, 0}));
        body->add(geometry.get(), false);
    }
    // A cylinder along y turned onto x about z, of no mass.
    kvoCollide::GeometryRef massless = new kvoCollide::Geometry(new kvoCollide::Cylinder(5, 5));
    // Counted by mistake, this cylinder would add 1000 * π * 25 * 5, about 392,700 kg, to a
    // dumbbell of about 1047 kg, so the error could not hide in the tolerance.
    massless->setEnableMassProperties(false);
    body->add(massless.get(), false);
    body->updateMassProperties();

    const double m = 1000.0 * 4.0 / 3.0 * pi * 0.125;
    const double own = 0.4 * m * 0.25;
    // The spheres sit at (0, 1, 0) and (2, 1, 0), so each is 1 away from the joint centre (1, 1,
    // 0) along x. The shift adds m * 1² per sphere to the y and z moments and nothing to x, as
    // distance along an axis does not count for it. The body's origin plays no part, although both
    // spheres are 1 off it in y.
    const Generated expected{
        2 * m, {1, 1, 0}, Matrix3x3::diagonal(2 * own, 2 * own + 2 * m, 2 * own + 2 * m)};
    expectGenerated(propertiesOf(*body), expected, 1e-12, "dumbbell");
}

TEST(MassGenerationTest, TurnedShapesAndGroupsTurnTheirTensors)
{
    // A cylinder along y, turned a quarter about z, lies along x.
    const double r = 0.2;
    const double h = 2.0;
    const double m = 1000.0 * pi * r * r * h;
    const double across = m * (3 * r * r + h * h) / 12;
    // The small moment m r²/2 belongs to the cylinder's own axis and moves from y to x with the
    // turn. With m about 251.3 it is 5.03 against 86.3 across, so a tensor left unturned would
    // fail clearly.
    const Matrix3x3 alongX = Matrix3x3::diagonal(m * r * r / 2, across, across);
    const AffineMatrix4x4 quarter(Quat::fromAxisAngle({0, 0, 1}, pi / 2), {0, 0, 0});
    kvoCollide::ShapeGroupRef group = new kvoCollide::ShapeGroup();
    ShapeRef inGroup = new kvoCollide::Cylinder(r, h);
    // The same turn as `quarter`, but set on a shape inside the group instead of on the geometry,
    // and with a move of 3 along y. The move has to show up in the centre and not in the tensor,
    // which is taken about that centre.
    inGroup->setLocalTransform(AffineMatrix4x4(Quat::fromAxisAngle({0, 0, 1}, pi / 2), {0, 3, 0}));
    group->add(inGroup.get());
    const struct {
        const char* name;
        RigidBodyRef body;
        Generated expected;
    } cases[] = {
        {"geometry turned",
         bodyWith({new kvoCollide::Cylinder(r, h)}, 1000.0, quarter),
         {m, {}, alongX}},
        {"shape turned in a group", bodyWith({group}), {m, {0, 3, 0}, alongX}},
    };
    for (const auto& c : cases) {
        expectGenerated(propertiesOf(*c.body), c.expected, 1e-12, c.name);
    }
}

TEST(MassGenerationTest, WhatTheMaskDoesNotAskForStaysAsSet)
{
    const double r = 0.5;
    const double m = 1000.0 * 4.0 / 3.0 * pi * r * r * r;
    // With r = 0.5, m is about 523.6 and the sphere's own moment about 52.36; the expected values
    // below are built from these two.
    const double own = 0.4 * m * r * r;
    // A quarter turn about z lays the frame's x axis along the body's y. With the centre set 1
    // away from the sphere along x, the moments in body axes are (own, own + m, own + m); in the
    // turned frame the first two trade places, giving about (576, 52.4, 576).
    const Quat turned = Quat::fromAxisAngle({0, 0, 1}, pi / 2);
    // `mass`, `tensor` and `cm` are set on the body first, and `expected` shows which survive. A
    // 5.0 given for a mass that is generated must be overwritten. A mass that is kept scales the
    // generated tensor: 2m doubles the moments. A tensor that is kept is not scaled to the
    // generated mass.
    const struct {
        const char* name;
        std::uint32_t mask;
        double mass;
        Matrix3x3 tensor;
        AffineMatrix4x4 cm;
        Generated expected;
    } cases[] = {
        {"mass set: the tensor scaled to it",
         generateAll & ~MassProperties::MASS,
         2 * m,
         Matrix3x3(),
         AffineMatrix4x4(),
         {2 * m, {0, 0, 1}, Matrix3x3::diagonal(2 * own, 2 * own, 2 * own)}},
        {"tensor set: the mass from the shapes",
         generateAll & ~MassProperties::INERTIA,
         5.0,
         Matrix3x3::diagonal(1, 2, 3),
         AffineMatrix4x4(),
         {m, {0, 0, 1}, Matrix3x3::diagonal(1, 2, 3)}},
        {"centre of mass set: the tensor about it",
         generateAll & ~MassProperties::CM_OFFSET,
         5.0,
         Matrix3x3(),
         AffineMatrix4x4(Quat(), {1, 0, 1}),
         {m, {1, 0, 1}, Matrix3x3::diagonal(own, own + m, own + m)}},
        {"centre-of-mass frame turned: the tensor in its axes",
         generateAll & ~MassProperties::CM_OFFSET,
         5.0,
         Matrix3x3(),
         AffineMatrix4x4(turned, {1, 0, 1}),
         {m, {1, 0, 1}, Matrix3x3::diagonal(own + m, own, own + m)}},
        {"nothing asked",
         0,
         5.0,
         Matrix3x3::diagonal(1, 2, 3),
         AffineMatrix4x4(),
         {5.0, {}, Matrix3x3::diagonal(1, 2, 3)}},
    };
    for (const auto& c : cases) {
        RigidBodyRef body = new RigidBody(Name("ball"));
        body->getMassProperties()->setMass(c.mass);
        body->getMassProperties()->setInertiaTensor(SPDMatrix3x3(c.tensor));
        body->getCmFrame()->setLocalMatrix(c.cm);
        body->getMassProperties()->setAutoGenerateMask(c.mask);
        kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(new kvoCollide::Sphere(r));
        geometry->setLocalTransform(AffineMatrix4x4(Quat(), {0, 0, 1}));
        // Generates at once, so the set values and the mask have to be in place by now.
        body->add(geometry.get());
        expectGenerated(propertiesOf(*body), c.expected, 1e-12, c.name);
        // The generated mask reports just the parts asked for, 0 in the last case, and generating
        // must not change the request itself, which the next check covers.
        EXPECT_EQ(body->getMassProperties()->getGeneratedMask(), c.mask) << c.name;
        EXPECT_EQ(body->getMassProperties()->getAutoGenerateMask(), c.mask) << c.name;
    }
}

// Shapes switched out of the mass, shapes of sizes that are not positive and finite and points
// that enclose nothing weigh nothing: a dynamic body left to weigh by them is warned of.
TEST(MassGenerationTest, WithoutAGeometryThatWeighsNothingChanges)
{
    const std::vector<std::string> warned{"Rigid body 'empty' has no geometry that weighs "
                                          "anything: its mass properties stay as they were (mass "
                                          "1 kg)"};
    // The box of size (-1, -1, 1) has a positive product of sizes, so a check on the volume alone
    // would let it through; the sizes have to be looked at one by one.
    const struct {
        const char* name;
        int motion;
        ShapeRef shape;
        bool massSwitch;
        std::vector<std::string> warnings;
        // Cases that name no mask ask for everything.
        std::uint32_t mask = generateAll;
    } cases[] = {
        {"dynamic, mass switched off", RigidBody::DYNAMICS, new kvoCollide::Box({1, 1, 1}), false,
         warned},
        {"kinematic, mass switched off",
         RigidBody::KINEMATICS,
         new kvoCollide::Box({1, 1, 1}),
         false,
         {}},
        {"a box of a negative size", RigidBody::DYNAMICS, new kvoCollide::Box({-1, -1, 1}), true,
         warned},
        {"a sphere of a NaN radius", RigidBody::DYNAMICS, new kvoCollide::Sphere(std::nan("")),
         true, warned},
        {"a cylinder without height", RigidBody::DYNAMICS, new kvoCollide::Cylinder(1, 0), true,
         warned},
        {"a capsule of a negative height", RigidBody::DYNAMICS, new kvoCollide::Capsule(1, -3),
         true, warned},
        {"flat convex points", RigidBody::DYNAMICS,
         new kvoCollide::Convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), true, warned},
        {"a height field", RigidBody::DYNAMICS, new kvoCollide::HeightField(2, 2, 1, 1), true,
         warned},
        // A body whose mass and tensor are set needs nothing to weigh: no warning.
        {"dynamic, only the centre of mass left to generate",
         RigidBody::DYNAMICS,
         new kvoCollide::Box({1, 1, 1}),
         false,
         {},
         MassProperties::CM_OFFSET},
    };
    for (const auto& c : cases) {
        RigidBodyRef body = new RigidBody(Name("empty"));
        body->setMotionControl(c.motion);
        body->getMassProperties()->setAutoGenerateMask(c.mask);
        kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(c.shape.get());
        geometry->setEnableMassProperties(c.massSwitch);
        const velmora::log::LogCapture capture(spdlog::level::warn);
        body->add(geometry.get());
        // Tolerance 0 accepts exact equality only: the values must be left alone, not computed
        // again to something close. They are those of a new body, since nothing was set on this
        // one.
        expectGenerated(propertiesOf(*body), {1.0, {}, Matrix3x3()}, 0.0, c.name);
        EXPECT_EQ(body->getMassProperties()->getGeneratedMask(), 0u) << c.name;
        EXPECT_EQ(capture.texts(), c.warnings) << c.name;
    }
}

TEST(MassGenerationTest, AddingAndRemovingGeometriesGeneratesAnew)
{
    RigidBodyRef body = new RigidBody(Name("body"));
    body->getMassProperties()->setAutoGenerateMask(generateAll);
    // Half extents again: this box has edge 1 and weighs 1000, the next has edge 2 and weighs
    // 8000.
    kvoCollide::GeometryRef small = new kvoCollide::Geometry(new kvoCollide::Box({0.5, 0.5, 0.5}));
    kvoCollide::GeometryRef large = new kvoCollide::Geometry(new kvoCollide::Box({1, 1, 1}));
    body->add(small.get());
    EXPECT_DOUBLE_EQ(body->getMassProperties()->getMass(), 1000.0);
    body->add(large.get(), false);
    // Still the small box alone, because false put off the generation.
    EXPECT_DOUBLE_EQ(body->getMassProperties()->getMass(), 1000.0);
    body->updateMassProperties();
    // Both boxes are centred on the origin, the small one inside the large, and both count in
    // full: 1000 + 8000. Overlap is not taken off.
    EXPECT_DOUBLE_EQ(body->getMassProperties()->getMass(), 9000.0);
    // Unlike the add() above, this call generates at once, so no update is needed before the mass
    // is read.
    body->remove(small.get());
    EXPECT_DOUBLE_EQ(body->getMassProperties()->getMass(), 8000.0);
    // A value set afterwards is no longer the generated one.
    body->getMassProperties()->setMass(3.0);
    // setMass() cleared the MASS bit alone; the centre and the tensor still count as generated.
    EXPECT_EQ(body->getMassProperties()->getGeneratedMask(),
              MassProperties::CM_OFFSET | MassProperties::INERTIA);
}

} // namespace
} // namespace kvo
