#pragma once

#include "kvo/RigidBody.h"
#include "kvoBullet/collision/ContactRules.h"
#include "kvoBullet/collision/Shapes.h"
#include "kvoBullet/world/Description.h"
#include "kvoCollide/Geometry.h"

#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <string>
#include <vector>

namespace kvoBullet {

// An engine rigid body, or a free geometry (a terrain's among them), as the solver takes it:
// its collision shapes and its own mass properties. Bodies merged by a kinematic lock, and
// every other body alone, move as one solver body (Nodes.h).
struct Body {
    kvo::RigidBodyRef body;           // null for a free geometry
    kvoCollide::GeometryRef geometry; // the free geometry, null for a body
    Description description;
    ShapeStore store;
    std::vector<std::unique_ptr<GeometryTag>> tags;
    // The solver shape of each colliding geometry, placed in the body frame (a free geometry's
    // in its parent frame).
    struct Leaf {
        btCollisionShape* shape;
        btTransform placement;
    };
    std::vector<Leaf> leaves;
    // STATIC when refused (a fault, logged once per build).
    kvo::RigidBody::MotionControl control = kvo::RigidBody::STATIC;
    // A dynamic body's mass, its centre of mass in the body frame and its inertia tensor about
    // that centre, along the body frame's axes.
    double mass = 0.0;
    btVector3 centre{0, 0, 0};
    btMatrix3x3 tensor = btMatrix3x3::getIdentity();
    // The state after a step was not finite: the body is held static until it changes.
    bool diverged = false;
    // Built again at the next sync although nothing changed: it diverged.
    bool rebuild = false;
    bool seen = false;
    bool finite = true;

    std::string label() const;
};

// Builds the body's shapes and mass properties from its engine object. A body with a
// non-finite or invalid value the solver would need (mass, inertia, position, velocity, the
// size of a shape on a dynamic body) is refused with one error line naming it. A dynamic body
// whose triangle meshes become hulls is named once in the log (with their vertex counts where the
// hulls keep fewer), and so is a body with a static mesh of no triangle the contacts take.
void buildBody(Body& body, const ContactRules& rules);

// The mass properties of bodies moving as one: the summed mass, the principal moments and the
// principal frame (at the common centre of mass) in the frame of the first body. `placements`
// gives each body's frame in the first body's frame.
struct MassSum {
    double mass = 0.0;
    btVector3 moments{0, 0, 0};
    btTransform principal = btTransform::getIdentity();
};
MassSum sumMasses(const std::vector<const Body*>& bodies,
                  const std::vector<btTransform>& placements);

} // namespace kvoBullet
