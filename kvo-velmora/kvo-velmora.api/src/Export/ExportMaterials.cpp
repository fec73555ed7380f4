/*
 * Turns engine materials and contact materials into model declarations, along with the friction
 * model and the reference frame that a contact may need. Materials have to be mapped first:
 * mapEngineMaterial records the name written for each uuid in m_materialNames, and
 * mapContactMaterial returns without writing when either of its two materials is absent there.
 * collectGeometryFrames builds the frame index that is handed down through mapContactMaterial and
 * mapFriction to frictionReference. That last step also reads m_bodyPaths, m_shapePaths and
 * m_rootSystemName, so the bodies and shapes must have their paths recorded before an oriented
 * friction model can be resolved.
 */
#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"

#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

namespace kvovelmora {
namespace {

// The default branch covers DIRECT as well as values not listed, so an unknown solve type is
// written as DIRECT.
std::string frictionSolveTypeText(kvo::FrictionModel::SolveType solveType)
{
    switch (solveType) {
    case kvo::FrictionModel::SPLIT:
        return "SPLIT";
    case kvo::FrictionModel::DIRECT_AND_ITERATIVE:
        return "DIRECT_AND_ITERATIVE";
    case kvo::FrictionModel::ITERATIVE:
        return "ITERATIVE";
    default:
        return "DIRECT";
    }
}

// What mapFriction needs to know about an engine friction model. The type serves twice, as the
// base under Physics.Interactions.Dissipation and as the first part of the written model's name.
// The orientation points into the engine's friction model and is not owned, so it must not outlive
// that model; null means that no trait, secondary coefficient or direction is written.
struct FrictionKind {
    std::string type;
    // The model has a direction in a reference frame.
    const kvo::FrictionOrientation* orientation = nullptr;
};

// The orientation of a model that has a reference frame; a model without one orients nothing.
const kvo::FrictionOrientation* withFrame(const kvo::FrictionOrientation& model)
{
    // An oriented model without a frame is therefore exported like its plain counterpart: an
    // OrientedBoxFrictionModel with no frame gives DryBoxFriction and a null orientation. It also
    // guarantees frictionReference a frame that is not null.
    return model.getReferenceFrame() ? &model : nullptr;
}

// The first matching class decides, most derived first.
FrictionKind frictionKind(const kvo::FrictionModel* model)
{
    if (!model) {
        return {"DefaultDryFriction"};
    }
    // A new class has to be tested before any class it derives from, because dynamic_cast also
    // succeeds for a base and the earlier branch would take it.
    if (const auto* m =
            dynamic_cast<const kvo::ConstantNormalForceOrientedBoxFrictionModel*>(model)) {
        return {m->getEnableScaleWithDepth() ? "DryDepthScaledConstantNormalForceFriction"
                                             : "DryConstantNormalForceFriction",
                withFrame(*m)};
    }
    // An oriented cone becomes DryConeFriction whatever its solve type, unlike the plain cone
    // below. The solve type still reaches the document through the annotation in mapFriction.
    if (const auto* m =
            dynamic_cast<const kvo::OrientedIterativeProjectedConeFrictionModel*>(model)) {
        return {"DryConeFriction", withFrame(*m)};
    }
    // For the plain cone the solve type picks the result: DIRECT gives DryConeFriction, while
    // SPLIT, ITERATIVE and DIRECT_AND_ITERATIVE give DefaultDryFriction.
    if (dynamic_cast<const kvo::IterativeProjectedConeFriction*>(model)) {
        return {model->getSolveType() == kvo::FrictionModel::DIRECT ? "DryConeFriction"
                                                                    : "DefaultDryFriction"};
    }
    if (const auto* m = dynamic_cast<const kvo::OrientedScaleBoxFrictionModel*>(model)) {
        return {"DryScaleBoxFriction", withFrame(*m)};
    }
    if (const auto* m = dynamic_cast<const kvo::OrientedBoxFrictionModel*>(model)) {
        return {"DryBoxFriction", withFrame(*m)};
    }
    if (dynamic_cast<const kvo::ScaleBoxFrictionModel*>(model)) {
        return {"DryScaleBoxFriction"};
    }
    if (dynamic_cast<const kvo::BoxFrictionModel*>(model)) {
        return {"DryBoxFriction"};
    }
    return {"DefaultDryFriction"};
}

// A cone friction whose cone is approximated rather than projected exactly.
bool approximatesCone(const kvo::FrictionModel* model)
{
    // The cast of a null model yields null, so a contact without a friction model counts as not
    // approximated.
    const auto* cone = dynamic_cast<const kvo::IterativeProjectedConeFriction*>(model);
    return cone && !cone->getEnableDirectExactConeProjection();
}

} // namespace

// Writes one material as a constant and remembers its name by uuid, which is how
// mapContactMaterial finds it later. An unnamed material takes its uuid as its name; a named one
// goes through exportedName and reserveModelName.
void KvoToVelmoraMapper::mapEngineMaterial(const kvo::Material& material,
                                           const velmora::DocPtr& document)
{
    const auto uuid = material.getUuid().str();
    const auto name =
        material.getName().empty()
            ? uuid
            : reserveModelName(exportedName(material.getName().str()), material.getUuid());
    m_writingModel = name;
    // Stays empty under VELMORA_NAME, and also under KVO_NAME when the material has no name. This
    // text is separate from the declared model name, which does not depend on the naming rule.
    std::string uniqueName;
    switch (m_materialNamingRule) {
    case KvoToVelmoraMaterialNamingRule::KVO_NAME:
        uniqueName = material.getName().str();
        break;
    case KvoToVelmoraMaterialNamingRule::KVO_UUID:
        uniqueName = uuid;
        break;
    case KvoToVelmoraMaterialNamingRule::VELMORA_NAME:
        break;
    }
    const auto* bulk = material.getBulkMaterial();
    const auto model = velmora::ModelDeclaration::create(
        velmora::Token::keyword(velmora::TokenType::Const), velmora::Token::identifier(name),
        velmora::Token::none(), velmora::pathTokens("Physics.Charges.LinearElasticMaterial"), {},
        {}, {}, {});
    appendMembers(model, {createRealAssignment("density", bulk->getDensity()),
                          createRealAssignment("youngs_modulus", bulk->getYoungsModulus()),
                          createStringAssignment("unique_name", uniqueName, false)});
    // A uuid used as the name did not pass through reserveModelName, so this insert is what marks
    // it as taken.
    m_usedNames.insert(name);
    addModel(model, document);
    // An entry already present for this uuid is kept, so contacts go on referring to the name
    // recorded first.
    m_materialNames.try_emplace(uuid, name);
}

// Indexes geometries by the address of their frame: those directly in the assembly, then those of
// its rigid bodies, then the same for nested assemblies by recursion. The index holds plain
// pointers, so the assembly has to stay alive while it is used.
void KvoToVelmoraMapper::collectGeometryFrames(const kvoSDK::Assembly& assembly,
                                               GeometryByFrame& index)
{
    for (const auto& geometry : assembly.getGeometries()) {
        // A frame that is already indexed keeps its first geometry.
        index.try_emplace(geometry->getFrame(), geometry.get());
    }
    for (const auto& body : assembly.getRigidBodies()) {
        for (const auto& geometry : body->getGeometries()) {
            index.try_emplace(geometry->getFrame(), geometry.get());
        }
    }
    for (const auto& subAssembly : assembly.getAssemblies()) {
        collectGeometryFrames(*subAssembly, index);
    }
}

// Writes the contact as a model of its own and adds a member of that type to the root. Both
// materials are looked up before anything is added, so a failed lookup leaves document and root as
// they were.
void KvoToVelmoraMapper::mapContactMaterial(const kvo::ContactMaterial& contactMaterial,
                                            const velmora::ModelDeclPtr& root,
                                            const velmora::DocPtr& document,
                                            const GeometryByFrame& geometryByFrame)
{
    std::vector<std::string> materials;
    for (const auto* material : {contactMaterial.getMaterial1(), contactMaterial.getMaterial2()}) {
        const auto found = m_materialNames.find(material->getUuid().str());
        if (found == m_materialNames.end()) {
            VELMORA_LOG_ERROR("Cannot find material {} {}", material->getName().str(),
                              material->getUuid().str());
        } else {
            materials.push_back(found->second);
        }
    }
    // A material in contact with itself is found twice and passes with two equal names. One
    // missing material leaves a size of 1, two leave 0, and the contact is dropped after the
    // errors logged above.
    if (materials.size() != 2) {
        return;
    }
    // The uuid names the contact model and its member in the root, and also ends the friction
    // model's name.
    const auto name = contactMaterial.getUuid().str();
    m_writingModel = name;
    const auto model = velmora::modelDeclaration(
        name, velmora::pathTokens("Physics.Interactions.SurfaceContact.Model"));
    appendMembers(model,
                  {createReferenceAssignment("material_1", materials[0]),
                   createReferenceAssignment("material_2", materials[1]),
                   createRealAssignment("tangential_restitution",
                                        contactMaterial.getTangentialRestitution(
                                            kvo::ContactMaterial::PRIMARY_DIRECTION)),
                   createRealAssignment("normal_restitution", contactMaterial.getRestitution())});
    // Zero or negative adhesion writes no member, leaving the base model's own setting in place;
    // the overlap below is treated the same way.
    if (contactMaterial.getAdhesion() > 0) {
        model->addMember(createBecomesAssignment(
            "adhesion", "Physics.Interactions.Adhesion.ConstantForceAdhesion",
            {createRealAssignment("force", contactMaterial.getAdhesion())}));
    }
    if (contactMaterial.getAdhesiveOverlap() > 0) {
        model->addMember(createBecomesAssignment(
            "clearance", "Physics.Interactions.Clearance.ConstantDistanceClearance",
            {createRealAssignment("distance", contactMaterial.getAdhesiveOverlap())}));
    }
    // Used twice: as the stiffness of either elasticity model, and as the factor that turns the
    // engine's damping into a damping constant.
    const double youngsModulus = contactMaterial.getYoungsModulus();
    model->addMember(
        createBecomesAssignment("normal_flexibility",
                                contactMaterial.getUseContactAreaApproach()
                                    ? "Physics.Interactions.SurfaceContact.PatchElasticity"
                                    : "Physics.Interactions.SurfaceContact.PointwiseElasticity",
                                {createRealAssignment("stiffness", youngsModulus)}));
    // No damping is no damping, also for an infinitely stiff contact (inf * 0 is NaN).
    const double damping = contactMaterial.getDamping();
    // With a modulus of 4e8 and a damping of 0.005 the constant written is 2e6.
    model->addMember(createBecomesAssignment(
        "dissipation", "Physics.Interactions.Dissipation.MechanicalDamping",
        {createRealAssignment("damping_constant", damping == 0 ? 0.0 : youngsModulus * damping)}));
    // Stays null unless mapFriction resolves an orientation.
    velmora::VarAssignPtr reference;
    model->addMember(mapFriction(contactMaterial, name, document, geometryByFrame, reference));
    addModel(model, document);
    // The reference to a body or geometry is nested in the root's member rather than in the
    // contact model, because its path is relative to the root.
    std::vector<velmora::VarAssignPtr> nested;
    if (reference) {
        nested.push_back(reference);
    }
    root->addMember(
        createMemberAssignment(name, {velmora::Token::identifier(name)}, std::move(nested)));
}

// Adds a friction model to the document and returns the assignment that makes it the contact's
// friction. The reference is an output that is set when the orientation resolves and otherwise
// left untouched, so the caller passes it in as null.
velmora::VarAssignPtr KvoToVelmoraMapper::mapFriction(const kvo::ContactMaterial& contactMaterial,
                                                      const std::string& contactName,
                                                      const velmora::DocPtr& document,
                                                      const GeometryByFrame& geometryByFrame,
                                                      velmora::VarAssignPtr& reference) const
{
    const auto* friction = contactMaterial.getFrictionModel();
    const auto kind = frictionKind(friction);
    // The solve type is kept as an annotation because several solve types can share one friction
    // type. A contact without a friction model is annotated as DIRECT.
    std::vector<velmora::AnnotationPtr> annotations{velmora::Annotation::create(
        velmora::Token::identifier("kvo_friction_solve_type"),
        velmora::Constant::create(velmora::stringLiteralToken(frictionSolveTypeText(
            friction ? friction->getSolveType() : kvo::FrictionModel::DIRECT))))};
    if (approximatesCone(friction)) {
        annotations.push_back(
            velmora::Annotation::create(velmora::Token::identifier("kvo_approximate_cone_friction"),
                                        velmora::Constant::create(velmora::Token::fromBool(true))));
    }
    std::vector<velmora::VarAssignPtr> members{createRealAssignment(
        "coefficient",
        contactMaterial.getFrictionCoefficient(kvo::ContactMaterial::PRIMARY_DIRECTION))};
    std::vector<velmora::TraitImplPtr> traits;
    // Without its trait a friction model has no secondary coefficient or direction to write.
    const auto oriented =
        kind.orientation ? frictionReference(*kind.orientation, geometryByFrame) : std::nullopt;
    // Trait, reference, secondary coefficient and direction are written together or not at all.
    // When the frame cannot be resolved, the friction model keeps its type and its primary
    // coefficient: a DryBoxFriction stays a DryBoxFriction, without a direction.
    if (oriented) {
        traits.push_back(velmora::TraitImpl::create(
            velmora::pathTokens("Physics3D.Interactions.SurfaceContact." + oriented->trait)));
        reference = oriented->reference;
        members.insert(members.end(),
                       {createRealAssignment("secondary_coefficient",
                                             contactMaterial.getFrictionCoefficient(
                                                 kvo::ContactMaterial::SECONDARY_DIRECTION)),
                        createRealAssignment("primary_direction.x", oriented->direction.x),
                        createRealAssignment("primary_direction.y", oriented->direction.y),
                        createRealAssignment("primary_direction.z", oriented->direction.z)});
    }
    // Adding the contact's uuid keeps two contacts with the same friction type from declaring the
    // same model name.
    const auto frictionName = kind.type + contactName;
    document->addMember(velmora::ModelDeclaration::create(
        velmora::Token::none(), velmora::Token::identifier(frictionName), velmora::Token::none(),
        velmora::pathTokens("Physics.Interactions.Dissipation." + kind.type),
        std::move(annotations), std::move(traits), {}, {}));
    return createBecomesAssignment("friction", frictionName, std::move(members));
}

// Resolves the reference frame to a written body or, failing that, to a written geometry, and
// picks the matching trait. An empty result means that the frame has no written counterpart; the
// error is logged here, so the caller just goes on without orientation.
std::optional<KvoToVelmoraMapper::FrictionReference>
KvoToVelmoraMapper::frictionReference(const kvo::FrictionOrientation& orientation,
                                      const GeometryByFrame& geometryByFrame) const
{
    const kvo::Frame* frame = orientation.getReferenceFrame();
    // Recorded paths start at the root system, where the reference is written.
    const auto fromRoot = [this](const std::string& path) {
        // The extra 1 skips the separator: with a root named Scene, the path Scene.arm.link
        // becomes arm.link. The path must go on below the root, since substr throws when it starts
        // past the end.
        return path.substr(m_rootSystemName.size() + 1);
    };
    // A frame that belongs to a body is settled here, with no fallback to the geometry index when
    // the body has no recorded path. The direction is passed on unchanged.
    if (const auto* body = frame->getRigidBody()) {
        const auto path = m_bodyPaths.find(body);
        if (path == m_bodyPaths.end()) {
            VELMORA_LOG_ERROR("Can't find mapped body for oriented friction model");
            return std::nullopt;
        }
        return FrictionReference{
            "BodyOrientedFrictionTrait",
            createReferenceAssignment("friction.reference_body", fromRoot(path->second)),
            orientation.getPrimaryDirection()};
    }
    // The lookup compares frame addresses, so it finds just the geometries of the assembly the
    // index was built from.
    const auto geometry = geometryByFrame.find(frame);
    if (geometry == geometryByFrame.end()) {
        VELMORA_LOG_ERROR("Can't map oriented friction model, could not find matching body or "
                          "geometry");
        return std::nullopt;
    }
    // The geometry is written as one model per shape, each placed by its shape and geometry
    // together: the first shape's model stands for it, so the direction turns into that
    // shape's coordinates. A geometry without shapes was not written.
    const auto shapes = geometry->second->getShapes();
    // A geometry without shapes is given the end iterator, so it shares the failure branch below
    // and shapes[0] is not touched.
    const auto path = shapes.empty() ? m_shapePaths.end() : m_shapePaths.find(shapes[0].get());
    if (path == m_shapePaths.end()) {
        VELMORA_LOG_ERROR("Can't find mapped body for oriented friction model");
        return std::nullopt;
    }
    // If the shape is turned 90 degrees about z within its geometry, the geometry's direction (1,
    // 0, 0) becomes (0, -1, 0) in the shape's coordinates.
    return FrictionReference{
        "GeometryOrientedFrictionTrait",
        createReferenceAssignment("friction.reference_geometry", fromRoot(path->second)),
        shapes[0]->getLocalTransform().inverse().transformVector(
            orientation.getPrimaryDirection())};
}

} // namespace kvovelmora
