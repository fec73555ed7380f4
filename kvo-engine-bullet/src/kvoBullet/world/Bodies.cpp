/*
 * Turns an engine rigid body or free geometry into the shapes and mass properties the solver
 * takes, and combines the masses of bodies that move as one. buildBody empties what an earlier
 * build left, gathers the shapes, and falls back to a static body on the first fault found in the
 * state, the mass or the shapes. sumMasses reads the mass, centre and tensor that massProperties
 * stored in each body, so the bodies must have been built before it runs.
 */
#include "kvoBullet/world/Bodies.h"

#include "kvoBullet/world/Convert.h"
#include "velmora/Log.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <cmath>

namespace kvoBullet {
namespace {

// A dynamic body's mass properties in its body frame; empty text when they are usable, else
// what is wrong.
std::string massProperties(const kvo::RigidBody& rigidBody, Body& body)
{
    const kvo::MassProperties& properties = *rigidBody.getMassProperties();
    body.mass = properties.getMass();
    // The negated comparison also refuses NaN, which compares false with everything; infinity
    // passes it and is caught by the second test.
    if (!(body.mass > 0.0) || !std::isfinite(body.mass)) {
        return "a mass that is not positive and finite";
    }
    const kvo::SPDMatrix3x3& i = properties.getInertiaTensor();
    if (!i.getMatrix().isFinite()) {
        return "a non-finite inertia tensor";
    }
    // The tensor is given along the centre-of-mass frame's axes.
    const btTransform cm = toBullet(rigidBody.getCmFrame()->getLocalMatrix());
    const btMatrix3x3 tensor(i(0, 0), i(0, 1), i(0, 2), i(1, 0), i(1, 1), i(1, 2), i(2, 0), i(2, 1),
                             i(2, 2));
    // R I Rᵀ turns the tensor from the centre-of-mass frame's axes to the body's, so that
    // sumMasses can place bodies by their body frames alone.
    body.tensor = cm.getBasis() * tensor * cm.getBasis().transpose();
    body.centre = cm.getOrigin();
    btMatrix3x3 axes;
    // Diagonalized as a copy, since the call overwrites its matrix; the moments serve only to test
    // the signs, and a moment of zero is accepted.
    btMatrix3x3 diagonal = tensor;
    diagonal.diagonalize(axes, 1e-14, 64);
    if (diagonal[0][0] < 0.0 || diagonal[1][1] < 0.0 || diagonal[2][2] < 0.0) {
        return "an inertia tensor that is not positive";
    }
    return {};
}

} // namespace

std::string Body::label() const
{
    return body ? "Rigid body '" + body->getName().str() + "'"
                : "Geometry '" + geometry->getName().str() + "'";
}

void buildBody(Body& body, const ContactRules& rules)
{
    // The leaves point at shapes built into the store and the shapes point at the tags, so all
    // three are emptied together.
    body.store = ShapeStore();
    body.tags.clear();
    body.leaves.clear();
    const kvo::RigidBody* rigidBody = body.body.get();
    body.control = rigidBody ? rigidBody->getMotionControl() : kvo::RigidBody::STATIC;
    body.finite = !rigidBody || finiteState(*rigidBody);
    body.centre =
        rigidBody ? toBullet(rigidBody->getCmFrame()->getLocalTranslate()) : btVector3(0, 0, 0);
    std::string fault;
    if (!body.finite) {
        fault = "a non-finite position or velocity";
    } else if (body.diverged) {
        fault = "a non-finite state after a step";
    } else if (body.control == kvo::RigidBody::DYNAMICS) {
        fault = massProperties(*rigidBody, body);
    }
    ShapeBuild shapes;
    shapes.dynamic = body.control == kvo::RigidBody::DYNAMICS;
    const auto place = [&](kvoCollide::Geometry& geometry) {
        const kvoCollide::Shape* shape = geometry.getShape();
        // Such a geometry gets no leaf, so there can be fewer leaves than geometries.
        if (!shape || !geometry.getEnableCollisions()) {
            return;
        }
        if (btCollisionShape* built = buildShape(*shape, body.store, shapes)) {
            // Each tag is allocated on its own, so the pointer given to the shape stays good when
            // the vector grows.
            body.tags.push_back(std::make_unique<GeometryTag>(GeometryTag{&geometry, &rules}));
            built->setUserPointer(body.tags.back().get());
            body.leaves.push_back({built, toBullet(geometry.getLocalTransform()) *
                                              toBullet(shape->getLocalTransform())});
        }
    };
    if (rigidBody) {
        for (const auto& geometry : rigidBody->getGeometries()) {
            place(*geometry);
        }
    } else {
        place(*body.geometry);
    }
    // A fault of the state or mass goes before one of the shapes, so a single error is logged.
    if (fault.empty()) {
        fault = shapes.fault;
    }
    if (!fault.empty()) {
        VELMORA_LOG_ERROR("{} has {}: the solver holds it static", body.label(), fault);
        // The leaves built above are kept, so a refused body still has its shapes.
        body.control = kvo::RigidBody::STATIC;
    } else if (shapes.hullVertices < shapes.meshVertices) {
        VELMORA_LOG_WARN("{}: its triangle mesh collides as its convex hull, as the body is "
                         "dynamic, reduced to {} of their {} vertices",
                         body.label(), shapes.hullVertices, shapes.meshVertices);
    } else if (shapes.meshVertices > 0) {
        VELMORA_LOG_WARN("{}: its triangle mesh collides as its convex hull, as the body is "
                         "dynamic",
                         body.label());
    }
    if (shapes.meshesWithoutArea > 0) {
        VELMORA_LOG_WARN("{}: its triangle mesh has no triangle of an area the contacts take, and "
                         "collides as nothing",
                         body.label());
    }
}

// Takes two passes, as the common centre must be known before any tensor can be shifted to it.
// Both vectors run in parallel, and the summed mass must be positive because the centre is divided
// by it.
MassSum sumMasses(const std::vector<const Body*>& bodies,
                  const std::vector<btTransform>& placements)
{
    MassSum sum;
    btVector3 weighted(0, 0, 0);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        sum.mass += bodies[i]->mass;
        // Masses 1 and 3 centred at x = 0 and x = 4 sum to 12, which over the mass of 4 puts the
        // centre at x = 3.
        weighted += (placements[i] * bodies[i]->centre) * bodies[i]->mass;
    }
    const btVector3 centre = weighted / sum.mass;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Body& body = *bodies[i];
        const btMatrix3x3& turn = placements[i].getBasis();
        // In that example the offsets are -3 and 1, so the shifts add 1·9 + 3·1 = 12 about y and z
        // and nothing about x.
        const btVector3 r = placements[i] * body.centre - centre;
        const btMatrix3x3 own = turn * body.tensor * turn.transpose();
        // The parallel axes: m (|r|² E - r rᵀ).
        const btMatrix3x3 shift(r.y() * r.y() + r.z() * r.z(), -r.x() * r.y(), -r.x() * r.z(),
                                -r.x() * r.y(), r.x() * r.x() + r.z() * r.z(), -r.y() * r.z(),
                                -r.x() * r.z(), -r.y() * r.z(), r.x() * r.x() + r.y() * r.y());
        tensor = tensor + own + shift.scaled(btVector3(body.mass, body.mass, body.mass));
    }
    btMatrix3x3 axes;
    tensor.diagonalize(axes, 1e-14, 64);
    // Rounding can leave a moment that should be zero slightly negative, so it is raised to zero.
    sum.moments = btVector3(std::max(tensor[0][0], 0.0), std::max(tensor[1][1], 0.0),
                            std::max(tensor[2][2], 0.0));
    // The rotation found by the diagonalization maps principal axes to the first body's, so this
    // transform takes principal-frame points into that body's frame.
    sum.principal = btTransform(axes, centre);
    return sum;
}

} // namespace kvoBullet
