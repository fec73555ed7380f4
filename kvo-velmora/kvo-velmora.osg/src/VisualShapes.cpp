// The shapes and textures of the engine geometries the visual builder made, and where their
// mesh errors stand in the model.

#include "kvovelmora/EngineName.h"
#include "kvovelmora/KvoVelmoraErrors.h"
#include "kvovelmora/VelmoraToOsgMapper.h"
#include "kvovelmora/VisualMeshFiles.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/RenderMaterial.h"
#include "kvoCollide/Sphere.h"
#include "kvoOSG/MeshFile.h"
#include "kvoUtil/ConvexReaderWriter.h"
#include "kvoUtil/TrimeshReaderWriter.h"
#include "velmora/Document.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"
#include "velmora/VarAssignment.h"
#include "velmora/Visuals/Geometries/Box.h"
#include "velmora/Visuals/Geometries/Cylinder.h"
#include "velmora/Visuals/Geometries/Sphere.h"
#include "velmora/Visuals/Materials/TextureMaterial.h"

#include <filesystem>

namespace kvovelmora {

namespace {

namespace Visual = velmora::Visuals::Geometries;

// Mesh and texture paths are absolute POSIX paths; nothing is resolved against a folder.
bool isAbsoluteVisualPath(const std::string& path)
{
    // A relative path such as "models/hull.obj" gives false, and so does an empty one.
    return std::filesystem::path(path).is_absolute();
}

// The assignment of the owner's model that declared the object: the member named by the
// object's own member name; null for none.
velmora::VarAssignPtr findMemberDeclaration(const velmora::Core::Object& object)
{
    const auto owner = object.getOwner();
    const velmora::ModelDeclPtr declaration = owner ? owner->getDeclaration() : nullptr;
    const std::string memberName = engineName(object);
    // Without a declaration there is nothing to search, and without a name nothing to search for.
    if (!declaration || memberName.empty()) {
        return nullptr;
    }
    const velmora::NodePtr member = declaration->findMember(memberName);
    const velmora::VarAssignPtr assignment = member ? member->asVarAssignment() : nullptr;
    // An assignment with an empty target path counts as none, which lets findDeclarationToken take
    // the last segment without a check.
    return assignment && !assignment->getTargetSegments().empty() ? assignment : nullptr;
}

// The last token of the assignment's target path.
const velmora::Token& findDeclarationToken(const velmora::VarAssignment& assignment)
{
    // Needs a non-empty target path, since back() on an empty one is undefined;
    // findMemberDeclaration hands out no other kind. For a target path a.b the token is that of b.
    return assignment.getTargetSegments().back();
}

std::string ownerModelName(const velmora::Core::Object& object)
{
    const auto owner = object.getOwner();
    const velmora::ModelDeclPtr declaration = owner ? owner->getDeclaration() : nullptr;
    // An object without an owner, or whose owner has no declaration, gives an empty name.
    return declaration ? declaration->getFullName(".") : "";
}

} // namespace

VelmoraToOsgMapper::ErrorPosition
VelmoraToOsgMapper::meshErrorPosition(const velmora::Core::Object& mesh)
{
    // The best position is the line in the owner's model that declares the mesh. If there is none,
    // the mesh's own declaration token is used with the owner's model name as source.
    const velmora::VarAssignPtr assignment = findMemberDeclaration(mesh);
    if (!assignment) {
        return {VelmoraToKvoMapper::getDeclarationToken(mesh), ownerModelName(mesh)};
    }
    const velmora::ModelDeclPtr model = assignment->getOwningModel();
    const velmora::DocPtr document = model ? model->getOwningDocument() : nullptr;
    // The token and the source are chosen independently: without an owning document the token
    // stays and only the source falls back to the model name.
    return {findDeclarationToken(*assignment),
            document ? document->getSourceId() : ownerModelName(mesh)};
}

// Gives each pending geometry the shape of its visual's class, trying the classes in turn until
// one matches. Geometries are already on their bodies by now, which the mesh functions rely on
// when they mark a body as having an unread mesh.
void VelmoraToOsgMapper::mapShapes()
{
    for (const auto& [visual, geometry] : m_pendingGeometries) {
        if (const auto* external =
                dynamic_cast<const Visual::ExternalTriMeshGeometry*>(visual.get())) {
            mapExternalTriMeshGeometry(*external, *geometry);
        } else if (const auto* convex = dynamic_cast<const Visual::ConvexMesh*>(visual.get())) {
            mapConvexMesh(*convex, *geometry);
        } else if (const auto* box = dynamic_cast<const Visual::Box*>(visual.get())) {
            // The factor 0.5 turns full side lengths into half extents: a size of (2, 4, 6) is
            // passed on as (1, 2, 3). Without a size the geometry stays without a shape.
            if (const auto* size = box->size_ref()) {
                geometry->add(kvoCollide::ShapeRef(
                                  new kvoCollide::Box(VelmoraToKvoMapper::mapVec3(*size, 0.5)))
                                  .get());
            }
        } else if (const auto* sphere = dynamic_cast<const Visual::Sphere*>(visual.get())) {
            geometry->add(kvoCollide::ShapeRef(new kvoCollide::Sphere(sphere->radius())).get());
        } else if (const auto* cylinder = dynamic_cast<const Visual::Cylinder*>(visual.get())) {
            geometry->add(kvoCollide::ShapeRef(
                              new kvoCollide::Cylinder(cylinder->radius(), cylinder->height()))
                              .get());
        }
        // Any other class (a TriMeshGeometry, a plain Geometry) gets its shape from the shape
        // cache only, and stays without one here.
    }
}

void VelmoraToOsgMapper::mapConvexMesh(const Visual::ConvexMesh& mesh,
                                       kvoCollide::Geometry& geometry)
{
    std::vector<kvo::Vec3> points;
    for (const auto* vertex : mesh.vertices_ref()) {
        // Null vertices are skipped, so the hull is built from the remaining points.
        if (vertex) {
            points.push_back(VelmoraToKvoMapper::mapVec3(*vertex, 1.0));
        }
    }
    const kvoCollide::ConvexRef convex = kvoUtil::ConvexReaderWriter::createConvex(points);
    geometry.add(convex.get());
}

void VelmoraToOsgMapper::mapExternalTriMeshGeometry(const Visual::ExternalTriMeshGeometry& mesh,
                                                    kvoCollide::Geometry& geometry)
{
    const std::string path = mesh.path();
    VELMORA_LOG_DEBUG("External obj file path: {}", path);
    // A relative path is reported as an error in both drawing modes. The body is marked as well,
    // so that its collision geometries can stand in for the mesh.
    if (!isAbsoluteVisualPath(path)) {
        const ErrorPosition position = meshErrorPosition(mesh);
        m_errorReporter->reportError(velmora::StringParameterError::create(
            velmora::kvoerror::PathNotAbsolute, position.token.line, position.token.column,
            position.sourceId, path));
        m_bodiesWithUnreadMeshes.insert(geometry.getRigidBody());
        return;
    }
    // Where collision geometries stand in, a file the readers refuse unread (a missing one,
    // say) is the one warning that `velmora --check` gives for it too, not a reader's error.
    if (m_drawCollisionGeometries) {
        // An empty answer means no refusal, and the file goes on to be read below; any other text
        // becomes the reason given in the warning.
        if (const auto why = kvoUtil::TrimeshReaderWriter::meshFileRefusal(path); !why.empty()) {
            reportUnreadMesh(mesh, geometry, why);
            return;
        }
    }
    const auto* scale = mesh.scale_ref();
    // A mesh without a scale keeps its size, as all three factors are then 1.
    const kvo::Vec3 factors =
        scale ? VelmoraToKvoMapper::mapVec3(*scale, 1.0) : kvo::Vec3(1.0, 1.0, 1.0);
    // The factors form a diagonal matrix, so each axis is scaled by itself: (2, 1, 1) doubles the
    // mesh along x only.
    const kvoCollide::RenderDataRef data =
        kvoOSG::readRenderData(path, kvo::Matrix3x3::diagonal(factors.x, factors.y, factors.z));
    // Reached by a file that was not refused beforehand but still could not be read; no reason is
    // passed on here.
    if (!data) {
        reportUnreadMesh(mesh, geometry);
        return;
    }
    // The sphere of radius 0 only carries the render data, because a geometry holds that data
    // through its shape. It also makes the geometry count as a shown visual in
    // drawCollisionGeometries.
    kvoCollide::ShapeRef carrier = new kvoCollide::Sphere(0.0);
    carrier->setRenderData(data.get());
    geometry.add(carrier.get());
}

void VelmoraToOsgMapper::reportUnreadMesh(const Visual::ExternalTriMeshGeometry& mesh,
                                          const kvoCollide::Geometry& geometry,
                                          const std::string& why)
{
    // Marked in both modes and before the repeat check below, so a second body using the same
    // broken file is marked too, although the file is warned about only once.
    m_bodiesWithUnreadMeshes.insert(geometry.getRigidBody());
    if (!m_drawCollisionGeometries) {
        const ErrorPosition position = meshErrorPosition(mesh);
        m_errorReporter->reportError(
            velmora::Error::create(velmora::kvoerror::InvalidObjFile, position.token.line,
                                   position.token.column, position.sourceId));
    } else if (m_unreadMeshFiles.insert(mesh.path()).second) {
        warnUnreadVisualMesh(mesh.path(), why);
    }
}

void VelmoraToOsgMapper::mapMaterials() const
{
    for (const auto& [visual, geometry] : m_pendingGeometries) {
        // A visual without a material gives a null pointer here, which the cast passes on, so it
        // is skipped like any material that is not a texture.
        const auto* texture = dynamic_cast<const velmora::Visuals::Materials::TextureMaterial*>(
            visual->material_ref());
        if (!texture || !isAbsoluteVisualPath(texture->path())) {
            continue;
        }
        // The shape is missing if mapShapes could not make one, for example after an unread mesh;
        // the texture is then dropped and the loop goes on.
        kvoCollide::Shape* shape = geometry->getShape();
        if (!shape) {
            VELMORA_LOG_ERROR("Missing shape in visual geometry {}", geometry->getName().str());
            continue;
        }
        // The material is stored in the render data, so a shape without any cannot take a texture.
        if (!shape->getRenderData()) {
            VELMORA_LOG_ERROR("Missing render data in visual geometry {}",
                              geometry->getName().str());
            continue;
        }
        kvoCollide::RenderMaterialRef material = new kvoCollide::RenderMaterial();
        material->setTexturePath(texture->path(), kvoCollide::RenderMaterial::MODULATE);
        // MODULATE multiplies the texture by the surface colour, so white leaves it unchanged: a
        // texture value of 0.5 stays 0.5 × 1.0 = 0.5.
        material->setDiffuseColor({1.0, 1.0, 1.0, 1.0});
        shape->getRenderData()->setRenderMaterial(material.get());
    }
}

} // namespace kvovelmora
