/*
 * Makes solver bodies out of engine bodies and carries poses and velocities between the two.
 * buildNode() merges the members into one mass, principal frame and compound shape, which
 * makeRigid() wraps in a btRigidBody. readEngineState() copies from the engine into the node and
 * writeEngineState() copies back, both relying on the placements fixed by buildNode(). The write
 * also records what the hub then holds, by which engineChanged() tells a later edit in the engine
 * from the solver's own result.
 */
#include "kvoBullet/world/Nodes.h"

#include "kvoBullet/world/Convert.h"

#include <LinearMath/btTransformUtil.h>

#include <cmath>

namespace kvoBullet {
namespace {

// A body's pose frame in world terms.
btTransform poseOf(const Body& body, FrameCache& frames)
{
    // A member without an engine body is a lone geometry: the parent of its geometry's frame
    // serves as its pose, or the identity when there is none.
    return body.body ? frames.worldOf(*body.body->getFrame())
                     : frames.world(body.geometry->getFrame()->getParent());
}

// The engine velocities of a member's centre of mass, carried to the node's principal origin.
void engineVelocities(const Node& node, const Body& source, FrameCache& frames, btVector3& velocity,
                      btVector3& angularVelocity)
{
    const kvo::RigidBody& body = *source.body;
    angularVelocity = toBullet(body.getAngularVelocity());
    // The engine's velocity belongs to the member's centre of mass, so moving it to the node's
    // origin adds the spin times the offset. With 2 rad/s about z and an origin 1 along x from the
    // centre, the origin gains 2 along y. The node's pose must be set before this call.
    const btVector3 centre = poseOf(source, frames) * source.centre;
    velocity = toBullet(body.getVelocity()) + angularVelocity.cross(node.pose.getOrigin() - centre);
}

// Whether a child of the compound, or a child of a compound child, is concave.
bool holdsConcaveLeaf(const btCompoundShape& shape)
{
    for (int i = 0; i < shape.getNumChildShapes(); ++i) {
        const btCollisionShape* child = shape.getChildShape(i);
        if (!child->isCompound()) {
            if (child->isConcave()) {
                return true;
            }
            continue;
        }
        const auto* inner = static_cast<const btCompoundShape*>(child);
        for (int j = 0; j < inner->getNumChildShapes(); ++j) {
            if (inner->getChildShape(j)->isConcave()) {
                return true;
            }
        }
    }
    return false;
}

bool finite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

} // namespace

bool Node::articulable() const
{
    return dynamic() && moments.x() > 0.0 && moments.y() > 0.0 && moments.z() > 0.0;
}

bool Node::anchor() const
{
    // Goes by the stored flag, not by the engine's present velocities, which driverStill() reads.
    return control == kvo::RigidBody::STATIC || (control == kvo::RigidBody::KINEMATICS && still);
}

bool Node::driverStill() const
{
    // Needs a driver with an engine body, so it is for kinematic nodes only. The comparison with
    // zero is exact: the slightest velocity counts as moving.
    const kvo::RigidBody& body = *driver->body;
    return body.getVelocity() == kvo::Vec3() && body.getAngularVelocity() == kvo::Vec3();
}

bool Node::engineChanged(FrameCache& frames) const
{
    const Body& hub = *members.front();
    // With nothing recorded, or no engine body to compare, the node counts as changed.
    if (!hasWritten || !hub.body) {
        return true;
    }
    const kvo::RigidBody& body = *hub.body;
    const kvo::Frame& frame = *body.getFrame();
    // The parent's world placement is compared as well, because a moved parent moves the hub while
    // its local values stay the same.
    return !(frame.getLocalRotate() == writtenRotate) ||
           !(frame.getLocalTranslate() == writtenTranslate) ||
           !(frames.world(frame.getParent()) == writtenParent) ||
           !(body.getVelocity() == writtenVelocity) ||
           !(body.getAngularVelocity() == writtenAngularVelocity);
}

void buildNode(Node& node, FrameCache& frames)
{
    const Body& hub = *node.members.front();
    const btTransform hubWorld = poseOf(hub, frames);
    std::vector<btTransform> placements;
    std::vector<const Body*> bodies;
    node.control = kvo::RigidBody::DYNAMICS;
    node.driver = nullptr;
    node.placed = true;
    for (const Body* member : node.members) {
        node.placed = node.placed && member->finite;
        placements.push_back(hubWorld.inverse() * poseOf(*member, frames));
        bodies.push_back(member);
        // Static wins over kinematic and kinematic over dynamic, whatever the order of the
        // members. A dynamic hub with kinematic A and then B gives a kinematic node driven by A; a
        // static member anywhere makes the node static.
        if (member->control == kvo::RigidBody::STATIC) {
            node.control = kvo::RigidBody::STATIC;
        } else if (member->control == kvo::RigidBody::KINEMATICS &&
                   node.control == kvo::RigidBody::DYNAMICS) {
            node.control = kvo::RigidBody::KINEMATICS;
            node.driver = member;
        }
    }
    node.mass = 0.0;
    node.moments.setZero();
    if (node.dynamic()) {
        const MassSum sum = sumMasses(bodies, placements);
        node.mass = sum.mass;
        node.moments = sum.moments;
        node.principalInHub = sum.principal;
    } else {
        // Without masses to sum, the hub's own centre of mass frame serves as the principal frame,
        // or its pose frame for a lone geometry.
        node.principalInHub = hub.body ? toBullet(hub.body->getCmFrame()->getLocalMatrix())
                                       : btTransform::getIdentity();
    }
    const btTransform hubInPrincipal = node.principalInHub.inverse();
    node.inPrincipal.clear();
    // False leaves out Bullet's tree over the children. The compound does not own the leaf shapes
    // added below, so the members must keep them for as long as the node lives.
    node.shape = std::make_unique<btCompoundShape>(false);
    for (std::size_t i = 0; i < node.members.size(); ++i) {
        node.inPrincipal.push_back(hubInPrincipal * placements[i]);
        for (const Body::Leaf& leaf : node.members[i]->leaves) {
            node.shape->addChildShape(node.inPrincipal[i] * leaf.placement, leaf.shape);
        }
    }
    btVector3 centre;
    btScalar radius = 0.0;
    if (node.shape->getNumChildShapes() > 0) {
        node.shape->getBoundingSphere(centre, radius);
        // The sphere is seldom centred on the origin, so its offset is added: a radius of 1 around
        // a centre 2 away reaches 3. A node without shapes keeps 0.
        radius += centre.length();
    }
    node.radius = radius;
    node.concave = holdsConcaveLeaf(*node.shape);
    node.still = node.driver && node.driverStill();
    // Whatever was written back belongs to the former build, so engineChanged() answers true until
    // the next write.
    node.hasWritten = false;
    // A node with a member that is not finite is not read, which keeps NaN out of its pose and
    // velocities.
    if (node.placed) {
        readEngineState(node, frames, 0.0);
    }
}

void readEngineState(Node& node, FrameCache& frames, double timeStep, btTransform* next)
{
    // The pose comes from the hub even when another member drives the node; only the velocities
    // come from the driver.
    node.pose = poseOf(*node.members.front(), frames) * node.principalInHub;
    // A static node returns here, so `next` is left unwritten for it.
    if (node.control == kvo::RigidBody::STATIC) {
        node.velocity.setZero();
        node.angularVelocity.setZero();
        return;
    }
    const Body& source = node.driver ? *node.driver : *node.members.front();
    engineVelocities(node, source, frames, node.velocity, node.angularVelocity);
    // A point at distance r moves at most at |v| + |w| * r: with speed 3, spin 2 and radius 0.5
    // the bound is 4.
    node.speedBound = node.velocity.length() + node.angularVelocity.length() * node.radius;
    if (next) {
        btTransformUtil::integrateTransform(node.pose, node.velocity, node.angularVelocity,
                                            timeStep, *next);
    }
}

bool writeEngineState(Node& node, FrameCache& frames, double timeStep)
{
    // A step of zero gives zero accelerations instead of a division by zero.
    const double rate = timeStep > 0.0 ? 1.0 / timeStep : 0.0;
    const btTransform& pose = node.pose;
    // Checked before the first member is touched, so that a failed step changes none of them. One
    // NaN or infinite component makes the sum of squares non-finite.
    if (!std::isfinite(pose.getOrigin().length2()) ||
        !std::isfinite(pose.getRotation().length2()) || !finite(node.velocity) ||
        !finite(node.angularVelocity)) {
        return false;
    }
    for (std::size_t i = 0; i < node.members.size(); ++i) {
        Body& member = *node.members[i];
        if (!member.body || member.body->getMotionControl() == kvo::RigidBody::STATIC) {
            continue;
        }
        kvo::Frame* frame = member.body->getFrame();
        const btTransform world = pose * node.inPrincipal[i];
        // The engine stores placements relative to the parent frame, so the parent's world
        // placement is taken out again.
        const btTransform local = frames.world(frame->getParent()).inverse() * world;
        frame->setLocalRotate(toKvo(local.getRotation()));
        frame->setLocalTranslate(toKvo(local.getOrigin()));
        // Kinematic members get their new placement only: their velocities are the engine's input
        // and stay as they are.
        if (node.dynamic()) {
            const btVector3 centre = world * member.centre;
            const kvo::Vec3 velocity =
                toKvo(node.velocity + node.angularVelocity.cross(centre - pose.getOrigin()));
            const kvo::Vec3 angularVelocity = toKvo(node.angularVelocity);
            // The accelerations: the change of the velocities over the step.
            member.body->setAcceleration((velocity - member.body->getVelocity()) * rate);
            member.body->setAngularAcceleration(
                (angularVelocity - member.body->getAngularVelocity()) * rate);
            // Set after the accelerations, which need the velocities from before the step: from 2
            // to 2.1 in 0.01 gives 10.
            member.body->setVelocity(velocity);
            member.body->setAngularVelocity(angularVelocity);
        }
    }
    node.speedBound = node.velocity.length() + node.angularVelocity.length() * node.radius;
    if (const kvo::RigidBody* hub = node.members.front()->body.get()) {
        const kvo::Frame& frame = *hub->getFrame();
        // Read back from the engine instead of kept from the computation, so that the exact
        // comparison in engineChanged() holds whatever the setters made of the values.
        node.writtenRotate = frame.getLocalRotate();
        node.writtenTranslate = frame.getLocalTranslate();
        node.writtenParent = frames.world(frame.getParent());
        node.writtenVelocity = hub->getVelocity();
        node.writtenAngularVelocity = hub->getAngularVelocity();
        node.hasWritten = true;
    }
    return true;
}

void makeRigid(Node& node)
{
    const bool dynamic = node.dynamic();
    // Bullet takes mass 0 as a body that forces do not move. No motion state is given, so the
    // transforms are set directly below. The body borrows the node's shape, which must outlive it.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? node.mass : 0.0, nullptr,
                                                  node.shape.get(),
                                                  dynamic ? node.moments : btVector3(0, 0, 0));
    node.rigid = std::make_unique<btRigidBody>(info);
    // The custom material flag lets Bullet call the contact-added callback for contacts of this
    // body.
    int flags = node.rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (node.control == kvo::RigidBody::KINEMATICS) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    node.rigid->setCollisionFlags(flags);
    // Keeps Bullet from putting the body to sleep.
    node.rigid->setActivationState(DISABLE_DEACTIVATION);
    node.rigid->setWorldTransform(node.pose);
    // Bullet derives a kinematic body's velocity from the move between this transform and the
    // world one. Left at the identity, it would make the first step look like a jump from the
    // world's origin.
    node.rigid->setInterpolationWorldTransform(node.pose);
    // shapeReach() gets the node back from here, so the node must stay at its address while the
    // body exists.
    node.rigid->setUserPointer(&node);
    node.collider = node.rigid.get();
    if (dynamic) {
        node.rigid->setLinearVelocity(node.velocity);
        node.rigid->setAngularVelocity(node.angularVelocity);
    }
}

double shapeReach(const btCollisionObject& object)
{
    // The cast is unchecked: a user pointer on an object passed here must be a Node. An object
    // without one falls back to the library's own measure.
    const auto* node = static_cast<const Node*>(object.getUserPointer());
    return node ? node->radius : object.getCollisionShape()->getAngularMotionDisc();
}

} // namespace kvoBullet
