/*
 * Keeps a colour, a mesh and an optional material. A copy gets a material of its own, and a new
 * mesh is taken whole or not at all.
 */
#include "kvoCollide/RenderData.h"

#include <algorithm>

namespace kvoCollide {

RenderData::RenderData(const RenderData& other)
    : kvo::Referenced(other)
    , m_color(other.m_color)
    , m_vertices(other.m_vertices)
    , m_indices(other.m_indices)
    , m_normals(other.m_normals)
    , m_material(other.m_material ? new RenderMaterial(*other.m_material) : nullptr)
{}

bool RenderData::setMesh(std::vector<kvo::Vec3> vertices, std::vector<std::uint32_t> indices,
                         std::vector<kvo::Vec3> normals)
{
    // The checks all come before the first move, so a rejected mesh leaves the old one in place.
    // With 4 vertices, index 3 passes and 4 fails; normals may be absent or one per vertex.
    const auto count = vertices.size();
    const auto finite = [](const kvo::Vec3& v) { return v.isFinite(); };
    if (indices.size() % 3 != 0 || (!normals.empty() && normals.size() != count) ||
        std::any_of(indices.begin(), indices.end(), [count](auto i) { return i >= count; }) ||
        !std::all_of(vertices.begin(), vertices.end(), finite) ||
        !std::all_of(normals.begin(), normals.end(), finite)) {
        return false;
    }
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    m_normals = std::move(normals);
    return true;
}

} // namespace kvoCollide
