#pragma once

// Small scenes built in code for the solver tests: one assembly in a simulation stepped by the
// backend, and bodies with one shape each.

#include "kvo/ContactMaterial.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Trimesh.h"
#include "kvoSDK/Simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace kvoBullet::test {

// The default gravity's magnitude.
inline constexpr double g = 9.80665;

struct Scene {
    kvoSDK::SimulationRef simulation{new kvoSDK::Simulation()};
    kvoSDK::AssemblyRef assembly{new kvoSDK::Assembly("scene")};
    std::shared_ptr<BulletBackend> backend{std::make_shared<BulletBackend>()};
    // Whether the scene is one whose solves the step's guard is meant to catch.
    bool guardExpected = false;
    // Called as a scene whose solves the guard caught, unexpectedly, ends, with their count: the
    // test program fails the test it runs (a scene built elsewhere passes it by).
    inline static void (*onGuarded)(std::uint64_t solves) = nullptr;

    Scene()
    {
        simulation->add(assembly.get());
        simulation->setPhysicsBackend(backend);
    }
    ~Scene()
    {
        if (!guardExpected && onGuarded && backend->getGuardedSolves() > 0) {
            onGuarded(backend->getGuardedSolves());
        }
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A body of the given motion control with the shape on one geometry.
    kvo::RigidBody* body(const char* name, kvoCollide::Shape* shape, const kvo::Vec3& position,
                         int control = kvo::RigidBody::DYNAMICS, const kvo::Quat& rotation = {})
    {
        kvo::RigidBodyRef body(new kvo::RigidBody(name));
        body->setMotionControl(control);
        body->getFrame()->setLocalTranslate(position);
        body->getFrame()->setLocalRotate(rotation);
        if (shape) {
            body->add(new kvoCollide::Geometry(shape));
        }
        assembly->add(body.get());
        return body.get();
    }

    // A static box 20 × 20 × 1 whose top face is the plane z = 0 turned by the rotation.
    kvo::RigidBody* ground(const kvo::Quat& rotation = {})
    {
        kvo::RigidBody* ground = body("ground", new kvoCollide::Box(kvo::Vec3(10.0, 10.0, 0.5)),
                                      kvo::Vec3(), kvo::RigidBody::STATIC, rotation);
        ground->getGeometries().front()->setLocalTransform(
            kvo::AffineMatrix4x4(kvo::Quat(), kvo::Vec3(0.0, 0.0, -0.5)));
        return ground;
    }

    // A static hull of the corners of a box 10 × 10 × 1 whose top face is the plane z = 0 turned
    // by the rotation.
    kvo::RigidBody* hullGround(const kvo::Quat& rotation = {})
    {
        std::vector<kvo::Vec3> corners;
        for (const double x : {-5.0, 5.0}) {
            for (const double y : {-5.0, 5.0}) {
                for (const double z : {-1.0, 0.0}) {
                    corners.emplace_back(x, y, z);
                }
            }
        }
        return body("ground", new kvoCollide::Convex(corners), kvo::Vec3(), kvo::RigidBody::STATIC,
                    rotation);
    }

    // A static triangle mesh whose top is the plane z = 0: a square 10 m across cut into cells
    // of two triangles each, `cells` along each side.
    kvo::RigidBody* meshGround(int cells)
    {
        std::vector<kvo::Vec3> vertices;
        std::vector<std::uint32_t> indices;
        for (int j = 0; j <= cells; ++j) {
            for (int i = 0; i <= cells; ++i) {
                vertices.emplace_back(-5.0 + 10.0 * i / cells, -5.0 + 10.0 * j / cells, 0.0);
            }
        }
        const auto at = [cells](int i, int j) {
            return static_cast<std::uint32_t>(j * (cells + 1) + i);
        };
        for (int j = 0; j < cells; ++j) {
            for (int i = 0; i < cells; ++i) {
                for (const std::uint32_t index : {at(i, j), at(i + 1, j), at(i + 1, j + 1),
                                                  at(i, j), at(i + 1, j + 1), at(i, j + 1)}) {
                    indices.push_back(index);
                }
            }
        }
        return body("ground", new kvoCollide::Trimesh(vertices, indices, 0), kvo::Vec3(),
                    kvo::RigidBody::STATIC);
    }

    // A contact material between the first geometries of two bodies, each given a material of
    // its own.
    kvo::ContactMaterial* contact(kvo::RigidBody* a, kvo::RigidBody* b)
    {
        kvo::MaterialRef first(new kvo::Material("first"));
        kvo::MaterialRef second(new kvo::Material("second"));
        kvo::ContactMaterialRef material(new kvo::ContactMaterial(first.get(), second.get()));
        simulation->getMaterialManager()->add(material.get());
        a->getGeometries().front()->setMaterial(first.get());
        b->getGeometries().front()->setMaterial(second.get());
        return material.get();
    }

    void run(double seconds)
    {
        const long steps = std::lround(seconds / simulation->getTimeStep());
        for (long i = 0; i < steps; ++i) {
            simulation->stepForward();
        }
    }
};

// Generates a body's mass, centre of mass and inertia from its shapes at their density (1000 kg/m³
// without a material), as the model mapper makes the engine do.
inline kvo::RigidBody* weighByShape(kvo::RigidBody* body)
{
    body->getMassProperties()->setAutoGenerateMask(
        kvo::MassProperties::MASS | kvo::MassProperties::CM_OFFSET | kvo::MassProperties::INERTIA);
    body->updateMassProperties();
    return body;
}

// A joint's attachment frame.
inline kvo::Frame* frameAt(const kvo::Vec3& position, const kvo::Quat& rotation = {})
{
    auto* frame = new kvo::Frame();
    frame->setLocalTranslate(position);
    frame->setLocalRotate(rotation);
    return frame;
}

// Turns the attachment frames' z axis (a hinge's axis) onto the world's y axis.
inline const kvo::Quat zToY = kvo::Quat::fromAxisAngle(kvo::Vec3(1, 0, 0), -std::numbers::pi / 2);

inline kvo::Vec3 position(const kvo::RigidBody* body)
{
    return body->getFrame()->getTranslate();
}

// How fast a body moves away from a floor below it: its speed sideways or up, a fall left out.
inline double speedSidewaysOrUp(const kvo::Vec3& v)
{
    const double up = std::max(0.0, v.z);
    return std::sqrt(v.x * v.x + v.y * v.y + up * up);
}

// The kinetic energy of bodies that turn about y alone (the links of a chain hinged about y),
// and their weight's above z = 0.
inline double energyTurningAboutY(const std::vector<kvo::RigidBody*>& bodies)
{
    double sum = 0.0;
    for (const kvo::RigidBody* body : bodies) {
        const double mass = body->getMassProperties()->getMass();
        const double across = body->getMassProperties()->getInertiaTensor()(1, 1);
        const kvo::Vec3 w = body->getAngularVelocity();
        const double speed = body->getVelocity().length();
        sum += mass * (g * position(body).z + 0.5 * speed * speed) + 0.5 * across * w.y * w.y;
    }
    return sum;
}

// Where the coupler of a four-bar in the plane y = 0, from its crank's tip, meets the rocker
// hung from its pivot: at the coupler's and the rocker's lengths, below the line from the tip to
// the pivot.
inline kvo::Vec3 fourBarMeeting(const kvo::Vec3& tip, const kvo::Vec3& pivot, double coupler,
                                double rocker)
{
    const kvo::Vec3 across = pivot - tip;
    const double apart = across.length();
    const kvo::Vec3 unit = across * (1.0 / apart);
    const double along = (coupler * coupler - rocker * rocker + apart * apart) / (2.0 * apart);
    return tip + unit * along +
           kvo::Vec3(unit.z, 0, -unit.x) * std::sqrt(coupler * coupler - along * along);
}

} // namespace kvoBullet::test
