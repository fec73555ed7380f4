#pragma once

#include "kvo/Vec3.h"
#include "kvoCollide/Shape.h"

#include <cstdint>
#include <vector>

namespace kvoCollide {

// A triangle mesh: vertices and three indices per triangle. Made through
// kvoUtil::TrimeshReaderWriter, which checks every index against the vertices.
class Trimesh : public Shape {
public:
    Trimesh(std::vector<kvo::Vec3> vertices, std::vector<std::uint32_t> indices,
            std::uint32_t options)
        : m_vertices(std::move(vertices))
        , m_indices(std::move(indices))
        , m_options(options)
    {}

    Type getType() const override { return TRIMESH; }
    std::string getTypeName() const override { return "TriMesh"; }
    ShapeRef clone() const override { return new Trimesh(*this); }
    // The volume a closed mesh encloses (whichever way its triangles are wound), else that of
    // its vertices' convex hull.
    double getVolume() const override;

    const std::vector<kvo::Vec3>& getVertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& getIndices() const { return m_indices; }
    std::size_t getNumTriangles() const { return m_indices.size() / 3; }
    std::uint32_t getOptions() const { return m_options; }

private:
    std::vector<kvo::Vec3> m_vertices;
    std::vector<std::uint32_t> m_indices;
    std::uint32_t m_options;
};

using TrimeshRef = kvo::ref_ptr<Trimesh>;

} // namespace kvoCollide
