/*
 * Writes engine collision shapes as geometry models, each declared in the document and added as a
 * member of its owner. mapGeometry feeds shapes to mapShape, which reserves a name, builds the
 * model through mapGeometryModel, adds the size or mesh, and adds a visual twin if the shape has
 * render data. m_trimeshMode decides how a mesh is kept: as inline arrays, as an .obj file, or in
 * cached mode by a UUID annotation. On the way, m_geometryPaths, m_shapePaths and m_objFileNames
 * are filled; the collision groups read the first.
 */
#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/UuidGenerator.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoUtil/TrimeshReaderWriter.h"
#include "velmora/Annotation.h"
#include "velmora/Array.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/SegmentsToExpression.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <stdexcept>

namespace kvovelmora {

namespace {

// The .obj file of a geometry model: its name with every character but letters, digits, "_"
// and "-" replaced by "_".
std::string objFileName(const std::string& modelName)
{
    std::string name = modelName;
    for (char& c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!kept) {
            c = '_';
        }
    }
    return name + ".obj";
}

} // namespace

// The counter belongs to the caller and runs on across calls, so a caller that passes the same one
// for several geometries gives their shapes different indices.
void KvoToVelmoraMapper::mapGeometry(const kvoCollide::GeometryRef& geometry,
                                     const velmora::ModelDeclPtr& owner,
                                     const velmora::DocPtr& document, std::size_t& counter)
{
    for (const auto& shape : geometry->getShapes()) {
        mapShape(*shape, geometry, owner, document, counter);
        ++counter;
    }
}

// Different model names can lead to one file name: "a b" and "a+b" both give a_b.obj, and a second
// mesh written there would replace the first. The flag tells reserveModelName of such a clash, and
// the file name of the name it returns is then recorded for later calls.
std::string KvoToVelmoraMapper::reserveShapeName(const std::string& candidate,
                                                 const kvo::Uuid& uuid)
{
    const auto name =
        reserveModelName(candidate, uuid, m_objFileNames.contains(objFileName(candidate)));
    m_objFileNames.insert(objFileName(name));
    return name;
}

void KvoToVelmoraMapper::mapShape(kvoCollide::Shape& shape, const kvoCollide::GeometryRef& geometry,
                                  const velmora::ModelDeclPtr& owner,
                                  const velmora::DocPtr& document, std::size_t index)
{
    const bool cached = m_trimeshMode == KvoToVelmoraTrimeshMode::CACHED;
    const bool trimesh = shape.getType() == kvoCollide::Shape::TRIMESH;
    // This changes the engine's own shape and has to come before the UUID is read: the names and
    // the annotation below are made from it, and a later change would leave them with the old
    // UUID.
    if (cached && m_regenerateShapeUuids) {
        shape.setUuid(kvo::UuidGenerator::generate());
    }
    const auto& uuid = shape.getUuid();
    const auto suffix = nameWithIndexOrUuid(geometry->getName(), index, uuid);
    const auto memberName = reserveShapeName(owner->getName() + "_" + suffix, uuid);
    recordShapePath(*geometry, shape, memberName);

    std::string typeName = shape.getTypeName();
    if (trimesh) {
        typeName = cached ? "ContactGeometry"
                   : m_trimeshMode == KvoToVelmoraTrimeshMode::OBJ_EXPORT
                       ? "ExternalTriMeshGeometry"
                       : "TriMesh";
    }
    const auto model = mapGeometryModel(
        memberName, velmora::pathTokens("Physics3D.Charges." + typeName), document, owner, geometry,
        shape, shape.getLocalTransform() * geometry->getLocalTransform(), cached && trimesh, false);
    if (!geometry->getEnableCollisions()) {
        model->addMember(createBoolAssignment("enable_collisions", false));
    }
    // A cached mesh gets no parameters, just the UUID annotation requested above. Boxes, cylinders
    // and spheres are written out in full in cached mode too.
    if (!(cached && trimesh)) {
        mapShapeParameters(shape, model);
    }
    // Comes last because it moves m_writingModel on to the visual model, while a refused parameter
    // above has to be reported under the geometry's own name.
    if (shape.getRenderData()) {
        const auto visualName = reserveShapeName(owner->getName() + "_visual_" + suffix, uuid);
        mapGeometryModel(visualName, velmora::pathTokens("Visuals.Geometries.Geometry"), document,
                         owner, geometry, shape, geometry->getLocalTransform(), cached, true);
    }
}

// A geometry whose body has no entry in m_bodyPaths is placed directly under the root system, as
// root name, dot, member name. The first path recorded for a shape stays.
void KvoToVelmoraMapper::recordShapePath(const kvoCollide::Geometry& geometry,
                                         const kvoCollide::Shape& shape,
                                         const std::string& memberName)
{
    const auto body = m_bodyPaths.find(geometry.getRigidBody());
    const std::string bodyPath = body == m_bodyPaths.end() ? m_rootSystemName : body->second;
    m_shapePaths.try_emplace(&shape, bodyPath + "." + memberName);
}

// Declares the model, writes its transform and gives the owner a member of the same name. The
// visual flag holds back what is meant for collision geometries alone: the path for the collision
// groups and the material reference.
velmora::ModelDeclPtr KvoToVelmoraMapper::mapGeometryModel(
    const std::string& memberName, std::vector<velmora::Token> typePath,
    const velmora::DocPtr& document, const velmora::ModelDeclPtr& owner,
    const kvoCollide::GeometryRef& geometry, const kvoCollide::Shape& shape,
    const kvo::AffineMatrix4x4& transform, bool withUuid, bool visual)
{
    const auto model = velmora::modelDeclaration(memberName, std::move(typePath));
    addModel(model, document);
    m_writingModel = memberName;
    appendMembers(model, mapLocalTransformMatrix(transform));
    owner->addMember(velmora::typedMember(memberName, {velmora::Token::identifier(memberName)}));
    if (!visual) {
        std::vector<velmora::Token> path;
        path.reserve(m_pathPrefix.size() + 1);
        path.insert(path.end(), m_pathPrefix.begin(), m_pathPrefix.end());
        path.push_back(velmora::Token::identifier(memberName));
        // Geometries mostly come in creation order: placed at the end, they cost no search down
        // the tree, whose keys would each be an engine geometry read again.
        m_geometryPaths.emplace_hint(m_geometryPaths.end(), geometry, std::move(path));
    }
    if (withUuid) {
        model->addAnnotation(uuidAnnotation(shape.getUuid()));
    }
    // A material without an entry in m_materialNames has no written name to refer to, so the
    // member is then left out.
    if (!visual && geometry->getMaterial()) {
        const auto material = m_materialNames.find(geometry->getMaterial()->getUuid().str());
        if (material != m_materialNames.end()) {
            model->addMember(createReferenceAssignment("material", material->second));
        }
    }
    return model;
}

void KvoToVelmoraMapper::mapShapeParameters(const kvoCollide::Shape& shape,
                                            const velmora::ModelDeclPtr& geometryModel) const
{
    // The casts rest on getType matching the class of the shape. Types not listed get no
    // parameters, and their model keeps just what mapShape gave it.
    switch (shape.getType()) {
    case kvoCollide::Shape::BOX: {
        // The engine gives half extents and the model takes full sizes: a half extent of 0.5 is
        // written as 1.
        const auto& half = static_cast<const kvoCollide::Box&>(shape).getHalfExtents();
        appendMembers(geometryModel, {createRealAssignment("size.x", 2 * half.x),
                                      createRealAssignment("size.y", 2 * half.y),
                                      createRealAssignment("size.z", 2 * half.z)});
        break;
    }
    case kvoCollide::Shape::CYLINDER: {
        const auto& cylinder = static_cast<const kvoCollide::Cylinder&>(shape);
        appendMembers(geometryModel, {createRealAssignment("radius", cylinder.getRadius()),
                                      createRealAssignment("height", cylinder.getHeight())});
        break;
    }
    case kvoCollide::Shape::SPHERE:
        geometryModel->addMember(createRealAssignment(
            "radius", static_cast<const kvoCollide::Sphere&>(shape).getRadius()));
        break;
    case kvoCollide::Shape::TRIMESH: {
        const auto& trimesh = static_cast<const kvoCollide::Trimesh&>(shape);
        if (m_trimeshMode == KvoToVelmoraTrimeshMode::OBJ_EXPORT) {
            geometryModel->addMember(exportTrimeshFile(trimesh, geometryModel->getName()));
        } else {
            appendMembers(geometryModel, inlineTrimesh(trimesh));
        }
        break;
    }
    default:
        break;
    }
}

velmora::VarAssignPtr KvoToVelmoraMapper::exportTrimeshFile(const kvoCollide::Trimesh& trimesh,
                                                            const std::string& modelName) const
{
    // Made from the reserved model name by the same rule as in reserveShapeName, so the file
    // written is the one recorded there.
    const auto fileName = objFileName(modelName);
    const auto path = m_exportFolder / fileName;
    if (!kvoUtil::TrimeshReaderWriter::exportTrimesh(&trimesh, path.string())) {
        throw std::runtime_error(fmt::format("Cannot write the mesh file {}", path.string()));
    }
    // The relative form holds the bare file name, without the export folder; the other ties the
    // model to the file's absolute place.
    if (m_objRelativePath) {
        return createStringAssignment("path", fileName, true);
    }
    return createStringAssignment("path", std::filesystem::absolute(path).string(), false);
}

std::vector<velmora::VarAssignPtr>
KvoToVelmoraMapper::inlineTrimesh(const kvoCollide::Trimesh& trimesh) const
{
    std::vector<velmora::ExprPtr> indices;
    indices.reserve(trimesh.getIndices().size());
    for (const auto index : trimesh.getIndices()) {
        // Indices are whole numbers and bypass createRealConstant, so m_precision cannot round one
        // into pointing at another vertex.
        indices.push_back(velmora::Constant::create(
            velmora::Token{velmora::TokenType::Number, std::to_string(index), 0, 0}));
    }
    std::vector<velmora::ExprPtr> vertices;
    vertices.reserve(trimesh.getVertices().size());
    const auto fromXyz = velmora::pathTokens("Math.Vec3.from_xyz");
    for (const auto& vertex : trimesh.getVertices()) {
        // Equal coordinates share one Constant through createRealConstant, which saves nodes in
        // big meshes. An infinite or NaN coordinate ends the export.
        vertices.push_back(
            velmora::Call::create(velmora::segmentsToExpression(fromXyz),
                                  {createRealConstant(vertex.x), createRealConstant(vertex.y),
                                   createRealConstant(vertex.z)}));
    }
    const auto list = [](std::vector<velmora::ExprPtr> elements) {
        return velmora::Array::create(std::move(elements), velmora::Token::none(),
                                      velmora::Token::none());
    };
    return {velmora::valueAssignment(velmora::pathTokens("indices"), list(std::move(indices))),
            velmora::valueAssignment(velmora::pathTokens("vertices"), list(std::move(vertices)))};
}

} // namespace kvovelmora
