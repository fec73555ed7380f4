/*
 * Builds the solver's shape for an engine mesh over the mesh's own arrays, copying no vertices.
 * The triangle count is checked first, so a refused mesh adds nothing to the store. The area scan
 * only feeds a counter, and the shape is made whatever it finds. Arrays, mesh and shape all go
 * into the store, since the shape reads through the arrays into the mesh.
 */
#include "kvoBullet/collision/MeshShape.h"

#include "kvo/Defaults.h"
#include "kvoBullet/world/Convert.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <string>

namespace kvoBullet {

static_assert(sizeof(kvo::Vec3) == 3 * sizeof(double), "the solver reads vertices as 3 doubles");

btCollisionShape* meshInPlace(const kvoCollide::Trimesh& trimesh, ShapeStore& store,
                              ShapeBuild& build)
{
    const std::size_t triangles = trimesh.getNumTriangles();
    if (triangles > kvo::defaults::maxMeshTriangles) {
        // A fault set earlier in the build is kept, so the first one is what gets reported.
        if (build.fault.empty()) {
            build.fault = "a " + trimesh.getTypeName() + " of " + std::to_string(triangles) +
                          " triangles, more than the " +
                          std::to_string(kvo::defaults::maxMeshTriangles) + " a mesh may have";
        }
        return nullptr;
    }
    const auto& vertices = trimesh.getVertices();
    const auto& indices = trimesh.getIndices();
    bool anyArea = false;
    // Ends at the first triangle with area; of 7 indices it reads two triangles, as 3 + 2 < 7 but
    // 6 + 2 is not.
    for (std::size_t i = 0; i + 2 < indices.size() && !anyArea; i += 3) {
        const btVector3 a = toBullet(vertices[indices[i]]);
        const btVector3 cross =
            (toBullet(vertices[indices[i + 1]]) - a).cross(toBullet(vertices[indices[i + 2]]) - a);
        anyArea = cross.length2() >= leastTriangleCross * leastTriangleCross;
    }
    if (!anyArea) {
        ++build.meshesWithoutArea;
    }
    btIndexedMesh mesh;
    mesh.m_numTriangles = static_cast<int>(triangles);
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(trimesh.getIndices().data());
    mesh.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
    mesh.m_numVertices = static_cast<int>(vertices.size());
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
    mesh.m_vertexStride = sizeof(kvo::Vec3);
    mesh.m_indexType = PHY_INTEGER;
    mesh.m_vertexType = PHY_DOUBLE;
    auto* arrays = new btTriangleIndexVertexArray();
    store.meshes.emplace_back(arrays);
    arrays->addIndexedMesh(mesh, PHY_INTEGER);
    store.held.emplace_back(&trimesh);
    // The constructor builds the tree at once, so the arrays must be filled by now; true asks for
    // quantized boxes, which take less memory.
    auto* shape = new btBvhTriangleMeshShape(arrays, true);
    store.shapes.emplace_back(shape);
    return shape;
}

} // namespace kvoBullet
