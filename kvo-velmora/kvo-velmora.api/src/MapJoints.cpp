// Joints: each mate becomes one engine joint between the bodies of its two mate connectors,
// attached at the connectors' frames, with its solve type, compliance, damping, play and the
// friction of its free degrees of freedom.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "ClassTest.h"
#include "kvovelmora/EngineName.h"
#include "kvovelmora/JointCompliance.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/Math/Values.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics/Interactions/Dissipation/AsymmetricLimitFriction.h"
#include "velmora/Physics/Interactions/Dissipation/ConstantLimitFriction.h"
#include "velmora/Physics/Interactions/Dissipation/DefaultDryFriction.h"
#include "velmora/Physics/Interactions/Dissipation/DefaultFriction.h"
#include "velmora/Physics/Interactions/Interaction.h"
#include "velmora/Physics3D/Bodies/Body.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Charges/RedirectedMateConnector.h"
#include "velmora/Physics3D/Interactions/Ball.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantCylindricalClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantHingeClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantLockClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantPrismaticClearance.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/Lock.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <typeinfo>
#include <utility>

namespace kvovelmora {

namespace {

namespace Values = velmora::Math::Values;
using velmora::Physics3D::Charges::MateConnector;
using velmora::Physics3D::Charges::RedirectedMateConnector;
namespace Dissipation = velmora::Physics::Interactions::Dissipation;

// The components of a connector's vector, or the bundle's default where an object of another
// class left it empty.
Values::Vector3 vectorOr(const velmora::Math::Vec3* vector, const Values::Vector3& fallback)
{
    return vector ? Values::Vector3{vector->x(), vector->y(), vector->z()} : fallback;
}

// A vector that points somewhere: every component finite, not all of them zero.
bool hasDirection(const Values::Vector3& vector)
{
    // The finite test has to come first: a NaN component compares unequal to zero, so the zero
    // test alone would accept it as a direction.
    const bool finite =
        std::isfinite(vector.x) && std::isfinite(vector.y) && std::isfinite(vector.z);
    return finite && (vector.x != 0.0 || vector.y != 0.0 || vector.z != 0.0);
}

// The object a connector belongs to: a redirected connector's parent, else its owner.
std::shared_ptr<velmora::Core::Object> holderOf(const MateConnector& connector)
{
    // The redirected class is tried first because such a connector is a mate connector too and may
    // well have an owner. Where it is declared does not matter to the joint; what it is redirected
    // to decides the body and the frame.
    if (const auto* redirected = modelAs<RedirectedMateConnector>(&connector)) {
        return redirected->redirected_parent();
    }
    return connector.getOwner();
}

// The solve type of one `kvo_solve_type` annotation naming one; none for anything else.
std::optional<int> solveTypeOf(const velmora::Core::Object& interaction)
{
    static constexpr std::array<std::pair<const char*, int>, 3> solveTypes{
        {{"DIRECT", 1}, {"DIRECT_AND_ITERATIVE", 5}, {"ITERATIVE", 4}}};
    const auto annotations = interaction.findAnnotations("kvo_solve_type");
    // Two annotations give none even when they agree. With no value here, createJoint leaves the
    // joint at the solve type the engine gave it.
    if (annotations.size() != 1 || !annotations.front()->isString()) {
        return std::nullopt;
    }
    for (const auto& [text, type] : solveTypes) {
        if (annotations.front()->stringEquals(text)) {
            return type;
        }
    }
    return std::nullopt;
}

// A range of the two limits in order.
kvo::RangeReal ordered(double lower, double upper)
{
    // Limits of 5 and -3 become the range from -3 to 5, so callers may pass them in either order.
    return lower > upper ? kvo::RangeReal(upper, lower) : kvo::RangeReal(lower, upper);
}

// Whether mapConstraintFriction enables a controller for the friction. It leaves any other
// disabled, as the joint makes it on first request: such a controller need not be made.
bool isMappedFriction(const Dissipation::DefaultFriction* friction)
{
    // Keep this list in step with the branches of mapConstraintFriction. A friction class handled
    // there but missing here would be skipped for hinges and prismatics, since mapOneDofMate asks
    // here before it requests a controller.
    return modelAs<Dissipation::DefaultDryFriction>(friction) ||
           modelAs<Dissipation::AsymmetricLimitFriction>(friction) ||
           modelAs<Dissipation::ConstantLimitFriction>(friction);
}

// The engine name and the mate's flexibility and dissipation, the same for every joint.
template <typename Joint, typename Mate>
void nameAndSoften(Joint& joint, const Mate& mate)
{
    // createJoint returns the joint unnamed, so a mate's joint gets its engine name only through
    // this call.
    joint.setName(VelmoraToKvoMapper::mapName(engineName(mate)));
    applyFlexibilityAndDissipation(joint, mate);
}

} // namespace

// Finds the body through the connector's holder, so a redirected connector gives the body of its
// redirected parent. An empty result is no failure by itself: createJoint passes it on as a null
// body, which is the world's side of the joint.
kvo::RigidBodyRef VelmoraToKvoMapper::connectorBody(const MateConnectorPtr& connector) const
{
    if (!connector) {
        return {};
    }
    const auto holder = holderOf(*connector);
    const velmora::Core::Object* held = holder.get();
    // The exact type is compared because a cast would also accept classes derived from Body,
    // whereas the warning concerns an object that is a Body and nothing more. The null test must
    // stay in front: typeid of a dereferenced null pointer throws.
    if (held && typeid(*held) == typeid(velmora::Physics3D::Bodies::Body) &&
        modelAs<RedirectedMateConnector>(connector.get())) {
        VELMORA_LOG_WARN("Mate connector {} is redirected to a plain Body, not to a rigid body; "
                         "its side of the joint is attached to the world",
                         connector->getName());
    }
    return lookupKvoRigidBody(modelPointerAs<velmora::Physics3D::Bodies::RigidBody>(holder));
}

// Builds the connector's frame in three stages: place it under its system's frame if a system
// holds it, turn it so that its axes follow the connector's, then flatten the result into a frame
// without a parent. The connector must not be null; createJoint checks that before calling.
kvo::FrameRef VelmoraToKvoMapper::mapMateConnectorToFrame(const MateConnectorPtr& connector)
{
    kvo::FrameRef frame = new kvo::Frame();
    const auto owner = connector->getOwner();
    // This looks at the owner, not at the holder, so a redirected connector is judged by where it
    // is declared. The report does not stop the mapping.
    if (owner && !modelAs<velmora::Physics3D::System>(owner.get()) &&
        !modelAs<velmora::Physics3D::Bodies::RigidBody>(owner.get())) {
        reportAt(velmora::kvoerror::MisplacedMateConnector, *connector, connector->getName());
    }
    // Only a system as holder supplies a parent frame. For a body's connector the frame stays
    // without one, which keeps its placement relative to the body. A system's frame must be in
    // m_systemFrames by now, or the connector's local values are used as they are.
    if (const auto system = modelPointerAs<velmora::Physics3D::System>(holderOf(*connector))) {
        const auto found = m_systemFrames.find(system);
        if (found != m_systemFrames.end()) {
            frame->setParent(found->second.get());
        }
    }
    // The order is position, normal, main axis; the indices 0, 1 and 2 below depend on it.
    const std::array<const velmora::Math::Vec3*, 3> vectors{
        connector->position_ref(), connector->normal_ref(), connector->main_axis_ref()};
    const Values::Vector3 position = vectorOr(vectors[0], {0.0, 0.0, 0.0});
    frame->setLocalTranslate(kvo::Vec3(position.x, position.y, position.z));
    for (const auto& [member, vector] :
         {std::pair{"main_axis", vectors[2]}, std::pair{"normal", vectors[1]}}) {
        // A missing vector is not reported, as the defaults used for it further down do have a
        // direction. The empty fallback is never used here because the null test precedes it.
        if (vector != nullptr && !hasDirection(vectorOr(vector, {}))) {
            reportAtMember(velmora::kvoerror::MateConnectorAxisWithoutDirection, member, *connector,
                           connector->getName() + "." + member);
        }
    }

    // The frame's z axis along the main axis, its x axis along the part of the normal across it.
    const Values::Vector3 normal = vectorOr(vectors[1], {1.0, 0.0, 0.0});
    // The main axis takes precedence and is only normalized, while the normal gives up its part
    // along it. With main axis (0, 0, 1) and normal (1, 0, 1) the dot product is 1, the difference
    // (1, 0, 0), and that becomes the x axis. The two vectors therefore need not be perpendicular
    // in the model.
    const Values::Vector3 mainAxis = Values::normal(vectorOr(vectors[2], {0.0, 0.0, 1.0}));
    const Values::Vector3 across = Values::normal(
        Values::difference(normal, Values::scaled(mainAxis, Values::dot(normal, mainAxis))));
    // A normal along the main axis leaves nothing across it to point x at. For normal (0, 0, 2)
    // and main axis (0, 0, 1) the difference above is zero, and the normalized dot product is 1,
    // which is reported.
    if (std::abs(Values::dot(Values::normal(normal), mainAxis) - 1.0) <
        std::numeric_limits<double>::epsilon()) {
        reportAt(velmora::kvoerror::ParallelMateConnectorAxes, *connector);
    }
    // The first rotation settles z but leaves x anywhere across the main axis. The angle measures
    // what x still lacks, signed about the main axis. With main axis (0, 0, 1) and normal (0, 1,
    // 0), z is already in place, x lies at (1, 0, 0), and a quarter turn about z remains.
    const Values::Quaternion toMainAxis = Values::fromTo({0.0, 0.0, 1.0}, mainAxis);
    const double angle =
        Values::angleBetweenVectors(Values::rotate(toMainAxis, {1.0, 0.0, 0.0}), across, mainAxis);
    // The angle was measured after toMainAxis had been applied, so that rotation is the right-hand
    // factor and acts first. Swapping the factors would turn about the main axis before z has
    // reached it.
    const Values::Quaternion rotation =
        Values::product(Values::angleAxis(angle, mainAxis), toMainAxis);
    // The scalar part goes last in the engine's quaternion.
    frame->setLocalRotate(kvo::Quat(rotation.x, rotation.y, rotation.z, rotation.w));

    // The attachment holds the connector frame as the frame chain gives it, without a parent: a
    // body's connector in the body's terms, a system's in world terms.
    const kvo::Vec3 translation = frame->getMatrix().getTranslate();
    const kvo::Quat attachmentRotation = frame->getRotate();
    // Both values are read before the parent is removed, because afterwards the chain no longer
    // contains the system's frame. For a system shifted by (0, 0, 2) without rotation, a connector
    // at (1, 0, 0) ends up attached at (1, 0, 2).
    frame->setParent(nullptr);
    frame->setLocalTranslate(translation);
    frame->setLocalRotate(attachmentRotation);
    return frame;
}

// Resolves the first two charges to bodies and frames, reports mates that cannot hold anything
// sensible, and makes the joint in spite of such reports. The result has neither a name nor a
// place in an assembly; that is left to the callers. The interaction need not be a mate:
// mapInteraction1DOF calls this for motors, ranges and springs that found no mate to act on.
template <typename Joint>
kvo::ref_ptr<Joint> VelmoraToKvoMapper::createJoint(const InteractionPtr& interaction,
                                                    const std::string& name,
                                                    const SystemPtr& system)
{
    const auto charges = interaction->charges();
    std::array<MateConnectorPtr, 2> connectors;
    std::array<kvo::RigidBodyRef, 2> bodies;
    std::array<kvo::FrameRef, 2> frames;
    bool redirected = false;
    // A charge that is absent, or is no mate connector, leaves its connector, body and frame
    // empty. The code below reads those empty slots as the world's side.
    for (std::size_t i = 0; i < 2 && i < charges.size(); ++i) {
        connectors[i] = modelPointerAs<MateConnector>(charges[i]);
        bodies[i] = connectorBody(connectors[i]);
        redirected = redirected || modelAs<RedirectedMateConnector>(connectors[i].get()) != nullptr;
    }
    // A joint with the world on both sides moves nothing, hence the error. Redirected connectors
    // are exempt; connectorBody has its own warning for one that leads to a plain Body.
    if (!bodies[0] && !bodies[1] && !redirected) {
        reportErrorFromKey(name, velmora::kvoerror::InteractionWithoutRigidBody, *system);
    }
    // Made all the same: the solver holds no body against itself.
    if (bodies[0] && bodies[0] == bodies[1]) {
        // The test for a body in the condition keeps two empty sides, both the world, from being
        // taken for one shared body.
        reportAtMember(velmora::kvoerror::JointOnOneBody, "charges", *interaction, name);
    }
    // Frames are made from the connectors, not from the bodies, so a connector on the world's side
    // still gets one. A missing connector keeps a null frame.
    for (std::size_t i = 0; i < 2; ++i) {
        if (connectors[i]) {
            frames[i] = mapMateConnectorToFrame(connectors[i]);
        }
    }

    // The engine reads a joint's value as its first attachment measured against its second: with
    // the second connector's side first, it is the turn from the first connector to the second
    // about the first's main axis (the second's slide along it), the value Snap starts the joint
    // at, whichever side is the world's. A mate of one connector holds its body to the world's
    // origin, the body first.
    kvo::ref_ptr<Joint> joint;
    // The test is on the second connector, not on its body. A first connector on a body and a
    // second one in a system take the other branch, which passes a null body first together with
    // the second connector's frame, so the value keeps its sign.
    if (bodies[0] && !connectors[1]) {
        joint = new Joint(bodies[0].get(), frames[0].get(), nullptr, frames[1].get());
    } else {
        joint = new Joint(bodies[1].get(), frames[1].get(), bodies[0].get(), frames[0].get());
    }
    joint->setEnable(interaction->enabled());
    // Without a usable annotation the setter is not called at all, so the engine's own choice
    // stands.
    if (const std::optional<int> solveType = solveTypeOf(*interaction)) {
        joint->setSolveType(*solveType);
    }
    // recordMate reads the first charge, so an empty list must not reach it. A joint made for an
    // interaction that is no mate stays unrecorded, and later motors, ranges and springs will not
    // find it.
    if (!charges.empty() && modelAs<velmora::Physics3D::Interactions::Mate>(interaction.get())) {
        recordMate(*interaction, charges, joint.get());
    }
    return joint;
}

// Files the mate under its first charge so that findMateForInteraction can look up the joint a
// motor, range or spring should act on. Mates sharing a first charge form a chain of indices
// through m_mappedMates, in the order they were made; the lookup walks it from the front and takes
// the first match. Mates must therefore be mapped before the interactions that act on them. The
// records compare model objects by address, so those objects have to outlive them.
void VelmoraToKvoMapper::recordMate(
    const velmora::Physics::Interactions::Interaction& mate,
    const std::vector<std::shared_ptr<velmora::Physics::Charges::Charge>>& charges,
    kvo::Constraint* joint)
{
    namespace Mates = velmora::Physics3D::Interactions;
    // The index is that of the record appended below, so nothing may be added to m_mappedMates in
    // between.
    const std::size_t index = m_mappedMates.size();
    const auto [chain, first] =
        m_connectorToMate.try_emplace(charges.front().get(), MateChain{index, index});
    // An existing chain is left untouched by try_emplace and is extended here. If mates 0, 2 and 5
    // share their first charge, the chain starts as first 0, last 0; mate 2 sets the next of 0 to
    // 2, mate 5 sets the next of 2 to 5, and the chain ends as first 0, last 5.
    if (!first) {
        m_mappedMates[chain->second.last].next = index;
        chain->second.last = index;
    }
    MappedMate& recorded = m_mappedMates.emplace_back();
    recorded.mate = &mate;
    // The count is kept beside the pointer because a null second charge alone could mean either
    // one charge or two with an empty second. The lookup requires both to match, and in this
    // order: a motor on charges B, A does not find a mate on A, B.
    recorded.secondCharge = charges.size() > 1 ? charges[1].get() : nullptr;
    recorded.chargeCount = charges.size();
    recorded.hinge = modelAs<Mates::Hinge>(&mate) != nullptr;
    recorded.prismatic = modelAs<Mates::Prismatic>(&mate) != nullptr;
    recorded.cylindrical = modelAs<Mates::Cylindrical>(&mate) != nullptr;
    // Each cast gives null when the joint is not of that kind. mapInteraction1DOF then makes a
    // separate joint, even if the mate's model class would fit.
    recorded.oneDof = dynamic_cast<kvo::Constraint1DOF*>(joint);
    recorded.twoDof = dynamic_cast<kvo::Constraint2DOF*>(joint);
}

// Every joint class a model interaction can become; motors, ranges and springs make hinges and
// prismatics of their own.
template kvo::HingeRef VelmoraToKvoMapper::createJoint<kvo::Hinge>(const InteractionPtr&,
                                                                   const std::string&,
                                                                   const SystemPtr&);
template kvo::SlackHingeJointRef
VelmoraToKvoMapper::createJoint<kvo::SlackHingeJoint>(const InteractionPtr&, const std::string&,
                                                      const SystemPtr&);
// The template's body is in this source file, but the mapping of motors, ranges and springs uses
// it for hinges and prismatics from another one. Without these explicit instantiations that use
// would fail to link.
template kvo::PrismaticRef VelmoraToKvoMapper::createJoint<kvo::Prismatic>(const InteractionPtr&,
                                                                           const std::string&,
                                                                           const SystemPtr&);
template kvo::SlackPrismaticJointRef
VelmoraToKvoMapper::createJoint<kvo::SlackPrismaticJoint>(const InteractionPtr&, const std::string&,
                                                          const SystemPtr&);
template kvo::CylindricalJointRef
VelmoraToKvoMapper::createJoint<kvo::CylindricalJoint>(const InteractionPtr&, const std::string&,
                                                       const SystemPtr&);
template kvo::SlackCylindricalJointRef
VelmoraToKvoMapper::createJoint<kvo::SlackCylindricalJoint>(const InteractionPtr&,
                                                            const std::string&, const SystemPtr&);
template kvo::BallJointRef VelmoraToKvoMapper::createJoint<kvo::BallJoint>(const InteractionPtr&,
                                                                           const std::string&,
                                                                           const SystemPtr&);
template kvo::LockJointRef VelmoraToKvoMapper::createJoint<kvo::LockJoint>(const InteractionPtr&,
                                                                           const std::string&,
                                                                           const SystemPtr&);
template kvo::SlackLockJointRef
VelmoraToKvoMapper::createJoint<kvo::SlackLockJoint>(const InteractionPtr&, const std::string&,
                                                     const SystemPtr&);

// Sets the controller according to the friction's class: dry friction gives a coefficient, the two
// limit classes give a force range.
void VelmoraToKvoMapper::mapConstraintFriction(kvo::FrictionController& controller,
                                               const FrictionPtr& friction)
{
    // Enabled up front for the three known classes; the last branch takes it back.
    controller.setEnable(true);
    if (const auto* dry = modelAs<Dissipation::DefaultDryFriction>(friction.get())) {
        controller.setFrictionCoefficient(dry->coefficient());
    } else if (const auto* asymmetric =
                   modelAs<Dissipation::AsymmetricLimitFriction>(friction.get())) {
        controller.setMinimumStaticFrictionForceRange(
            ordered(asymmetric->negative_limit(), asymmetric->positive_limit()));
    } else if (const auto* constant = modelAs<Dissipation::ConstantLimitFriction>(friction.get())) {
        // A limit of 2 gives the range from -2 to 2. A limit of -2 gives the same one, as the
        // swapped ends are put in order.
        controller.setMinimumStaticFrictionForceRange(
            ordered(-constant->limit(), constant->limit()));
    } else {
        // Reached from mapCylindricalMate, which calls without asking isMappedFriction first.
        // mapOneDofMate filters such frictions out beforehand.
        controller.setEnable(false);
    }
}

// Shared by hinges and prismatics, which have one free degree of freedom and so one friction. The
// controller is requested only once the friction is known to be mapped, because the request itself
// creates it.
template <typename Joint, typename Mate>
kvo::ref_ptr<Joint> VelmoraToKvoMapper::mapOneDofMate(const std::shared_ptr<Mate>& mate,
                                                      const std::string& name,
                                                      const SystemPtr& system)
{
    const kvo::ref_ptr<Joint> joint = createJoint<Joint>(mate, name, system);
    nameAndSoften(*joint, *mate);
    if (isMappedFriction(mate->friction_ref())) {
        if (kvo::FrictionController* friction = joint->getFrictionController()) {
            mapConstraintFriction(*friction, mate->friction());
        }
    }
    return joint;
}

kvo::HingeRef VelmoraToKvoMapper::mapHingeMate(const HingePtr& hinge, const std::string& name,
                                               const SystemPtr& system)
{
    return mapOneDofMate<kvo::Hinge>(hinge, name, system);
}

kvo::PrismaticRef VelmoraToKvoMapper::mapPrismaticMate(const PrismaticPtr& prismatic,
                                                       const std::string& name,
                                                       const SystemPtr& system)
{
    return mapOneDofMate<kvo::Prismatic>(prismatic, name, system);
}

kvo::CylindricalJointRef VelmoraToKvoMapper::mapCylindricalMate(const CylindricalPtr& cylindrical,
                                                                const std::string& name,
                                                                const SystemPtr& system)
{
    const kvo::CylindricalJointRef joint =
        createJoint<kvo::CylindricalJoint>(cylindrical, name, system);
    nameAndSoften(*joint, *cylindrical);
    // Index 0 is the slide and 1 the turn, the same numbering mapInteraction1DOF uses for the
    // controllers of a cylindrical joint. Exchanging them would put each friction on the other
    // motion.
    kvo::FrictionController* translational = joint->getFrictionController(0);
    kvo::FrictionController* rotational = joint->getFrictionController(1);
    // The two are handled together: if either controller is missing, neither friction is mapped.
    if (translational && rotational) {
        mapConstraintFriction(*translational, cylindrical->friction_translational());
        mapConstraintFriction(*rotational, cylindrical->friction_rotational());
    }
    return joint;
}

kvo::BallJointRef VelmoraToKvoMapper::mapBallMate(const BallPtr& ball, const std::string& name,
                                                  const SystemPtr& system)
{
    const kvo::BallJointRef joint = createJoint<kvo::BallJoint>(ball, name, system);
    nameAndSoften(*joint, *ball);
    return joint;
}

kvo::LockJointRef VelmoraToKvoMapper::mapLockMate(const LockPtr& lock, const std::string& name,
                                                  const SystemPtr& system)
{
    // A lock leaves no degree of freedom free, so there is no friction to map.
    const kvo::LockJointRef joint = createJoint<kvo::LockJoint>(lock, name, system);
    nameAndSoften(*joint, *lock);
    return joint;
}

// Makes a joint with play from the mate and its clearance. The Clearance argument names the one
// clearance family that fits the joint class, and each mapSlack method below supplies its pair.
template <typename SlackJoint, typename Clearance, typename Mate>
kvo::ref_ptr<SlackJoint> VelmoraToKvoMapper::mapSlackMate(const std::shared_ptr<Mate>& mate,
                                                          const std::string& name,
                                                          const SystemPtr& system)
{
    const kvo::ref_ptr<SlackJoint> joint = createJoint<SlackJoint>(mate, name, system);
    // A mate without a clearance, or with one of another class, gives null here. The joint is then
    // kept as it was made, without a warning; the warning below is for a fitting clearance whose
    // values are refused.
    const auto clearance = std::dynamic_pointer_cast<Clearance>(mate->clearance());
    if (clearance && !applySlackParameters(*joint, *clearance)) {
        VELMORA_LOG_WARN("The clearance of {} is refused: its distances and angle must be finite "
                         "and not negative; the joint has no play",
                         mate->getName());
    }
    nameAndSoften(*joint, *mate);
    return joint;
}

kvo::SlackHingeJointRef VelmoraToKvoMapper::mapSlackHingeMate(const HingePtr& hinge,
                                                              const std::string& name,
                                                              const SystemPtr& system)
{
    // The mate is still a Hinge to recordMate, so a motor or range on the same connectors looks
    // for this joint just as it would for a hinge without play.
    return mapSlackMate<kvo::SlackHingeJoint,
                        velmora::Physics3D::Interactions::Clearance::ConstantHingeClearance>(
        hinge, name, system);
}

kvo::SlackPrismaticJointRef VelmoraToKvoMapper::mapSlackPrismaticMate(const PrismaticPtr& prismatic,
                                                                      const std::string& name,
                                                                      const SystemPtr& system)
{
    return mapSlackMate<kvo::SlackPrismaticJoint,
                        velmora::Physics3D::Interactions::Clearance::ConstantPrismaticClearance>(
        prismatic, name, system);
}

kvo::SlackCylindricalJointRef
VelmoraToKvoMapper::mapSlackCylindricalMate(const CylindricalPtr& cylindrical,
                                            const std::string& name, const SystemPtr& system)
{
    // Motors and ranges can share this joint only if it passes recordMate's cast to a constraint
    // of two degrees of freedom; otherwise they get joints of their own.
    return mapSlackMate<kvo::SlackCylindricalJoint,
                        velmora::Physics3D::Interactions::Clearance::ConstantCylindricalClearance>(
        cylindrical, name, system);
}

kvo::SlackLockJointRef VelmoraToKvoMapper::mapSlackLockMate(const LockPtr& lock,
                                                            const std::string& name,
                                                            const SystemPtr& system)
{
    return mapSlackMate<kvo::SlackLockJoint,
                        velmora::Physics3D::Interactions::Clearance::ConstantLockClearance>(
        lock, name, system);
}

} // namespace kvovelmora
