#include "kvoBullet/BulletBackend.h"

#include "ContactRules.h"
#include "Convert.h"
#include "DataKinds.h"
#include "JointSetup.h"
#include "JointState.h"
#include "PairBound.h"
#include "Shapes.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/RoundedShape.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoSDK/Simulation.h"
#include "velmora/Log.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kvoBullet {
namespace {

// Everything a solver body is built from, as bits: a body is rebuilt when any of it changes.
// Frames and velocities are not in it; they are copied in at every step.
using Description = std::vector<std::uint64_t>;

void put(Description& d, double value)
{
    d.push_back(std::bit_cast<std::uint64_t>(value));
}

void put(Description& d, const void* pointer)
{
    d.push_back(reinterpret_cast<std::uintptr_t>(pointer));
}

void put(Description& d, const kvo::AffineMatrix4x4& m)
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            put(d, m(row, column));
        }
    }
}

void put(Description& d, const kvoCollide::Shape& shape)
{
    put(d, &shape);
    put(d, shape.getLocalTransform());
    switch (shape.getType()) {
    case kvoCollide::Shape::BOX: {
        const kvo::Vec3& h = static_cast<const kvoCollide::Box&>(shape).getHalfExtents();
        put(d, h.x);
        put(d, h.y);
        put(d, h.z);
        break;
    }
    case kvoCollide::Shape::SPHERE:
        put(d, static_cast<const kvoCollide::Sphere&>(shape).getRadius());
        break;
    case kvoCollide::Shape::CYLINDER:
    case kvoCollide::Shape::CAPSULE:
        put(d, static_cast<const kvoCollide::RoundedShape&>(shape).getRadius());
        put(d, static_cast<const kvoCollide::RoundedShape&>(shape).getHeight());
        break;
    case kvoCollide::Shape::HEIGHT_FIELD: {
        const auto& field = static_cast<const kvoCollide::HeightField&>(shape);
        d.push_back(field.getResolutionX());
        d.push_back(field.getResolutionY());
        put(d, field.getSizeX());
        put(d, field.getSizeY());
        for (std::size_t y = 0; y < field.getResolutionY(); ++y) {
            for (std::size_t x = 0; x < field.getResolutionX(); ++x) {
                put(d, field.getHeight(x, y));
            }
        }
        break;
    }
    case kvoCollide::Shape::GROUP:
        for (const auto& child : static_cast<const kvoCollide::ShapeGroup&>(shape).getShapes()) {
            put(d, *child);
        }
        d.push_back(0);
        break;
    default:
        break;
    }
}

void put(Description& d, const kvoCollide::Geometry& geometry)
{
    put(d, &geometry);
    d.push_back(geometry.getEnableCollisions());
    put(d, geometry.getLocalTransform());
    if (const kvoCollide::Shape* shape = geometry.getShape()) {
        put(d, *shape);
    }
}

bool finiteState(const kvo::RigidBody& body)
{
    return body.getFrame()->getTranslate().isFinite() && body.getVelocity().isFinite() &&
           body.getAngularVelocity().isFinite();
}

Description describe(const kvo::RigidBody& body)
{
    Description d;
    d.push_back(body.getMotionControl());
    d.push_back(finiteState(body));
    put(d, body.getMassProperties()->getMass());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            put(d, body.getMassProperties()->getInertiaTensor()(row, column));
        }
    }
    put(d, body.getCmFrame()->getLocalMatrix());
    for (const auto& geometry : body.getGeometries()) {
        put(d, *geometry);
    }
    return d;
}

// The frame a solver body's pose follows: the body frame, or a free geometry's parent.
const kvo::Frame* poseFrame(const kvo::RigidBody* body, const kvoCollide::Geometry* geometry)
{
    return body ? body->getFrame() : geometry->getFrame()->getParent();
}

// The solver's passes over each joint per step. Its default ten leave a chain whose links
// weigh tens to hundreds of times less than their neighbours (a robot's wrist beside its arm)
// far from converged, so that a light link swings through its stops; contacts keep the
// default.
constexpr int jointIterations = 100;

} // namespace

class BulletBackend::World {
public:
    explicit World(std::size_t maxOverlappingPairs)
        : m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
        , m_pairBound(maxOverlappingPairs)
    {
        installContactHooks();
        m_world.setGravity(btVector3(0, 0, 0));
        m_pairBound.setCache(m_world.getPairCache());
        m_world.getPairCache()->setOverlapFilterCallback(&m_pairBound);
    }

    ~World()
    {
        for (auto& joint : m_joints) {
            unjoin(*joint);
        }
        for (auto& body : m_bodies) {
            unplace(*body);
        }
    }

    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const kvoSDK::Simulation* simulation() const { return m_simulation; }
    void setMaxOverlappingPairs(std::size_t pairs) { m_pairBound.setLimit(pairs); }
    // The pairs of bodies whose boxes overlap now, counted without being held.
    std::size_t overlappingPairs() { return countOverlappingPairs(m_broadphase); }
    void bind(const kvoSDK::Simulation& simulation)
    {
        m_simulation = &simulation;
        m_rules.space = simulation.getSpace();
        m_rules.materials = simulation.getMaterialManager();
    }

    void step(kvoSDK::Simulation& simulation, double timeStep)
    {
        m_pairBound.takeRefusal();
        sync(simulation);
        // Bodies new to the world were paired as they came: all of them in it, the count holds.
        if (m_pairBound.takeRefusal()) {
            throw PairBound::Exceeded();
        }
        for (auto& joint : m_joints) {
            joint->seen = false;
        }
        for (const kvo::Constraint* constraint : m_constraints) {
            join(*constraint, timeStep);
        }
        std::erase_if(m_joints, [this](std::unique_ptr<Joint>& joint) {
            if (joint->seen) {
                return false;
            }
            unjoin(*joint);
            m_jointsByConstraint.erase(joint->constraint.get());
            return true;
        });
        const btVector3 gravity = toBullet(simulation.getUniformGravity());
        if (gravity != m_world.getGravity()) {
            m_world.setGravity(gravity);
        }
        for (auto& body : m_bodies) {
            pushState(*body, timeStep);
        }
        m_pairBound.setRaising(true);
        m_world.stepSimulation(timeStep, 0);
        m_pairBound.setRaising(false);
        for (auto& body : m_bodies) {
            writeBack(*body, timeStep);
        }
        writeJointStates();
    }

private:
    struct Body {
        kvo::RigidBodyRef body;           // null for a free geometry
        kvoCollide::GeometryRef geometry; // the free geometry, null for a body
        Description description;
        ShapeStore store;
        std::vector<std::unique_ptr<GeometryTag>> tags;
        btTransform principalToBody = btTransform::getIdentity();
        std::unique_ptr<btRigidBody> solved;
        kvo::RigidBody::MotionControl control = kvo::RigidBody::STATIC;
        bool diverged = false;
        // Built again at the next sync although nothing changed: it diverged.
        bool rebuild = false;
        bool seen = false;
        // New at every build: a joint on the body is made again when it changes.
        std::uint64_t serial = 0;
    };

    // A solver joint kept from step to step while its bodies stay the same solver bodies; its
    // limits, springs and motors are set again at every step.
    struct Joint {
        kvo::ConstraintRef constraint;
        std::uint64_t serial1 = 0;
        std::uint64_t serial2 = 0;
        std::unique_ptr<btGeneric6DofSpring2Constraint> solved;
        // The forces of the last step, which a friction controller's force follows.
        btJointFeedback feedback;
        // The angle about the main axis, whole turns and all (see configureJoint); it goes on
        // when the solver joint is made again.
        double mainAngle = 0.0;
        bool seen = false;
    };

    // Bodies first, then free geometries, then each sub-assembly, each in add order.
    void collect(const kvoSDK::Assembly& assembly)
    {
        m_dataKinds.noteAssembly(assembly);
        for (const auto& body : assembly.getRigidBodies()) {
            visit(body.get(), nullptr, describe(*body));
        }
        for (const auto& geometry : assembly.getGeometries()) {
            Description d;
            put(d, *geometry);
            visit(nullptr, geometry.get(), std::move(d));
        }
        // A terrain collides as its height field, fixed where its geometry is.
        for (const auto& terrain : assembly.getTerrains()) {
            Description d;
            put(d, *terrain->getGeometry());
            visit(nullptr, terrain->getGeometry(), std::move(d));
        }
        for (const auto& constraint : assembly.getConstraints()) {
            m_dataKinds.noteConstraint(*constraint);
            m_constraints.push_back(constraint.get());
        }
        for (const auto& sub : assembly.getAssemblies()) {
            collect(*sub);
        }
    }

    void visit(kvo::RigidBody* rigidBody, kvoCollide::Geometry* geometry, Description d)
    {
        const void* key = rigidBody ? static_cast<const void*>(rigidBody) : geometry;
        auto [it, added] = m_byKey.try_emplace(key, nullptr);
        if (added) {
            m_bodies.push_back(std::make_unique<Body>());
            it->second = m_bodies.back().get();
            it->second->body = rigidBody;
            it->second->geometry = geometry;
        }
        Body& body = *it->second;
        body.seen = true;
        const bool changed = added || body.description != d;
        if (changed) {
            body.description = std::move(d);
            body.diverged = false;
        }
        if (changed || body.rebuild) {
            body.rebuild = false;
            build(body);
        }
    }

    void sync(const kvoSDK::Simulation& simulation)
    {
        for (auto& body : m_bodies) {
            body->seen = false;
        }
        m_constraints.clear();
        for (const auto& assembly : simulation.getAssemblies()) {
            collect(*assembly);
        }
        m_dataKinds.noteMaterials(*simulation.getMaterialManager());
        std::erase_if(m_bodies, [this](std::unique_ptr<Body>& body) {
            if (body->seen) {
                return false;
            }
            unplace(*body);
            m_byKey.erase(body->body ? static_cast<const void*>(body->body.get())
                                     : body->geometry.get());
            return true;
        });
    }

    void unplace(Body& body)
    {
        if (body.solved) {
            // Its joints go first; the next join makes them again on the body built anew.
            while (body.solved->getNumConstraintRefs() > 0) {
                unjoin(
                    *static_cast<Joint*>(body.solved->getConstraintRef(0)->getUserConstraintPtr()));
            }
            m_world.removeRigidBody(body.solved.get());
            body.solved.reset();
        }
    }

    std::string label(const Body& body) const
    {
        return body.body ? "Rigid body '" + body.body->getName().str() + "'"
                         : "Geometry '" + body.geometry->getName().str() + "'";
    }

    // The mass properties of a dynamic body: its mass, principal moments and the principal
    // frame in the body frame (the centre-of-mass frame turned onto the tensor's eigenvectors).
    // Empty text when they are usable, else what is wrong.
    std::string massProperties(const kvo::RigidBody& rigidBody, Body& body, double& mass,
                               btVector3& moments) const
    {
        const kvo::MassProperties& properties = *rigidBody.getMassProperties();
        mass = properties.getMass();
        if (!(mass > 0.0) || !std::isfinite(mass)) {
            return "a mass that is not positive and finite";
        }
        const kvo::SPDMatrix3x3& i = properties.getInertiaTensor();
        if (!i.getMatrix().isFinite()) {
            return "a non-finite inertia tensor";
        }
        btMatrix3x3 tensor(i(0, 0), i(0, 1), i(0, 2), i(1, 0), i(1, 1), i(1, 2), i(2, 0), i(2, 1),
                           i(2, 2));
        btMatrix3x3 axes;
        tensor.diagonalize(axes, 1e-14, 64);
        moments = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
        if (moments.x() < 0.0 || moments.y() < 0.0 || moments.z() < 0.0) {
            return "an inertia tensor that is not positive";
        }
        body.principalToBody = toBullet(rigidBody.getCmFrame()->getLocalMatrix()) *
                               btTransform(axes, btVector3(0, 0, 0));
        return {};
    }

    void build(Body& body)
    {
        unplace(body);
        body.serial = ++m_serials;
        body.store = ShapeStore();
        body.tags.clear();
        body.principalToBody = btTransform::getIdentity();
        const kvo::RigidBody* rigidBody = body.body.get();
        body.control = rigidBody ? rigidBody->getMotionControl() : kvo::RigidBody::STATIC;
        double mass = 0.0;
        btVector3 moments(0, 0, 0);
        std::string fault;
        if (rigidBody && !finiteState(*rigidBody)) {
            fault = "a non-finite position or velocity";
        } else if (body.diverged) {
            fault = "a non-finite state after a step";
        } else if (body.control == kvo::RigidBody::DYNAMICS) {
            fault = massProperties(*rigidBody, body, mass, moments);
        } else if (rigidBody) {
            body.principalToBody = toBullet(rigidBody->getCmFrame()->getLocalMatrix());
        }

        ShapeBuild shapes;
        shapes.dynamic = body.control == kvo::RigidBody::DYNAMICS;
        shapes.warnedMeshes = &m_warnedMeshes;
        shapes.owner = label(body);
        auto* compound = new btCompoundShape(false);
        body.store.shapes.emplace_back(compound);
        const btTransform bodyToPrincipal = body.principalToBody.inverse();
        const auto placeGeometry = [&](kvoCollide::Geometry& geometry) {
            const kvoCollide::Shape* shape = geometry.getShape();
            if (!shape || !geometry.getEnableCollisions()) {
                return;
            }
            if (btCollisionShape* built = buildShape(*shape, body.store, shapes)) {
                body.tags.push_back(
                    std::make_unique<GeometryTag>(GeometryTag{&geometry, &m_rules}));
                built->setUserPointer(body.tags.back().get());
                compound->addChildShape(bodyToPrincipal * toBullet(geometry.getLocalTransform()) *
                                            toBullet(shape->getLocalTransform()),
                                        built);
            }
        };
        if (rigidBody) {
            for (const auto& geometry : rigidBody->getGeometries()) {
                placeGeometry(*geometry);
            }
        } else {
            placeGeometry(*body.geometry);
        }
        if (fault.empty()) {
            fault = shapes.fault;
        }
        if (!fault.empty()) {
            VELMORA_LOG_ERROR("{} has {}: the solver holds it static", label(body), fault);
            body.control = kvo::RigidBody::STATIC;
            if (rigidBody && !finiteState(*rigidBody)) {
                return; // nowhere to place it
            }
        }
        const bool dynamic = body.control == kvo::RigidBody::DYNAMICS;
        btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0.0, nullptr, compound,
                                                      dynamic ? moments : btVector3(0, 0, 0));
        body.solved = std::make_unique<btRigidBody>(info);
        int flags =
            body.solved->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (body.control == kvo::RigidBody::KINEMATICS) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        body.solved->setCollisionFlags(flags);
        body.solved->setActivationState(DISABLE_DEACTIVATION);
        body.solved->setWorldTransform(worldTransform(poseFrame(rigidBody, body.geometry.get())) *
                                       body.principalToBody);
        m_world.addRigidBody(body.solved.get());
    }

    void pushState(Body& body, double timeStep)
    {
        if (!body.solved) {
            return;
        }
        const btTransform pose =
            worldTransform(poseFrame(body.body.get(), body.geometry.get())) * body.principalToBody;
        body.solved->setInterpolationWorldTransform(pose);
        if (body.control == kvo::RigidBody::STATIC) {
            body.solved->setWorldTransform(pose);
            return;
        }
        const btVector3 velocity = toBullet(body.body->getVelocity());
        const btVector3 angularVelocity = toBullet(body.body->getAngularVelocity());
        if (body.control == kvo::RigidBody::KINEMATICS) {
            // The solver reads a kinematic body's velocities from where it moves in the step.
            btTransform next;
            btTransformUtil::integrateTransform(pose, velocity, angularVelocity, timeStep, next);
            body.solved->setWorldTransform(next);
            return;
        }
        body.solved->setWorldTransform(pose);
        body.solved->setLinearVelocity(velocity);
        body.solved->setAngularVelocity(angularVelocity);
    }

    // The body's pose and velocities after the step; a dynamic body's accelerations are the
    // change of its velocities over the step.
    void writeBack(Body& body, double timeStep)
    {
        if (!body.solved || body.control == kvo::RigidBody::STATIC) {
            return;
        }
        const btTransform& pose = body.solved->getWorldTransform();
        const btVector3& velocity = body.solved->getLinearVelocity();
        const btVector3& angularVelocity = body.solved->getAngularVelocity();
        const bool finite = std::isfinite(pose.getOrigin().length2()) &&
                            std::isfinite(pose.getRotation().length2()) &&
                            std::isfinite(velocity.length2()) &&
                            std::isfinite(angularVelocity.length2());
        if (!finite) {
            body.diverged = true;
            body.rebuild = true;
            return;
        }
        kvo::Frame* frame = body.body->getFrame();
        const btTransform local =
            worldTransform(frame->getParent()).inverse() * pose * body.principalToBody.inverse();
        frame->setLocalRotate(toKvo(local.getRotation()));
        frame->setLocalTranslate(toKvo(local.getOrigin()));
        if (body.control == kvo::RigidBody::DYNAMICS) {
            const double rate = timeStep > 0.0 ? 1.0 / timeStep : 0.0;
            body.body->setAcceleration((toKvo(velocity) - body.body->getVelocity()) * rate);
            body.body->setAngularAcceleration(
                (toKvo(angularVelocity) - body.body->getAngularVelocity()) * rate);
            body.body->setVelocity(toKvo(velocity));
            body.body->setAngularVelocity(toKvo(angularVelocity));
        }
    }

    // Where a joint holds one side: the solver body (the fixed world body for none) and the
    // attachment frame in that body's principal frame; null when the body is not in the world.
    // The serial of the solver body is 0 for the world.
    btRigidBody* attach(const kvo::Attachment& attachment, btTransform& frame,
                        std::uint64_t& serial) const
    {
        const kvo::RigidBody* rigidBody = attachment.getRigidBody();
        serial = 0;
        if (!rigidBody) {
            frame = worldTransform(attachment.getFrame());
            return &btTypedConstraint::getFixedBody();
        }
        const auto it = m_byKey.find(rigidBody);
        if (it == m_byKey.end() || !it->second->solved) {
            return nullptr;
        }
        frame = it->second->principalToBody.inverse() *
                toBullet(attachment.getFrame()->getLocalMatrix());
        serial = it->second->serial;
        return it->second->solved.get();
    }

    // A joint on a six-degree-of-freedom constraint: each enabled ordinary row locks its axis
    // of the attachment frames (translations 0 to 2, rotations 3 to 5), every other axis is
    // free; a locked axis is as soft as its row's compliance and damping make it. The joined
    // bodies do not collide with each other. The solver joint is made once and kept while
    // both its bodies stay the same solver bodies (adding and removing joints costs the solver
    // a search through all of them); frames, limits, springs and motors are set at every step.
    void join(const kvo::Constraint& constraint, double timeStep)
    {
        const kvo::AttachmentPair& pair = *constraint.getAttachmentPair();
        btTransform frame1;
        btTransform frame2;
        std::uint64_t serial1 = 0;
        std::uint64_t serial2 = 0;
        btRigidBody* body1 = attach(*pair.getAttachment(0), frame1, serial1);
        btRigidBody* body2 = attach(*pair.getAttachment(1), frame2, serial2);
        if (!constraint.getEnable() || !body1 || !body2 || body1 == body2) {
            return;
        }
        auto [it, added] = m_jointsByConstraint.try_emplace(&constraint, nullptr);
        if (added) {
            m_joints.push_back(std::make_unique<Joint>());
            it->second = m_joints.back().get();
            it->second->constraint = const_cast<kvo::Constraint*>(&constraint);
        }
        Joint& joint = *it->second;
        joint.seen = true;
        if (joint.solved && (joint.serial1 != serial1 || joint.serial2 != serial2)) {
            unjoin(joint);
        }
        if (!joint.solved) {
            // In this order the solver's coordinates are the joint's own: the first body's
            // attachment frame measured against the second's.
            joint.solved = std::make_unique<btGeneric6DofSpring2Constraint>(*body1, *body2, frame1,
                                                                            frame2, RO_XYZ);
            joint.solved->setUserConstraintPtr(&joint);
            joint.feedback = btJointFeedback();
            joint.solved->setJointFeedback(&joint.feedback);
            joint.solved->enableFeedback(true);
            joint.serial1 = serial1;
            joint.serial2 = serial2;
            joint.solved->setOverrideNumSolverIterations(jointIterations);
            m_world.addConstraint(joint.solved.get(), true);
        }
        configureJoint(constraint, *joint.solved, frame1, frame2, joint.mainAngle, timeStep,
                       joint.feedback.m_appliedForceBodyA.length());
    }

    // The coordinates, speeds and controller forces the step leaves in the joints, read from
    // the bodies as written back (see JointState.h).
    void writeJointStates()
    {
        for (const kvo::Constraint* constraint : m_constraints) {
            const auto found = m_jointsByConstraint.find(constraint);
            const Joint* joint = found != m_jointsByConstraint.end() ? found->second : nullptr;
            // What the step did is written back into the joint, as into the bodies.
            writeJointState(const_cast<kvo::Constraint&>(*constraint),
                            joint && joint->solved ? &joint->feedback : nullptr);
        }
    }

    void unjoin(Joint& joint)
    {
        if (joint.solved) {
            m_world.removeConstraint(joint.solved.get());
            joint.solved.reset();
        }
    }

    // Declared in construction order: the world uses all before it.
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    PairBound m_pairBound;

    const kvoSDK::Simulation* m_simulation = nullptr;
    ContactRules m_rules;
    DataKinds m_dataKinds;
    // In the order first met; the map finds them by body or free geometry.
    std::vector<std::unique_ptr<Body>> m_bodies;
    std::unordered_map<const void*, Body*> m_byKey;
    std::set<const kvoCollide::Shape*> m_warnedMeshes;
    std::uint64_t m_serials = 0;
    // The constraints met by the last sync, in assembly order; their joints in the order first
    // met, found by constraint.
    std::vector<const kvo::Constraint*> m_constraints;
    std::vector<std::unique_ptr<Joint>> m_joints;
    std::unordered_map<const kvo::Constraint*, Joint*> m_jointsByConstraint;
};

BulletBackend::BulletBackend()
{
    installFailingAllocator();
}

BulletBackend::~BulletBackend() = default;

void BulletBackend::setMaxOverlappingPairs(std::size_t pairs)
{
    m_maxOverlappingPairs = pairs;
    if (m_world) {
        m_world->setMaxOverlappingPairs(pairs);
    }
}

void BulletBackend::step(kvoSDK::Simulation& simulation, double timeStep)
{
    try {
        if (!m_world || m_world->simulation() != &simulation) {
            m_world = std::make_unique<World>(m_maxOverlappingPairs);
            m_world->bind(simulation);
        }
        m_world->step(simulation, timeStep);
    } catch (const PairBound::Exceeded&) {
        // Raised from inside the broad phase, before anything moved: the bodies were not
        // written back, and the solver's world is let go of.
        const std::size_t pairs = m_world->overlappingPairs();
        m_world.reset();
        throw kvoSDK::StepError("the step is refused: the bodies' boxes overlap in " +
                                std::to_string(pairs) + " pairs, more than the " +
                                std::to_string(m_maxOverlappingPairs) + " a step takes");
    } catch (const std::bad_alloc&) {
        m_world.reset();
        throw kvoSDK::StepError("the step is refused: the heap is spent");
    }
}

} // namespace kvoBullet
