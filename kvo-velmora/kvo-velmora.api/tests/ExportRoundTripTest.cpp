// Bodies and geometries mapped from a model, exported and loaded and mapped again come back the
// same: names, frames, motion control, mass, tensor, velocities and each body's shapes in order.

#include "ExportSupport.h"
#include "MapperFixture.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/Hinge.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// A flat system of `count` bodies with boxes, spheres, cylinders and triangle meshes, turned,
// moved, some not dynamic, with velocities and full tensors.
std::string generatedSystem(int count)
{
    // Body models and the scene's member lines are collected side by side, since the system that
    // lists the members is written after all the models.
    std::string bodies;
    std::string members;
    for (int k = 0; k < count; ++k) {
        const auto n = std::to_string(k);
        bodies += "Body" + n + " is Physics3D.Bodies.RigidBody:\n";
        // With five bodies, numbers 1 and 4 are not dynamic.
        if (k % 3 == 1) {
            bodies += "    is_dynamic: false\n";
        }
        // The number is pasted into expressions that the loader evaluates: body 2 sits at (2 *
        // 0.5, -0.25, 1 / 3) = (1, -0.25, 1 / 3) with mass 3.5. Thirds and sevenths have no finite
        // decimal form, so they test the precision of the export. Off-diagonal tensor elements are
        // given in equal pairs to keep the tensor symmetric. The box has a placement of its own,
        // and the cylinder alone has collisions switched off.
        bodies += "    kinematics.local_transform.position: Math.Vec3.from_xyz(" + n +
                  " * 0.5, -0.25, 1 / 3)\n"
                  "    kinematics.local_transform.rotation: Math.Quat.angle_axis(0.3 + " +
                  n +
                  ", Math.Vec3.from_xyz(1, 2, 3).normal())\n"
                  "    kinematics.local_cm_transform.position: Math.Vec3.from_xyz(0, 0.1, " +
                  n +
                  " / 7)\n"
                  "    kinematics.initial_local_linear_velocity: Math.Vec3.from_xyz(1, " +
                  n +
                  ", 0.5)\n"
                  "    kinematics.initial_local_angular_velocity: Math.Vec3.from_xyz(-0.25, 2, " +
                  n +
                  ")\n"
                  "    inertia.mass: 1.5 + " +
                  n +
                  "\n"
                  "    inertia.tensor.e00: 2\n    inertia.tensor.e11: 3\n"
                  "    inertia.tensor.e22: 4\n    inertia.tensor.e01: 0.1\n"
                  "    inertia.tensor.e10: 0.1\n    inertia.tensor.e12: -0.2\n"
                  "    inertia.tensor.e21: -0.2\n"
                  "    a is Physics3D.Charges.Box:\n"
                  "        size: Math.Vec3.from_xyz(1, 2, 3)\n"
                  "        local_transform.position: Math.Vec3.from_xyz(0.5, 0, 0)\n"
                  "        local_transform.rotation: Math.Quat.angle_axis(1, Math.Vec3.Z_AXIS())\n"
                  "    b is Physics3D.Charges.Sphere:\n"
                  "        radius: 0.75\n"
                  "    c is Physics3D.Charges.Cylinder:\n"
                  "        radius: 0.2\n        height: 1.5\n"
                  "        enable_collisions: false\n"
                  "    d is Physics3D.Charges.TriMesh:\n"
                  "        vertices: [Math.Vec3.from_xyz(0, 0, 0), Math.Vec3.from_xyz(1, 0, 0), "
                  "Math.Vec3.from_xyz(0, 1, 0.5)]\n"
                  "        indices: [0, 1, 2]\n\n";
        // The member body2 is an instance of the model Body2; the two names differ only in case.
        members += "    body" + n + " is Body" + n + "\n";
    }
    return bodies + "Scene is Physics3D.System:\n" + members;
}

// The tolerance is absolute, which suits values of a few units; it allows for rounding when
// rotations and products are computed again.
void expectClose(const kvo::Vec3& a, const kvo::Vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

void expectClose(const kvo::AffineMatrix4x4& a, const kvo::AffineMatrix4x4& b)
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_NEAR(a(row, column), b(row, column), 1e-12) << row << ", " << column;
        }
    }
}

// The types must match before anything else, because the casts below are unchecked. A failed
// ASSERT leaves only this function, so the caller goes on with the next shape.
void expectSameShape(const kvoCollide::Shape& a, const kvoCollide::Shape& b)
{
    ASSERT_EQ(a.getType(), b.getType());
    switch (a.getType()) {
    case kvoCollide::Shape::BOX:
        expectClose(static_cast<const kvoCollide::Box&>(a).getHalfExtents(),
                    static_cast<const kvoCollide::Box&>(b).getHalfExtents());
        break;
    case kvoCollide::Shape::SPHERE:
        EXPECT_EQ(static_cast<const kvoCollide::Sphere&>(a).getRadius(),
                  static_cast<const kvoCollide::Sphere&>(b).getRadius());
        break;
    case kvoCollide::Shape::CYLINDER:
        EXPECT_EQ(static_cast<const kvoCollide::Cylinder&>(a).getRadius(),
                  static_cast<const kvoCollide::Cylinder&>(b).getRadius());
        EXPECT_EQ(static_cast<const kvoCollide::Cylinder&>(a).getHeight(),
                  static_cast<const kvoCollide::Cylinder&>(b).getHeight());
        break;
    case kvoCollide::Shape::TRIMESH:
        // Vertices and indices are compared exactly and in order, so a mesh with the same
        // triangles but renumbered vertices would fail.
        EXPECT_EQ(static_cast<const kvoCollide::Trimesh&>(a).getVertices(),
                  static_cast<const kvoCollide::Trimesh&>(b).getVertices());
        EXPECT_EQ(static_cast<const kvoCollide::Trimesh&>(a).getIndices(),
                  static_cast<const kvoCollide::Trimesh&>(b).getIndices());
        break;
    default:
        // A shape type added to the generated system fails here until it gets a comparison of its
        // own, instead of passing unchecked.
        ADD_FAILURE() << "a shape this test does not make";
    }
}

// Each shape with its placement in the body and the collision switch of its geometry.
struct PlacedShape {
    kvoCollide::ShapeRef shape;
    kvo::AffineMatrix4x4 inBody;
    bool collides;
};

// Flattens the geometries of a body into one list of shapes in order. How shapes are grouped into
// geometries is not kept, so it is not compared.
std::vector<PlacedShape> shapesOf(const kvo::RigidBody& body)
{
    std::vector<PlacedShape> shapes;
    for (const auto& geometry : body.getGeometries()) {
        for (const auto& shape : geometry->getShapes()) {
            // Matrices act on row vectors, so the left factor applies first: from shape to
            // geometry, then from geometry to body. Comparing the product accepts a reload that
            // splits the same placement differently between shape and geometry.
            shapes.push_back({shape, shape->getLocalTransform() * geometry->getLocalTransform(),
                              geometry->getEnableCollisions()});
        }
    }
    return shapes;
}

// Bodies are paired by name, so their order in the assembly does not matter. The equal count
// checked first rules out extra bodies in the reloaded assembly.
void expectSameBodies(const kvoSDK::Assembly& original, const kvoSDK::Assembly& reloaded)
{
    ASSERT_EQ(reloaded.getRigidBodies().size(), original.getRigidBodies().size());
    for (const auto& body : original.getRigidBodies()) {
        SCOPED_TRACE(body->getName().str());
        const auto* again = reloaded.getRigidBody(body->getName());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getMotionControl(), body->getMotionControl());
        expectClose(again->getFrame()->getLocalMatrix(), body->getFrame()->getLocalMatrix());
        expectClose(again->getCmFrame()->getLocalMatrix(), body->getCmFrame()->getLocalMatrix());
        // Velocities are written in body coordinates and turned back on loading, so they return
        // only to within rounding.
        expectClose(again->getVelocity(), body->getVelocity());
        expectClose(again->getAngularVelocity(), body->getAngularVelocity());
        // Mass and tensor are compared exactly: 17 decimals give a value of at least 0.1 enough
        // digits to read back as the same double, as with the elements 0.1 and -0.2. Smaller test
        // values would have fewer significant digits.
        EXPECT_EQ(again->getMassProperties()->getMass(), body->getMassProperties()->getMass());
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(again->getMassProperties()->getInertiaTensor()(row, column),
                          body->getMassProperties()->getInertiaTensor()(row, column));
            }
        }
        const auto before = shapesOf(*body);
        const auto after = shapesOf(*again);
        // Stops before the loop, which indexes both lists by the length of the first.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameShape(*before[i].shape, *after[i].shape);
            expectClose(after[i].inBody, before[i].inBody);
            EXPECT_EQ(after[i].collides, before[i].collides);
        }
    }
}

class ExportRoundTrip : public test::MapperFixture {
protected:
    // Loads the text and maps it with the given mapper, so that one helper serves both the
    // original and the reloaded text. Mapping errors fail the test but do not stop it, and the
    // assembly is returned all the same.
    kvoSDK::AssemblyRef mapText(VelmoraToKvoMapper& mapping, const std::string& text)
    {
        const auto assembly = mapping.mapObject(scenes.load(text));
        EXPECT_EQ(errorsOf(mapping), std::vector<std::string>{});
        return assembly;
    }

    // Must be declared before m_folder, which refers to the path held in here; members are
    // initialised in the order of declaration. The folder lasts as long as the fixture, so it is
    // still there when exported text is loaded.
    test::TempFolder m_temp{"kvo-roundtrip-"};
    const std::filesystem::path& m_folder = m_temp.path();
};

TEST_F(ExportRoundTrip, BodiesAndGeometriesComeBackTheSame)
{
    const auto original = mapText(mapper, generatedSystem(5));
    ASSERT_EQ(original->getRigidBodies().size(), 5u);
    for (const bool inline_ : {true, false}) {
        SCOPED_TRACE(inline_);
        // The two ways to construct the exporter: inline triangle meshes, or a folder to export
        // to. Both use precision 17, which the exact comparisons depend on.
        KvoToVelmoraMapper exporter =
            inline_ ? KvoToVelmoraMapper(nullptr, KvoToVelmoraTrimeshMode::INLINE, 17)
                    : KvoToVelmoraMapper(m_folder.string(), false, 17);
        const auto text = exporter.assemblyToVelmora(original);
        // A new simulation and mapper for each pass, so nothing mapped for the original or the
        // previous pass can stand in for a reloaded body.
        kvoSDK::SimulationRef again = new kvoSDK::Simulation();
        VelmoraToKvoMapper remapper(again.get(), "exported.velmora");
        const auto reloaded = mapText(remapper, text);
        expectSameBodies(*original, *reloaded);
    }
}

TEST_F(ExportRoundTrip, AHingeComesBackBetweenTheSameBodies)
{
    // Both bodies are instances of the same model A, so their names a and b come from the scene's
    // members and are what tells them apart afterwards.
    const auto original = mapText(mapper, "A is Physics3D.Bodies.RigidBody:\n"
                                          "    g is Physics3D.Charges.Box:\n"
                                          "        size: Math.Vec3.from_xyz(1, 1, 1)\n"
                                          "    c is Physics3D.Charges.MateConnector:\n"
                                          "        position: Math.Vec3.from_xyz(0, 0, 1)\n"
                                          "Scene is Physics3D.System:\n"
                                          "    a is A\n"
                                          "    b is A\n"
                                          "    h is Physics3D.Interactions.Hinge:\n"
                                          "        charges: [a.c, b.c]\n");
    // Makes sure there is a hinge to export, so a failure further down points to the export or the
    // reload.
    ASSERT_EQ(original->getConstraints().size(), 1U);
    KvoToVelmoraMapper exporter(simulation.get(), KvoToVelmoraTrimeshMode::INLINE, 17);
    const auto text = exporter.assemblyToVelmora(original);
    kvoSDK::SimulationRef again = new kvoSDK::Simulation();
    VelmoraToKvoMapper remapper(again.get(), "exported.velmora");
    const auto reloaded = mapText(remapper, text);
    // Guards the access to element 0 below, and prints the exported text on failure.
    ASSERT_EQ(reloaded->getConstraints().size(), 1U) << text;
    const auto* hinge = dynamic_cast<const kvo::Hinge*>(reloaded->getConstraints()[0].get());
    ASSERT_TRUE(hinge) << text;
    // The order is part of the check: the body of the second charge, b, is expected at 0 and that
    // of the first, a, at 1.
    EXPECT_EQ(hinge->getBodyAt(0)->getName().str(), "b");
    EXPECT_EQ(hinge->getBodyAt(1)->getName().str(), "a");
}

} // namespace
} // namespace kvovelmora
