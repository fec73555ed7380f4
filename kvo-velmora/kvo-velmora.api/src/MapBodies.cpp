// Rigid bodies: their mass properties, frames, initial velocities, motion control and
// geometries.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "PhysicalRange.h"
#include "ValueText.h"
#include "kvovelmora/EngineName.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "kvo/SPDMatrix3x3.h"
#include "velmora/Math/Matrix3x3.h"
#include "velmora/Physics3D/Bodies/Inertia.h"
#include "velmora/Physics3D/Bodies/RigidBodyKinematics.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Placement.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kvovelmora {

namespace {

using velmora::Physics3D::Bodies::Inertia;

// What the engine is asked to generate (kvo::MassProperties::AutoGenerateFlags).
constexpr std::uint32_t generateMass = 1;
constexpr std::uint32_t generateCmOffset = 2;
constexpr std::uint32_t generateInertia = 4;

// Motion control values of kvo::RigidBody.
constexpr int kinematicMotion = 2;
constexpr int dynamicMotion = 3;

// The mass counts as given only where the model set it above zero; the bundle's unit mass is
// no mass of the body's own.
bool isMassGiven(const Inertia& inertia)
{
    return !inertia.hasDeclaredMember("mass") && inertia.mass() > 0;
}

// A tensor counts as explicit where the model set it (a tensor made by a native declares
// nothing) with a diagonal element that is not zero; a NaN is not zero.
bool isExplicitTensor(const Inertia& inertia)
{
    const auto* tensor = inertia.tensor_ref();
    if (!tensor) {
        return false;
    }
    bool declaredOnly = true;
    for (const char* element : {"e00", "e01", "e02", "e10", "e11", "e12", "e20", "e21", "e22"}) {
        declaredOnly = declaredOnly && tensor->hasDeclaredMember(element);
    }
    return !declaredOnly && (tensor->e00() != 0.0 || tensor->e11() != 0.0 || tensor->e22() != 0.0);
}

// Sylvester's criterion, strictly, on the six elements the symmetric matrix holds.
bool isPositiveDefinite(const kvo::SPDMatrix3x3& m)
{
    const double m00 = m(0, 0);
    const double m01 = m(0, 1);
    const double m02 = m(0, 2);
    const double m11 = m(1, 1);
    const double m12 = m(1, 2);
    const double m22 = m(2, 2);
    for (const double element : {m00, m01, m02, m11, m12, m22}) {
        if (std::isnan(element)) {
            return false;
        }
    }
    const double determinant = m00 * m11 * m22 - m00 * m12 * m12 - m01 * m01 * m22 +
                               2.0 * m01 * m02 * m12 - m11 * m02 * m02;
    return m00 > 0.0 && m00 * m11 - m01 * m01 > 0.0 && determinant > 0.0;
}

kvo::SPDMatrix3x3 engineTensor(const velmora::Math::Matrix3x3& t)
{
    return kvo::SPDMatrix3x3(kvo::Matrix3x3(t.e00(), t.e01(), t.e02(), t.e10(), t.e11(), t.e12(),
                                            t.e20(), t.e21(), t.e22()));
}

// A value of the body's mass properties the engine cannot compute with, named as the model
// writes its member.
struct MassFault {
    velmora::kvoerror::Code code;
    std::string text;
};

// The first of the body's mass and inertia diagonal, given or generated, that the engine cannot
// compute with: the value itself ("crate.inertia.mass = 1e+308"), except a diagonal the engine
// generates from a mass the model gives, which is the mass's doing and names it. Nothing when
// all are within range.
std::optional<MassFault> findMassFault(const std::string& body,
                                       const kvo::MassProperties& properties)
{
    const std::string mass = body + ".inertia.mass";
    if (!isWithinPhysicalRange(properties.getMass())) {
        return MassFault{velmora::kvoerror::MassPropertiesOutOfRange,
                         valueText(mass, properties.getMass())};
    }
    const std::uint32_t generated = properties.getAutoGenerateMask();
    const bool fromGivenMass =
        (generated & generateInertia) != 0 && (generated & generateMass) == 0;
    const kvo::SPDMatrix3x3& tensor = properties.getInertiaTensor();
    const std::pair<const char*, double> diagonal[] = {
        {"e00", tensor(0, 0)}, {"e11", tensor(1, 1)}, {"e22", tensor(2, 2)}};
    for (const auto& [name, value] : diagonal) {
        if (isWithinPhysicalRange(value)) {
            continue;
        }
        if (fromGivenMass) {
            return MassFault{velmora::kvoerror::MassGivesInertiaOutOfRange,
                             valueText(mass, properties.getMass())};
        }
        return MassFault{velmora::kvoerror::MassPropertiesOutOfRange,
                         valueText(body + ".inertia.tensor." + name, value)};
    }
    return std::nullopt;
}

} // namespace

kvo::RigidBodyRef VelmoraToKvoMapper::mapBody(const RigidBodyPtr& body, kvoSDK::Assembly& assembly)
{
    kvo::RigidBodyRef engineBody = new kvo::RigidBody();
    engineBody->setName(mapName(engineName(*body)));
    // The body holds its members while they are read.
    const auto* inertia = body->inertia_ref();
    const auto* kinematics = body->kinematics_ref();
    const auto* cmTransform = kinematics ? kinematics->local_cm_transform_ref() : nullptr;
    if (inertia) {
        mapMassProperties(*engineBody, *inertia, cmTransform);
    }
    if (const auto* transform = kinematics ? kinematics->local_transform_ref() : nullptr) {
        mapLocalTransform(*engineBody->getFrame(), *transform);
    }
    if (cmTransform) {
        mapLocalTransform(*engineBody->getCmFrame(), *cmTransform);
    }
    mapVelocities(*engineBody, *body);
    engineBody->setMotionControl(body->is_dynamic() ? dynamicMotion : kinematicMotion);
    for (const auto& geometry : mapHeldGeometries(*body)) {
        engineBody->add(geometry.get(), false);
    }

    // The tensor test reads the declared members of nine elements: only a body without
    // geometries needs it.
    if (engineBody->getGeometries().empty() && !(inertia && isExplicitTensor(*inertia))) {
        reportAt(velmora::kvoerror::MissingExplicitMassProperties, *body);
        return {};
    }
    // What the model leaves to the engine comes from the geometries, all of them held now.
    engineBody->updateMassProperties();
    if (const auto fault = findMassFault(body->getName(), *engineBody->getMassProperties())) {
        if (fault->code == velmora::kvoerror::MassGivesInertiaOutOfRange && inertia) {
            reportAtMember(fault->code, "mass", *inertia, fault->text);
        } else {
            reportAt(fault->code, *body, fault->text);
        }
    }
    m_rigidBodies.emplace(body, engineBody);
    mapBodyObserverFrames(*body, assembly);
    return engineBody;
}

bool VelmoraToKvoMapper::mapMassProperties(kvo::RigidBody& body, const Inertia& inertia,
                                           const velmora::Math::AffineTransform* cmTransform)
{
    const auto owner = inertia.getOwner();
    const velmora::Core::Object& reported =
        owner ? *owner : static_cast<const velmora::Core::Object&>(inertia);
    kvo::MassProperties& properties = *body.getMassProperties();
    const double mass = inertia.mass();
    if (mass < 0.0) {
        reportAt(velmora::kvoerror::NegativeMass, reported);
        return false;
    }
    if (std::isnan(mass)) {
        reportAtMember(velmora::kvoerror::MassNotANumber, "mass", inertia);
        return false;
    }
    const bool massGiven = isMassGiven(inertia);
    if (massGiven) {
        properties.setMass(mass, false);
    }
    const bool explicitTensor = isExplicitTensor(inertia);
    const bool cmSet = !velmora::Physics3D::isDefaultTransform(cmTransform);
    if (explicitTensor) {
        const kvo::SPDMatrix3x3 tensor = engineTensor(*inertia.tensor_ref());
        if (!isPositiveDefinite(tensor)) {
            reportAt(velmora::kvoerror::InertiaNotPositiveDefinite, reported);
            return false;
        }
        properties.setInertiaTensor(tensor, false);
    }
    std::uint32_t mask = 0;
    if (!massGiven) {
        mask += generateMass;
    }
    if (!cmSet) {
        mask += generateCmOffset;
    }
    if (!explicitTensor) {
        mask += generateInertia;
    }
    properties.setAutoGenerateMask(mask);
    return true;
}

void VelmoraToKvoMapper::mapVelocities(kvo::RigidBody& engineBody,
                                       const velmora::Physics3D::Bodies::RigidBody& body)
{
    const auto* kinematics = body.kinematics_ref();
    if (kinematics == nullptr) {
        return;
    }
    namespace Values = velmora::Math::Values;
    const Values::Matrix4 transform =
        Values::affineMatrix(std::dynamic_pointer_cast<velmora::Physics3D::System>(body.getOwner())
                                 ? velmora::Physics3D::worldSystemPlacement(body)
                                 : Values::Placement{});
    // The velocity in world terms, as a vector: the rotation alone.
    const auto inWorld = [&](const velmora::Math::Vec3& velocity) {
        const Values::Vector3 rotated =
            Values::apply(transform, {velocity.x(), velocity.y(), velocity.z()}, false);
        return kvo::Vec3(rotated.x, rotated.y, rotated.z);
    };
    if (const auto* linear = kinematics->initial_local_linear_velocity_ref()) {
        engineBody.setVelocity(inWorld(*linear));
    }
    if (const auto* angular = kinematics->initial_local_angular_velocity_ref()) {
        engineBody.setAngularVelocity(inWorld(*angular));
    }
}

} // namespace kvovelmora
