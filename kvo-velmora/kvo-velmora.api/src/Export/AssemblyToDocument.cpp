#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvoPowerLine/PowerLine.h"
#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/NodeToStringVisitor.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <typeinfo>
#include <vector>

namespace kvovelmora {
namespace {

// Whether the assembly, leaving its sub-assemblies aside, holds anything the export leaves out:
// bodies, geometries, observer frames, merged bodies, constraints, terrains, a power line's
// units and connectors, or what a kind of its own holds (a track, a gripper).
bool holdsSomethingItself(const kvoSDK::Assembly& assembly)
{
    if (typeid(assembly) == typeid(kvoPowerLine::PowerLine)) {
        if (!static_cast<const kvoPowerLine::PowerLine&>(assembly).getSubGraphs().empty()) {
            return true;
        }
    } else if (typeid(assembly) != typeid(kvoSDK::Assembly)) {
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
    std::vector<const kvoSDK::Assembly*> pending{&subAssembly};
    while (!pending.empty()) {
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

std::string KvoToVelmoraMapper::nameOrUuid(const kvo::Name& name, const kvo::Uuid& uuid)
{
    return name.empty() ? uuid.str() : exportedName(name.str());
}

std::string KvoToVelmoraMapper::nameWithIndexOrUuid(const kvo::Name& name, std::size_t index,
                                                    const kvo::Uuid& uuid)
{
    return name.empty() ? uuid.str() : fmt::format("{}_{}", exportedName(name.str()), index);
}

std::string KvoToVelmoraMapper::reserveModelName(const std::string& candidate,
                                                 const kvo::Uuid& uuid, bool takenElsewhere)
{
    if (!takenElsewhere && m_usedNames.insert(candidate).second) {
        return candidate;
    }
    auto fallback = fmt::format("{}_{}", candidate, uuid.str());
    VELMORA_LOG_WARN("Duplicate model name detected for {}, falling back to {}", candidate,
                     fallback);
    m_usedNames.insert(fallback);
    return fallback;
}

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

void KvoToVelmoraMapper::addModel(const velmora::ModelDeclPtr& model,
                                  const velmora::DocPtr& document)
{
    m_models.try_emplace(model->getName(), model);
    document->addMember(model);
}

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

velmora::DocPtr KvoToVelmoraMapper::assemblyToDocument(const kvoSDK::AssemblyRef& assembly)
{
    m_uniqueIds.clear();
    m_models.clear();
    m_usedNames.clear();
    m_objFileNames.clear();
    m_bodyPaths.clear();
    m_shapePaths.clear();
    m_materialNames.clear();
    m_geometryPaths.clear();
    m_pathPrefix.clear();
    reserveRecords(*assembly);

    const auto document = velmora::Document::create("velmora_from_kvo", {});
    m_rootSystemName = nameOrUuid(assembly->getName(), assembly->getUuid());
    m_usedNames.insert(m_rootSystemName);
    m_usedNames.insert(std::begin(reservedNames), std::end(reservedNames));
    const auto root =
        velmora::modelDeclaration(m_rootSystemName, velmora::pathTokens("Physics3D.System"));
    m_models.try_emplace(m_rootSystemName, root);
    m_writingModel = m_rootSystemName;
    appendMembers(root, mapLocalTransformFrame(*assembly->getFrame(), "local_transform"));

    auto* materials = m_simulation ? m_simulation->getMaterialManager() : nullptr;
    if (materials) {
        for (const auto& material : materials->getMaterialVector()) {
            mapEngineMaterial(*material, document);
        }
    }

    std::size_t counter = 0;
    for (const auto& geometry : assembly->getGeometries()) {
        if (!geometry->getRigidBody()) {
            mapGeometry(geometry, root, document, counter);
        }
    }

    for (const auto& body : assembly->getRigidBodies()) {
        const auto b =
            m_uniqueIds.ensureUniqueId(body->getName().str(), body->getUuid(), m_usedNames);
        const auto bodyModel =
            velmora::modelDeclaration(b, velmora::pathTokens("Physics3D.Bodies.RigidBody"));
        m_bodyPaths.try_emplace(body.get(), m_rootSystemName + "." + b);
        addModel(bodyModel, document);
        bodyModel->addAnnotation(uuidAnnotation(body->getUuid()));
        const auto member = velmora::typedMember(b, {velmora::Token::identifier(b)});
        root->addMember(member);
        m_pathPrefix.push_back(member->getTargetSegments().front());
        mapRigidBody(*body, bodyModel, document);
        m_pathPrefix.pop_back();
    }

    if (materials && !materials->getContactMaterialVector().empty()) {
        GeometryByFrame geometryByFrame;
        collectGeometryFrames(*assembly, geometryByFrame);
        for (const auto& contactMaterial : materials->getContactMaterialVector()) {
            mapContactMaterial(*contactMaterial, root, document, geometryByFrame);
        }
    }

    for (const auto& observer : assembly->getObserverFrames()) {
        mapObserverFrame(*observer);
    }
    for (const auto& constraint : assembly->getConstraints()) {
        mapConstraint(*constraint, root, document);
    }

    if (m_simulation && m_simulation->getSpace()) {
        mapCollisionGroups(root);
    }

    for (const auto& subAssembly : assembly->getAssemblies()) {
        if (!holdsSomething(*subAssembly)) {
            continue;
        }
        VELMORA_LOG_WARN("Sub-assembly {} of {} is not exported: only the assembly's own "
                         "bodies, geometries, observer frames and constraints are written",
                         nameOrUuid(subAssembly->getName(), subAssembly->getUuid()),
                         m_rootSystemName);
    }

    document->addMember(root);
    return document;
}

std::string KvoToVelmoraMapper::assemblyToVelmora(const kvoSDK::AssemblyRef& assembly)
{
    // Each node is let go of as soon as it is printed, while it is still in the cache, rather
    // than in a pass of its own over the whole document afterwards: the registry lets go of the
    // models first.
    auto models = assemblyToDocument(assembly)->takeMembers();
    m_models.clear();
    velmora::NodeToStringVisitor printer(false);
    printer.printReleasing(std::move(models));
    return printer.takeText();
}

} // namespace kvovelmora
