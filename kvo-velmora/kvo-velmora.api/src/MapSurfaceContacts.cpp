// Surface contact definitions: the engine contact material of a contact model's two materials,
// with its elasticity, damping, friction model, adhesion and restitution.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/JointCompliance.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "kvo/BoxFrictionModel.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvoSDK/MaterialManager.h"
#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/Physics/Interactions/Adhesion/ConstantForceAdhesion.h"
#include "velmora/Physics/Interactions/Clearance/ConstantDistanceClearance.h"
#include "velmora/Physics/Interactions/Dissipation/DryBoxFriction.h"
#include "velmora/Physics/Interactions/Dissipation/DryConeFriction.h"
#include "velmora/Physics/Interactions/Dissipation/DryDepthScaledConstantNormalForceFriction.h"
#include "velmora/Physics/Interactions/Dissipation/DryScaleBoxFriction.h"
#include "velmora/Physics/Interactions/Flexibility/Rigid.h"
#include "velmora/Physics/Interactions/SurfaceContact/Model.h"
#include "velmora/Physics/Interactions/SurfaceContact/PatchElasticity.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"

#include <optional>
#include <string>
#include <utility>

namespace kvovelmora {

namespace {

using velmora::Core::Object;
namespace Dissipation = velmora::Physics::Interactions::Dissipation;

// The Young's modulus of a rigid contact.
constexpr double rigidYoungsModulus = 1e16;

// An annotation is compared with the texts in this table by stringEquals, so a solve type can be
// asked for by annotation just when it has a row here; other strings end in the warning of
// frictionSolveType.
const std::pair<const char*, kvo::FrictionModel::SolveType> frictionSolveTypes[] = {
    {"SPLIT", kvo::FrictionModel::SPLIT},
    {"DIRECT_AND_ITERATIVE", kvo::FrictionModel::DIRECT_AND_ITERATIVE},
    {"ITERATIVE", kvo::FrictionModel::ITERATIVE},
    {"DIRECT", kvo::FrictionModel::DIRECT},
};

// The solve type of the friction's one string annotation `kvo_friction_solve_type`; DIRECT
// without one, and with a warning for a string that names no solve type.
kvo::FrictionModel::SolveType frictionSolveType(const Object& friction)
{
    const auto annotations = friction.findAnnotations("kvo_friction_solve_type");
    // Two or more annotations of the key count as none: the choice would be ambiguous, so DIRECT
    // is used without a warning, as it is for a single annotation that is not a string.
    if (annotations.size() != 1 || !annotations.front()->isString()) {
        return kvo::FrictionModel::DIRECT;
    }
    for (const auto& [text, solveType] : frictionSolveTypes) {
        if (annotations.front()->stringEquals(text)) {
            return solveType;
        }
    }
    VELMORA_LOG_WARN("KVO friction solve type annotation defaults to DIRECT, {} is not supported",
                     annotations.front()->asString());
    return kvo::FrictionModel::DIRECT;
}

// The exact cone projection is on unless the friction's one `kvo_approximate_cone_friction`
// annotation is true.
bool exactConeProjection(const Object& friction)
{
    const auto annotations = friction.findAnnotations("kvo_approximate_cone_friction");
    // A single annotation has to be true to switch the exact projection off. One that is false,
    // one of another type, or two that are both true leave it on.
    return annotations.size() != 1 || !annotations.front()->isTrue();
}

// Where an oriented friction's primary direction is fixed; no frame or no direction leaves the
// friction unoriented.
struct FrictionOrientation {
    // A borrowed pointer: the frame belongs to the mapped body or geometry that
    // frictionReferenceFrame took it from.
    kvo::Frame* frame = nullptr;
    std::optional<kvo::Vec3> direction;

    // Has to hold before the direction is dereferenced; makeFrictionModel asks once and uses the
    // answer in each branch.
    bool isOriented() const { return frame != nullptr && direction.has_value(); }
};

// The engine friction model of the first kind the friction is, made with solve type DIRECT (a
// friction of no further kind: SPLIT); both cone rows take the exact-cone flag.
kvo::FrictionModelRef makeFrictionModel(const Dissipation::DefaultDryFriction& friction,
                                        const FrictionOrientation& orientation, bool exactCone)
{
    const bool oriented = orientation.isOriented();
    // The casts run from the specific kinds down to the plain cone at the end. The parameter type
    // already makes each friction a DefaultDryFriction, so the plain case can only be what is left
    // over and has to stay last.
    if (dynamic_cast<const Dissipation::DryConeFriction*>(&friction)) {
        // Held by the cone's own type rather than as a plain friction model, because the exact
        // projection is set through that type before the model is returned.
        kvo::ref_ptr<kvo::IterativeProjectedConeFriction> cone =
            oriented ? new kvo::OrientedIterativeProjectedConeFrictionModel(
                           orientation.frame, *orientation.direction, kvo::FrictionModel::DIRECT)
                     : new kvo::IterativeProjectedConeFriction(kvo::FrictionModel::DIRECT);
        cone->setEnableDirectExactConeProjection(exactCone);
        return cone;
    }
    if (dynamic_cast<const Dissipation::DryBoxFriction*>(&friction)) {
        return oriented
                   ? new kvo::OrientedBoxFrictionModel(orientation.frame, *orientation.direction)
                   : new kvo::BoxFrictionModel();
    }
    if (dynamic_cast<const Dissipation::DryScaleBoxFriction*>(&friction)) {
        return oriented ? new kvo::OrientedScaleBoxFrictionModel(orientation.frame,
                                                                 *orientation.direction)
                        : new kvo::ScaleBoxFrictionModel();
    }
    // The depth-scaled kind is looked for among the constant-force frictions, so one branch serves
    // both. With a normal force of 100 and a depth factor of 0.5 the model gets 50 and a last
    // argument of true; an unscaled friction of 100 gets 100 * 1.0 and false.
    if (const auto* constant =
            dynamic_cast<const Dissipation::DryConstantNormalForceFriction*>(&friction)) {
        const auto* scaled =
            dynamic_cast<const Dissipation::DryDepthScaledConstantNormalForceFriction*>(constant);
        const double factor = scaled ? scaled->depth_factor() : 1.0;
        // This branch makes the oriented class even for a friction without orientation, which then
        // gets a null frame and the x axis as its direction. The optional direction is read only
        // when oriented is true, since it may be empty otherwise.
        return new kvo::ConstantNormalForceOrientedBoxFrictionModel(
            constant->normal_force() * factor, oriented ? orientation.frame : nullptr,
            oriented ? *orientation.direction : kvo::Vec3(1, 0, 0), scaled != nullptr);
    }
    // A plain dry friction is a cone too, and keeps an approximate-cone annotation: the export
    // writes such a cone solved otherwise than directly as a plain dry friction.
    kvo::ref_ptr<kvo::IterativeProjectedConeFriction> plain =
        new kvo::IterativeProjectedConeFriction(kvo::FrictionModel::SPLIT);
    plain->setEnableDirectExactConeProjection(exactCone);
    return plain;
}

} // namespace

// Resolves both materials to engine materials, takes the contact material of that pair and fills
// it in: normal flexibility first, then friction, adhesion and restitution. A model without two
// materials of its own leaves the manager untouched, whereas an unsupported friction is found only
// after the contact material exists and has its flexibility. Geometries and bodies have to be
// mapped before this call for a friction's reference body or geometry to be found.
void VelmoraToKvoMapper::mapSurfaceContactDefinition(const SurfaceContactModelPtr& model)
{
    const auto material1 = model->material_1();
    const auto material2 = model->material_2();
    if (!material1 || !material2 || material1->is_default_material() ||
        material2->is_default_material()) {
        VELMORA_LOG_WARN("Surface contact model {} has no material_1 or material_2 of its own "
                         "and gets no contact material",
                         model->getName());
        return;
    }
    const kvo::MaterialRef engineMaterial1 = contactEngineMaterial(material1);
    const kvo::MaterialRef engineMaterial2 = contactEngineMaterial(material2);
    kvoSDK::MaterialManager& manager = *m_simulation->getMaterialManager();
    // Asked before getOrCreateContactMaterial, because after that call the pair has a contact
    // material in any case and a duplicate could no longer be told apart. The report does not end
    // the mapping: the later model goes on to write its own settings.
    if (manager.getContactMaterial(engineMaterial1.get(), engineMaterial2.get())) {
        reportAt(velmora::kvoerror::DuplicateSurfaceContactModel, *model);
    }
    kvo::ContactMaterial& contact =
        *manager.getOrCreateContactMaterial(engineMaterial1.get(), engineMaterial2.get());
    mapNormalFlexibility(*model, contact);

    const auto friction =
        std::dynamic_pointer_cast<Dissipation::DefaultDryFriction>(model->friction());
    // A missing friction and one of another type both come here, since the cast gives null for
    // either. Adhesion and restitution are then not mapped either, and the contact material keeps
    // the flexibility already written to it.
    if (!friction) {
        reportErrorFromKey("friction", velmora::kvoerror::InvalidFrictionModel, *model);
        VELMORA_LOG_ERROR("kvo-velmora only supports DryFriction.");
        return;
    }
    // Sets both directions at once, so it has to come before the secondary coefficient below. With
    // a coefficient of 0.8 and a secondary one of 0.3 the contact ends with 0.8 and 0.3; in the
    // reverse order both would be 0.8.
    contact.setFrictionCoefficient(friction->coefficient(),
                                   kvo::ContactMaterial::BOTH_PRIMARY_AND_SECONDARY);
    FrictionOrientation orientation;
    // Null when the friction names no reference or the reference is not mapped. The friction model
    // is still made then, just unoriented, even if a primary direction is given.
    orientation.frame = frictionReferenceFrame(*friction);
    if (const auto direction = std::dynamic_pointer_cast<velmora::Math::Vec3>(
            friction->resolveObjectPath("primary_direction"))) {
        orientation.direction = mapVec3(*direction, 1.0);
    }
    const kvo::FrictionModelRef frictionModel =
        makeFrictionModel(*friction, orientation, exactConeProjection(*friction));
    // Replaces the solve type the model was constructed with, so what frictionSolveType returns
    // holds for each kind of friction.
    frictionModel->setSolveType(frictionSolveType(*friction));
    // An optional member, read dynamically by name. Unless it holds a real number, the secondary
    // direction keeps the common coefficient set above.
    const velmora::Core::Any secondary = friction->getDynamic("secondary_coefficient");
    if (secondary.isReal()) {
        contact.setFrictionCoefficient(secondary.asReal(),
                                       kvo::ContactMaterial::SECONDARY_DIRECTION);
    }
    contact.setFrictionModel(frictionModel.get());

    const auto adhesion =
        std::dynamic_pointer_cast<velmora::Physics::Interactions::Adhesion::ConstantForceAdhesion>(
            model->adhesion());
    const auto clearance = std::dynamic_pointer_cast<
        velmora::Physics::Interactions::Clearance::ConstantDistanceClearance>(model->clearance());
    // A missing or differently typed adhesion or clearance counts as 0. Either one above 0 is
    // enough for the call, so a clearance of 0.001 without adhesion gives setAdhesion(0, 0.001);
    // with neither, the contact material keeps the adhesion settings it has.
    const double force = adhesion ? adhesion->force() : 0.0;
    const double overlap = clearance ? clearance->distance() : 0.0;
    if (force > 0 || overlap > 0) {
        contact.setAdhesion(force, overlap);
    }
    contact.setTangentialRestitution(model->tangential_restitution(),
                                     kvo::ContactMaterial::BOTH_PRIMARY_AND_SECONDARY);
    contact.setRestitution(model->normal_restitution());
}

// Returns the engine material recorded for a model material and makes one on first use. The
// duplicate check of mapSurfaceContactDefinition depends on this: it looks a pair up by its engine
// materials, so a second engine material for the same model material would make a repeated pair
// look new.
kvo::MaterialRef VelmoraToKvoMapper::contactEngineMaterial(const MaterialPtr& material)
{
    const auto found = m_materials.find(material);
    if (found != m_materials.end()) {
        return found->second;
    }
    // A material on no geometry: made once and recorded, so that one model material stays one
    // engine material for every contact model that names it.
    const kvo::MaterialRef made = mapCheckedMaterial(*material);
    m_simulation->getMaterialManager()->add(made.get());
    m_materials.emplace(material, made);
    return made;
}

// Writes elasticity and damping for the two kinds of flexibility known here, linear elastic and
// rigid. With another kind, or none, the contact material is left as it was.
void VelmoraToKvoMapper::mapNormalFlexibility(
    const velmora::Physics::Interactions::SurfaceContact::Model& model,
    kvo::ContactMaterial& contact) const
{
    namespace Flexibility = velmora::Physics::Interactions::Flexibility;
    const auto flexibility = model.normal_flexibility();
    if (const auto elastic = std::dynamic_pointer_cast<Flexibility::LinearElastic>(flexibility)) {
        contact.setYoungsModulus(elastic->stiffness());
        // The damping is optional: when none can be derived from the dissipation, the contact
        // material's own value stays.
        if (const auto damping = dampingFromDissipation(model.dissipation(), flexibility)) {
            contact.setDamping(*damping);
        }
        // Tested inside the elastic branch, so a patch elasticity is handled as a linear elastic
        // one that also turns on the contact area approach.
        if (std::dynamic_pointer_cast<
                velmora::Physics::Interactions::SurfaceContact::PatchElasticity>(flexibility)) {
            contact.setUseContactAreaApproach(true);
        }
    } else if (std::dynamic_pointer_cast<Flexibility::Rigid>(flexibility)) {
        contact.setYoungsModulus(rigidYoungsModulus);
        // A rigid contact has no dissipation read; its damping is two time steps, so a step of
        // 0.01 gives 0.02. The time step is asked for only when the simulation has a dynamics
        // system, and the damping is 0 without one.
        contact.setDamping(m_simulation->hasDynamicsSystem() ? 2 * m_simulation->getTimeStep()
                                                             : 0.0);
    }
}

// Finds the frame that the primary direction is given in. A reference body takes precedence: once
// one is named, the reference geometry is not looked at, even if the body turns out not to be
// mapped. An unmapped reference is reported and gives null, so the caller carries on with an
// unoriented friction.
kvo::Frame* VelmoraToKvoMapper::frictionReferenceFrame(const Object& friction)
{
    if (const auto body = friction.resolveObjectPath("reference_body")) {
        const kvo::RigidBodyRef mapped = lookupKvoRigidBody(
            std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(body));
        if (!mapped) {
            reportAt(velmora::kvoerror::InteractionWithoutRigidBody, friction);
            return nullptr;
        }
        return mapped->getFrame();
    }
    if (const auto geometry = friction.resolveObjectPath("reference_geometry")) {
        const auto found = m_geometries.find(
            std::dynamic_pointer_cast<velmora::Physics3D::Charges::ContactGeometry>(geometry));
        // An entry may exist with no engine geometry in it; that is reported like a missing one,
        // and the test keeps the dereference below from a null.
        if (found == m_geometries.end() || !found->second) {
            reportAt(velmora::kvoerror::InvalidGeometryInstance, friction);
            return nullptr;
        }
        return found->second->getFrame();
    }
    // Naming no reference is allowed and is not reported.
    return nullptr;
}

} // namespace kvovelmora
