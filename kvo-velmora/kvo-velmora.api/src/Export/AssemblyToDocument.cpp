/*
 * Turns an assembly into model declarations: a root model named for the assembly, with a member
 * for each rigid body, and the other models beside it in a document. Both entry points pass their
 * input through exportable and then run mapAssembly; one returns the whole document, the other has
 * models printed and released as they are completed. The name set, the model registry and the path
 * maps are shared by the mapping steps and emptied at the start of each run, so a mapper can be
 * used again but not for two exports at once.
 */
#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvoPowerLine/PowerLine.h"
#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace kvovelmora {
namespace {

// Whether the assembly, leaving its sub-assemblies aside, holds anything the export leaves out:
// bodies, geometries, observer frames, merged bodies, constraints, terrains, a power line's
// units and connectors, or what a kind of its own holds (a track, a gripper).
bool holdsSomethingItself(const kvoSDK::Assembly& assembly)
{
    // The exact class is compared, which makes the static_cast below valid. A power line without
    // sub-graphs is not yet cleared: it goes on to the common lists at the end.
    if (typeid(assembly) == typeid(kvoPowerLine::PowerLine)) {
        if (!static_cast<const kvoPowerLine::PowerLine&>(assembly).getSubGraphs().empty()) {
            return true;
        }
    } else if (typeid(assembly) != typeid(kvoSDK::Assembly)) {
        // Any other derived class counts as holding something even when its lists are empty, since
        // what it adds cannot be seen from here.
        return true;
    }
    return !assembly.getRigidBodies().empty() || !assembly.getGeometries().empty() ||
           !assembly.getObserverFrames().empty() || !assembly.getMergedBodies().empty() ||
           !assembly.getConstraints().empty() || !assembly.getTerrains().empty();
}

// Whether the sub-assembly or any sub-assembly of it, at any depth, holds something. The power
// line the mapper adds to every system holds nothing when the model has no drive train.
bool holdsSomething(const kvoSDK::Assembly& subAssembly)
{
    // An explicit stack takes the place of recursion, so deep nesting costs no call depth. The
    // pointers are borrowed from the assembly tree, which must not change during the walk.
    std::vector<const kvoSDK::Assembly*> pending{&subAssembly};
    while (!pending.empty()) {
        // The reference is to the assembly and not to the stack's slot, so it stays valid after
        // the pop and while the inner assemblies are pushed.
        const kvoSDK::Assembly& each = *pending.back();
        pending.pop_back();
        if (holdsSomethingItself(each)) {
            return true;
        }
        for (const auto& inner : each.getAssemblies()) {
            pending.push_back(inner.get());
        }
    }
    return false;
}

// Names no model or member of the export may take: "this", which a reference reads as the model
// itself, and the members and methods of the root system's model, Physics3D.System, which a
// member of the same name would declare again.
constexpr const char* reservedNames[] = {
    "this",
    "local_transform",
    "kinematically_controlled",
    "reference_body",
    "reduce_body_to_world_system_transform",
    "reduce_to_world_system_transform",
};

} // namespace

// The simulation is borrowed and must outlive the exports. It may be null: materials, contact
// materials and collision groups are then passed over.
KvoToVelmoraMapper::KvoToVelmoraMapper(kvoSDK::Simulation* simulation,
                                       KvoToVelmoraTrimeshMode trimeshMode, std::uint32_t precision,
                                       bool discardRigidBodyPositions, bool regenerateShapeUuids,
                                       KvoToVelmoraMaterialNamingRule materialNamingRule)
    : m_simulation(simulation)
    , m_trimeshMode(trimeshMode)
    , m_precision(precision)
    , m_discardRigidBodyPositions(discardRigidBodyPositions)
    , m_regenerateShapeUuids(regenerateShapeUuids)
    , m_materialNamingRule(materialNamingRule)
{}

KvoToVelmoraMapper::KvoToVelmoraMapper(const std::string& exportFolder, bool objRelativePath,
                                       std::uint32_t precision, bool discardRigidBodyPositions,
                                       bool regenerateShapeUuids)
    : m_trimeshMode(KvoToVelmoraTrimeshMode::OBJ_EXPORT)
    , m_objRelativePath(objRelativePath)
    , m_exportFolder(exportFolder)
    , m_precision(precision)
    , m_discardRigidBodyPositions(discardRigidBodyPositions)
    , m_regenerateShapeUuids(regenerateShapeUuids)
    , m_materialNamingRule(KvoToVelmoraMaterialNamingRule::KVO_NAME)
{}

// Only a given name goes through exportedName; the uuid of an unnamed object is used as it is.
std::string KvoToVelmoraMapper::nameOrUuid(const kvo::Name& name, const kvo::Uuid& uuid)
{
    return name.empty() ? uuid.str() : exportedName(name.str());
}

// The index tells apart objects that share a name: one exported as "wheel" with index 3 becomes
// "wheel_3". An unnamed object takes no index, as its uuid already sets it apart.
std::string KvoToVelmoraMapper::nameWithIndexOrUuid(const kvo::Name& name, std::size_t index,
                                                    const kvo::Uuid& uuid)
{
    return name.empty() ? uuid.str() : fmt::format("{}_{}", exportedName(name.str()), index);
}

// Gives the candidate when it is free, or else the candidate with the uuid appended. The fallback
// is entered without a test, so its being unique rests on the uuid.
std::string KvoToVelmoraMapper::reserveModelName(const std::string& candidate,
                                                 const kvo::Uuid& uuid, bool takenElsewhere)
{
    // takenElsewhere is tested first, so a candidate refused for that reason is not entered in the
    // set by this call.
    if (!takenElsewhere && m_usedNames.insert(candidate).second) {
        return candidate;
    }
    auto fallback = fmt::format("{}_{}", candidate, uuid.str());
    VELMORA_LOG_WARN("Duplicate model name detected for {}, falling back to {}", candidate,
                     fallback);
    m_usedNames.insert(fallback);
    return fallback;
}

// Numbers a taken name from 2, the bare name counting as the first: with "axis" and "axis_2" in
// use the result is "axis_3". Names come from the same set as those of models, so a member
// reserved here cannot take a reserved model's name.
std::string KvoToVelmoraMapper::reserveMemberName(const std::string& candidate)
{
    if (m_usedNames.insert(candidate).second) {
        return candidate;
    }
    for (std::size_t suffix = 2;; ++suffix) {
        auto fallback = fmt::format("{}_{}", candidate, suffix);
        if (m_usedNames.insert(fallback).second) {
            return fallback;
        }
    }
}

velmora::AnnotationPtr KvoToVelmoraMapper::uuidAnnotation(const kvo::Uuid& uuid)
{
    return velmora::Annotation::create(
        velmora::Token::identifier("uuid"),
        velmora::Constant::create(velmora::stringLiteralToken(uuid.str())));
}

// try_emplace keeps the first model registered under a name. A second one of that name would still
// join the document, but look-ups would go on finding the first.
void KvoToVelmoraMapper::addModel(const velmora::ModelDeclPtr& model,
                                  const velmora::DocPtr& document)
{
    m_models.try_emplace(model->getName(), RegisteredModel{model});
    document->addMember(model);
}

// Sets capacity only, to spare rehashing; a wrong estimate costs time, not correctness. With 2
// materials, 1 contact material, 10 bodies, 12 geometries and 4 constraints, shapes count 22,
// names 38 and models 39.
void KvoToVelmoraMapper::reserveRecords(const kvoSDK::Assembly& assembly)
{
    auto* materials = m_simulation ? m_simulation->getMaterialManager() : nullptr;
    const std::size_t materialCount = materials ? materials->getMaterialVector().size() : 0;
    const std::size_t contactCount = materials ? materials->getContactMaterialVector().size() : 0;
    const std::size_t bodyCount = assembly.getRigidBodies().size();
    // A shape or more for each body and free geometry.
    const std::size_t shapeCount = bodyCount + assembly.getGeometries().size();
    const std::size_t constraintCount = assembly.getConstraints().size();
    m_usedNames.reserve(materialCount + bodyCount + shapeCount + constraintCount);
    m_models.reserve(materialCount + contactCount + bodyCount + shapeCount + constraintCount);
    m_bodyPaths.reserve(bodyCount);
    m_shapePaths.reserve(shapeCount);
    m_materialNames.reserve(materialCount);
}

// Called after each finished piece of the mapping; it does nothing when the document is kept
// whole.
void KvoToVelmoraMapper::printCompleted(const velmora::DocPtr& document,
                                        const velmora::ModelDeclPtr& root)
{
    if (!m_printer) {
        return;
    }
    // A model of the registry printed keeps only its place: its memory is let go of now, while
    // in the cache, rather than with the registry at the end; so are the numbers' constants.
    m_realConstants.clear();
    m_printer->printCompleted(
        *document, *root, [this](const velmora::ModelDeclPtr& model, std::size_t place) {
            // The pointer is compared as well as the name, so that a printed model which merely
            // shares a registered name does not empty the other's entry.
            const auto registered = m_models.find(model->getName());
            if (registered != m_models.end() && registered->second.model == model) {
                registered->second = {nullptr, place};
            }
        });
}

// A null model marks one already printed. Only printCompleted sets that state, so the printer
// exists whenever the second branch is taken; the registry must not be used this way after the
// printer is reset.
void KvoToVelmoraMapper::addMemberTo(const RegisteredModel& registered,
                                     const velmora::VarAssignPtr& member)
{
    if (registered.model) {
        registered.model->addMember(member);
    } else {
        m_printer->addLateMember(registered.place, member);
    }
}

// Maps the assembly in a fixed order and returns the root, which it does not add to the document
// itself.
velmora::ModelDeclPtr KvoToVelmoraMapper::mapAssembly(const kvoSDK::Assembly& assembly,
                                                      const velmora::DocPtr& document, bool print)
{
    // Everything left by an earlier run goes, including one that ended in an exception. The body
    // paths are keyed by address, which a body of another assembly could have again.
    m_printer.reset();
    m_uniqueIds.clear();
    m_models.clear();
    m_usedNames.clear();
    m_objFileNames.clear();
    m_bodyPaths.clear();
    m_shapePaths.clear();
    m_materialNames.clear();
    m_geometryPaths.clear();
    m_pathPrefix.clear();
    reserveRecords(assembly);

    m_rootSystemName = nameOrUuid(assembly.getName(), assembly.getUuid());
    // Taken before anything else is mapped, so a later candidate equal to the root's name or a
    // reserved one has to fall back to another.
    m_usedNames.insert(m_rootSystemName);
    m_usedNames.insert(std::begin(reservedNames), std::end(reservedNames));
    const auto root =
        velmora::modelDeclaration(m_rootSystemName, velmora::pathTokens("Physics3D.System"));
    // Registered directly and not through addModel, which would also put the root in the document
    // ahead of the other models.
    m_models.try_emplace(m_rootSystemName, RegisteredModel{root});
    m_writingModel = m_rootSystemName;
    appendMembers(root, mapLocalTransformFrame(*assembly.getFrame(), "local_transform"));
    if (print) {
        m_printer.emplace(root);
    }

    auto* materials = m_simulation ? m_simulation->getMaterialManager() : nullptr;
    if (materials) {
        for (const auto& material : materials->getMaterialVector()) {
            mapEngineMaterial(*material, document);
            printCompleted(document, root);
        }
    }

    std::size_t counter = 0;
    for (const auto& geometry : assembly.getGeometries()) {
        // A geometry that belongs to a body is passed over here, or it would be mapped under the
        // root as a free one.
        if (!geometry->getRigidBody()) {
            mapGeometry(geometry, root, document, counter);
            printCompleted(document, root);
        }
    }

    for (const auto& body : assembly.getRigidBodies()) {
        // The one unique name serves three times: for the body's model, for the root's member of
        // that type, and in the path. Body "arm" under root "Robot" has the path "Robot.arm".
        const auto b =
            m_uniqueIds.ensureUniqueId(body->getName().str(), body->getUuid(), m_usedNames);
        const auto bodyModel =
            velmora::modelDeclaration(b, velmora::pathTokens("Physics3D.Bodies.RigidBody"));
        m_bodyPaths.try_emplace(body.get(), m_rootSystemName + "." + b);
        addModel(bodyModel, document);
        bodyModel->addAnnotation(uuidAnnotation(body->getUuid()));
        const auto member = velmora::typedMember(b, {velmora::Token::identifier(b)});
        root->addMember(member);
        // The prefix holds the body's member only while its contents are mapped. Push and pop must
        // stay paired, or the next body would start with this one's segment in front.
        m_pathPrefix.push_back(member->getTargetSegments().front());
        mapRigidBody(*body, bodyModel, document);
        m_pathPrefix.pop_back();
        printCompleted(document, root);
    }

    // The geometries by frame are collected once for all contact materials, and not at all when
    // there are none. This follows the body loop, so each body's path is already recorded.
    if (materials && !materials->getContactMaterialVector().empty()) {
        GeometryByFrame geometryByFrame;
        collectGeometryFrames(assembly, geometryByFrame);
        for (const auto& contactMaterial : materials->getContactMaterialVector()) {
            mapContactMaterial(*contactMaterial, root, document, geometryByFrame);
            printCompleted(document, root);
        }
    }

    for (const auto& observer : assembly.getObserverFrames()) {
        mapObserverFrame(*observer);
        printCompleted(document, root);
    }
    for (const auto& constraint : assembly.getConstraints()) {
        mapConstraint(*constraint, root, document);
        printCompleted(document, root);
    }

    if (m_simulation && m_simulation->getSpace()) {
        mapCollisionGroups(root);
    }

    // At most one warning for each direct sub-assembly, even when what it holds lies deeper
    // inside; those that hold nothing are passed over silently.
    for (const auto& subAssembly : assembly.getAssemblies()) {
        if (!holdsSomething(*subAssembly)) {
            continue;
        }
        VELMORA_LOG_WARN("Sub-assembly {} of {} is not exported: only the assembly's own "
                         "bodies, geometries, observer frames and constraints are written",
                         nameOrUuid(subAssembly->getName(), subAssembly->getUuid()),
                         m_rootSystemName);
    }

    // Covers what was added since the last call, such as the collision groups, which have no call
    // of their own.
    printCompleted(document, root);
    return root;
}

// Runs before mapAssembly clears anything, so a refused call leaves the mapper's records as they
// were. The reference returned is good only while the caller's assembly lives.
const kvoSDK::Assembly& KvoToVelmoraMapper::exportable(const kvoSDK::AssemblyRef& assembly) const
{
    if (!assembly) {
        throw std::runtime_error("No assembly to export");
    }
    // Compared as integers, since an enum can carry a value outside its enumerators, such as 3
    // here. The bounds name the first and last enumerators and must move if one is added beyond
    // them.
    const auto mode = static_cast<int>(m_trimeshMode);
    if (mode < static_cast<int>(KvoToVelmoraTrimeshMode::OBJ_EXPORT) ||
        mode > static_cast<int>(KvoToVelmoraTrimeshMode::CACHED)) {
        throw std::runtime_error(fmt::format(
            "Trimesh mode {} is none of OBJ_EXPORT (0), INLINE (1) and CACHED (2)", mode));
    }
    const auto rule = static_cast<int>(m_materialNamingRule);
    if (rule < static_cast<int>(KvoToVelmoraMaterialNamingRule::VELMORA_NAME) ||
        rule > static_cast<int>(KvoToVelmoraMaterialNamingRule::KVO_UUID)) {
        throw std::runtime_error(fmt::format(
            "Material naming rule {} is none of VELMORA_NAME (0), KVO_NAME (1) and KVO_UUID (2)",
            rule));
    }
    return *assembly;
}

velmora::DocPtr KvoToVelmoraMapper::assemblyToDocument(const kvoSDK::AssemblyRef& assembly)
{
    const kvoSDK::Assembly& exported = exportable(assembly);
    const auto document = velmora::Document::create(m_sourceId, {});
    // Without printing, the models stay whole in the document. The root joins last, after the
    // models mapAssembly has added.
    document->addMember(mapAssembly(exported, document, false));
    m_realConstants.clear();
    return document;
}

std::string KvoToVelmoraMapper::assemblyToVelmora(const kvoSDK::AssemblyRef& assembly)
{
    // Each model is printed and let go of as soon as it is complete, while it is still in the
    // cache, rather than in a pass of its own over the whole document afterwards, which at large
    // sizes walks it from memory; the memory let go of serves the next models.
    mapAssembly(exportable(assembly), velmora::Document::create(m_sourceId, {}), true);
    // With the mapping over, no member can arrive late, so the registry's places are no longer
    // needed. The text has to be taken before the printer is reset.
    m_models.clear();
    auto text = m_printer->text();
    m_printer.reset();
    return text;
}

} // namespace kvovelmora
