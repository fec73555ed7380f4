/*
 * Feeds small scene texts to the mapper and checks the rigid bodies that come out: their mass
 * properties, frames, velocities, motion control and geometries. The two table tests hand their
 * rows to mapCartRows together; the body of row i is then looked up as "cart" plus i and its
 * errors stand at index i. The other tests load one text, map its root with the fixture's mapper
 * and read errors() afterwards. Expected positions and cart numbers follow from where a line or
 * row stands, so moving one changes the texts to expect.
 */
#include "MapperFixture.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// Model text for a turn of 90 degrees, z and w being sin 45° and cos 45°. It takes x to y and y to
// -x, which the expected velocities below rely on.
constexpr const char* quarterTurnAboutZ =
    "Math.Quat.from_xyzw(0, 0, 0.7071067811865476, 0.7071067811865476)";

// The tensor to expect where the mapper refused the model's tensor or never came to it, so that
// the engine's own value is still in place.
kvo::Matrix3x3 defaultTensor()
{
    return kvo::Matrix3x3::diagonal(kvo::defaults::inertiaDiagonal, kvo::defaults::inertiaDiagonal,
                                    kvo::defaults::inertiaDiagonal);
}

// Compares by component with a tolerance, because turning a vector by the rounded quaternion
// leaves tiny remainders where the exact result has a zero.
void expectNear(const kvo::Vec3& actual, const kvo::Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

class MapBodiesTest : public test::MapperFixture {};

// Mass and tensor count as given only where the model set them; the bundle's unit mass and
// identity tensor leave the engine to generate them from the geometries: for the unit cube of
// the default density, 1000 kg and m (y² + z²) / 3 on the diagonal.
TEST_F(MapBodiesTest, MassPropertiesFromWhatTheModelSets)
{
    // One cart: the member lines of its body and what must come of them. Where accepted is false
    // there is no body to read, so mask, mass and tensor of that row are not compared.
    struct Case {
        const char* title;
        std::string members;
        bool accepted;
        // A set bit leaves that property to the engine. The rows show which is which: setting the
        // tensor leaves 1 + 2, setting the centre of mass leaves 1 + 4, so 1 is the mass, 2 the
        // centre of mass and 4 the tensor.
        std::uint32_t mask;
        double mass;
        kvo::Matrix3x3 tensor;
        std::vector<std::string> errors;
    };
    const std::string box = "    hull is Physics3D.Charges.Box\n";
    // After an error in mass or tensor the mask is expected at the engine's default, even where
    // the row gave a valid mass of 3.
    const std::uint32_t untouched = kvo::defaults::autoGenerateMask;
    const double unit = kvo::defaults::mass;
    const double cube = kvo::defaults::density;
    // The half extents are 0.5, so y² + z² is 0.25 + 0.25 = 0.5. The tensors are compared exactly,
    // and another order of these operations could round differently.
    const double cubeMoment = kvo::defaults::density * (0.5 / 3.0);
    const kvo::Matrix3x3 cubeTensor = kvo::Matrix3x3::diagonal(cubeMoment, cubeMoment, cubeMoment);
    // The mass is judged before the tensor: a bad mass also drops a good diag(1, 2, 3), while a
    // bad tensor leaves the mass of 3 in place. The second minor of the row with ones is 1 * 1 - 1
    // * 1 = 0, hence not positive definite. In the upper-triangle row the 5 stands in row 1,
    // column 0, below the diagonal, and is lost. A mass of zero counts as not set, giving mask 7.
    const Case cases[]{
        {"nothing of the inertia set, a box", box, true, 7, cube, cubeTensor, {}},
        {"nothing set and no geometry",
         "",
         false,
         0,
         0,
         {},
         {"A rigid body without geometries must have explicit mass and inertia tensor"}},
        {"a mass and a zero tensor, no geometry",
         "    inertia.mass: 2\n    inertia.tensor: Math.Matrix3x3.diag(0, 0, 0)\n",
         false,
         0,
         0,
         {},
         {"A rigid body without geometries must have explicit mass and inertia tensor"}},
        {"a negative mass: nothing else is set",
         box + "    inertia.mass: -1\n    inertia.tensor: Math.Matrix3x3.diag(1, 2, 3)\n",
         true,
         untouched,
         unit,
         defaultTensor(),
         {"A rigid body's mass cannot be negative"}},
        {"a NaN mass: nothing else is set",
         box + "    inertia.mass: Math.Functions.sqrt(-1)\n"
               "    inertia.tensor: Math.Matrix3x3.diag(1, 2, 3)\n",
         true,
         untouched,
         unit,
         defaultTensor(),
         {"A rigid body's mass must be a number, not NaN"}},
        {"a tensor that is not positive definite still counts as explicit",
         "    inertia.tensor: Math.Matrix3x3.diag(1, 0, 0)\n",
         true,
         untouched,
         unit,
         defaultTensor(),
         {"A rigid body's inertia tensor must be positive definite"}},
        {"a second minor of zero; a mass given stays",
         box + "    inertia.mass: 3\n"
               "    inertia.tensor: Math.Matrix3x3.from_row_major(1, 1, 0, 1, 1, 0, 0, 0, 1)\n",
         true,
         untouched,
         3,
         defaultTensor(),
         {"A rigid body's inertia tensor must be positive definite"}},
        {"a NaN on the diagonal is explicit and not positive definite",
         "    inertia.tensor.e11: Math.Functions.sqrt(-1)\n",
         true,
         untouched,
         unit,
         defaultTensor(),
         {"A rigid body's inertia tensor must be positive definite"}},
        {"everything given",
         "    inertia.mass: 2\n    inertia.tensor: Math.Matrix3x3.diag(1, 2, 3)\n"
         "    kinematics.local_cm_transform.position.x: 0.5\n",
         true,
         0,
         2,
         kvo::Matrix3x3::diagonal(1, 2, 3),
         {}},
        {"one element of the tensor set",
         "    inertia.tensor.e00: 2\n",
         true,
         1 + 2,
         unit,
         kvo::Matrix3x3::diagonal(2, 1, 1),
         {}},
        {"the engine keeps the upper triangle",
         "    inertia.tensor: Math.Matrix3x3.from_row_major(1, 0, 0, 5, 1, 0, 0, 0, 1)\n",
         true,
         1 + 2,
         unit,
         kvo::Matrix3x3(),
         {}},
        {"a mass of zero set", box + "    inertia.mass: 0\n", true, 7, cube, cubeTensor, {}},
        {"only the centre of mass's rotation.w set",
         box + "    kinematics.local_cm_transform.rotation.w: 1\n",
         true,
         1 + 4,
         cube,
         cubeTensor,
         {}},
        {"a centre of mass made by a native",
         box + "    kinematics.local_cm_transform: Math.AffineTransform.create()\n",
         true,
         1 + 4,
         cube,
         cubeTensor,
         {}},
    };
    std::vector<std::vector<std::string>> errorsByCart;
    const auto assembly = mapCartRows(mapper, cases, errorsByCart);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& row = cases[i];
        SCOPED_TRACE(row.title);
        // Compared before the body is looked up, so that rows whose body is rejected have their
        // errors checked too.
        EXPECT_EQ(errorsByCart[i], row.errors);
        const auto* cart = assembly->getRigidBody(kvo::Name("cart" + std::to_string(i)));
        ASSERT_EQ(cart != nullptr, row.accepted);
        // Reached with a null cart just for rows that expect the rejection, since the assertion
        // above ends the test on a mismatch.
        if (cart == nullptr) {
            continue;
        }
        const kvo::MassProperties& properties = *cart->getMassProperties();
        EXPECT_EQ(properties.getAutoGenerateMask(), row.mask);
        EXPECT_EQ(properties.getMass(), row.mass);
        EXPECT_EQ(properties.getInertiaTensor().getMatrix(), row.tensor);
    }
}

// Masses, volumes and inertias the engine's steps cannot compute with - beyond 1e150
// or below 1e-150, where a product of two of them or an inverse overflows or becomes
// subnormal - are errors at what holds them; the bounds themselves are taken (densities: see
// MapMaterialsTest).
TEST_F(MapBodiesTest, MagnitudesTheEngineCannotComputeWithAreErrors)
{
    struct Case {
        const char* title;
        std::string members;
        std::vector<std::string> errors;
    };
    const std::string box = "    hull is Physics3D.Charges.Box\n";
    // The message carries the cart's number, which is the row's index in the table. A row put in
    // before others shifts the numbers that the later rows must give.
    const auto mass = [](std::size_t cart, const std::string& value) {
        return "Mass property Scene.cart" + std::to_string(cart) + ".inertia.mass = " + value +
               " must lie from 1e-150 to 1e150";
    };
    // A unit cube of mass 1e-150 has a moment of 1e-150 * 0.5 / 3, about 1.7e-151, which falls
    // below the range although the mass itself is taken; an explicit tensor avoids this. The box's
    // volume would be 1e600 and becomes inf. The sphere's volume is 4/3 π * 1e-180, about
    // 4.19e-180, and times the density of 1000 it gives a mass of 4.19e-177, so both are reported.
    const Case cases[]{
        {"a mass of 1e308", box + "    inertia.mass: 1e308\n", {mass(0, "1e+308")}},
        {"a subnormal mass", box + "    inertia.mass: 1e-320\n", {mass(1, "1e-320")}},
        {"a mass of 1e150", box + "    inertia.mass: 1e150\n", {}},
        {"a mass of 1e-150 and a tensor",
         box + "    inertia.mass: 1e-150\n    inertia.tensor: Math.Matrix3x3.diag(1, 1, 1)\n",
         {}},
        {"a mass of 1e-150 scales the tensor of its shapes below the range",
         box + "    inertia.mass: 1e-150\n",
         {"Mass Scene.cart4.inertia.mass = 1e-150 gives the body's shapes an inertia tensor "
          "whose diagonal does not lie from 1e-150 to 1e150"}},
        {"an explicit tensor of 1e300",
         "    inertia.mass: 1\n    inertia.tensor: Math.Matrix3x3.diag(1e300, 1e300, 1e300)\n",
         {"Mass property Scene.cart5.inertia.tensor.e00 = 1e+300 must lie from 1e-150 to 1e150"}},
        {"a box whose volume overflows",
         "    hull is Physics3D.Charges.Box:\n"
         "        size: Math.Vec3.from_xyz(1e200, 1e200, 1e200)\n",
         {"Shape volume Scene.cart6.hull = inf must lie from 1e-150 to 1e150 cubic metres"}},
        {"a sphere whose volume underflows",
         "    ball is Physics3D.Charges.Sphere:\n        radius: 1e-60\n",
         {"Shape volume Scene.cart7.ball = 4.188790204786391e-180 must lie from 1e-150 to 1e150 "
          "cubic metres",
          "Mass property Scene.cart7.inertia.mass = 4.18879020478639e-177 must lie from 1e-150 to "
          "1e150"}},
    };
    std::vector<std::vector<std::string>> errorsByCart;
    mapCartRows(mapper, cases, errorsByCart);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        EXPECT_EQ(errorsByCart[i], cases[i].errors);
    }
}

// The errors about a body stand at the member of the scene that made it.
TEST_F(MapBodiesTest, ARejectedBodyIsNotRecorded)
{
    const auto root = scenes.load("Scene is Physics3D.System:\n"
                                  "    cart is Physics3D.Bodies.RigidBody:\n"
                                  "        inertia.mass: 2\n");
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{"<no file>:2:5 A rigid body without geometries "
                                                 "must have explicit mass and inertia tensor"});
    EXPECT_TRUE(assembly->getRigidBodies().empty());
    // The mapper's lookup from model to engine body must not know the body either, so that it
    // agrees with the empty assembly.
    EXPECT_FALSE(
        mapper.lookupKvoRigidBody(std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(
            root->resolveObjectPath("cart"))));
}

TEST_F(MapBodiesTest, FramesVelocitiesAndMotionControl)
{
    // Both carts share one definition with a turned frame and velocities in local terms. The
    // second also sits in a turned system and is made non-dynamic, which must come out as
    // KINEMATICS.
    const auto root = scenes.load(std::string(R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    kinematics.local_transform.position: Math.Vec3.from_xyz(1, 2, 3)
    kinematics.local_transform.rotation: )") +
                                  quarterTurnAboutZ + R"(
    kinematics.local_cm_transform.position: Math.Vec3.from_xyz(0, 0, 0.5)
    kinematics.initial_local_linear_velocity: Math.Vec3.from_xyz(1, 0, 0)
    kinematics.initial_local_angular_velocity: Math.Vec3.from_xyz(0, 1, 0)

Turned is Physics3D.System:
    local_transform.rotation: )" + quarterTurnAboutZ +
                                  R"(
    inner is Cart:
        is_dynamic: false

Scene is Physics3D.System:
    cart is Cart
    turned is Turned
)");
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto* cart = assembly->getRigidBody(kvo::Name("cart"));
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->getName().str(), "cart");
    EXPECT_EQ(cart->getMotionControl(), kvo::RigidBody::DYNAMICS);
    EXPECT_EQ(cart->getFrame()->getLocalTranslate(), kvo::Vec3(1, 2, 3));
    EXPECT_NEAR(cart->getFrame()->getLocalRotate().z, std::sqrt(0.5), 1e-15);
    EXPECT_EQ(cart->getCmFrame()->getLocalTranslate(), kvo::Vec3(0, 0, 0.5));
    // One quarter turn takes the local (1, 0, 0) to (0, 1, 0), and the local (0, 1, 0) of the
    // angular velocity to (-1, 0, 0).
    expectNear(cart->getVelocity(), kvo::Vec3(0, 1, 0));
    expectNear(cart->getAngularVelocity(), kvo::Vec3(-1, 0, 0));

    // Turned twice: by its own frame and by its system's.
    const auto* inner = assembly->getRigidBody(kvo::Name("inner"), true);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getMotionControl(), kvo::RigidBody::KINEMATICS);
    // Two quarter turns make 180 degrees about z, which flips the sign of x and y.
    expectNear(inner->getVelocity(), kvo::Vec3(-1, 0, 0));
    expectNear(inner->getAngularVelocity(), kvo::Vec3(0, -1, 0));
    EXPECT_EQ(
        mapper.lookupKvoRigidBody(std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(
            root->resolveObjectPath("turned.inner"))),
        inner);
}

// A lone body has no system to turn its velocities into world terms.
TEST_F(MapBodiesTest, ALoneBodyKeepsItsLocalVelocities)
{
    // The root is the body itself, and the mapper still returns an assembly, holding just this
    // body.
    const auto assembly =
        mapper.mapObject(scenes.load(std::string(R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    kinematics.local_transform.rotation: )") +
                                     quarterTurnAboutZ + R"(
    kinematics.initial_local_linear_velocity: Math.Vec3.from_xyz(1, 0, 0)
)"));
    ASSERT_EQ(assembly->getRigidBodies().size(), 1u);
    // Stays at the local value although the frame is turned by 90 degrees; within a system it
    // would be (0, 1, 0).
    EXPECT_EQ(assembly->getRigidBodies().front()->getVelocity(), kvo::Vec3(1, 0, 0));
}

// A geometry without a shape is still a geometry of its body: a body whose only geometry is one
// is accepted.
TEST_F(MapBodiesTest, AShapelessGeometryIsAGeometryOfItsBody)
{
    // The cart sets neither mass nor tensor, so it would be rejected if the part did not count as
    // a geometry. The relative path is what keeps the shape from being made.
    const auto assembly = mapper.mapObject(scenes.load(R"(Cart is Physics3D.Bodies.RigidBody:
    part is Physics3D.Charges.ExternalTriMeshGeometry:
        path: "meshes/part.obj"

Scene is Physics3D.System:
    cart is Cart
)"));
    EXPECT_EQ(errors(),
              std::vector<std::string>{"<no file>:2:5 Path meshes/part.obj is not absolute"});
    const auto* cart = assembly->getRigidBody(kvo::Name("cart"));
    ASSERT_NE(cart, nullptr);
    ASSERT_EQ(cart->getGeometries().size(), 1u);
    EXPECT_EQ(cart->getGeometries()[0]->getName().str(), "part");
    EXPECT_EQ(cart->getGeometries()[0]->getShape(), nullptr);
}

} // namespace
} // namespace kvovelmora
