#pragma once

#include "kvo/Referenced.h"
#include "kvo/Vec3.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/Color.h"
#include "kvoCollide/RenderMaterial.h"

#include <cstdint>
#include <vector>

namespace kvoCollide {

// How a shape is drawn: its colour, optionally a triangle mesh drawn in place of the shape's own
// form (in the shape's coordinates), and optionally a material for its surface.
class RenderData : public kvo::Referenced {
public:
    using Color = kvoCollide::Color;

    RenderData() = default;
    explicit RenderData(const Color& color)
        : m_color(color)
    {}
    // A copy holds a copy of the material.
    RenderData(const RenderData& other);

    const Color& getColor() const { return m_color; }
    void setColor(const Color& color) { m_color = color; }

    // Vertices, three indices per triangle and either no normal or one per vertex. False, and
    // nothing changed, for an index count that is not a multiple of 3, an index at or past the
    // vertex count, a normal count that is neither 0 nor the vertex count, or a coordinate that
    // is not finite.
    bool setMesh(std::vector<kvo::Vec3> vertices, std::vector<std::uint32_t> indices,
                 std::vector<kvo::Vec3> normals = {});
    const std::vector<kvo::Vec3>& getVertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& getIndices() const { return m_indices; }
    const std::vector<kvo::Vec3>& getNormals() const { return m_normals; }
    // Whether there is a triangle to draw in place of the shape's own form.
    bool hasMesh() const { return !m_indices.empty(); }

    // Null: the colour alone.
    RenderMaterial* getRenderMaterial() const { return m_material.get(); }
    void setRenderMaterial(RenderMaterial* material) { m_material = material; }

private:
    Color m_color;
    std::vector<kvo::Vec3> m_vertices;
    std::vector<std::uint32_t> m_indices;
    std::vector<kvo::Vec3> m_normals;
    RenderMaterialRef m_material;
};

using RenderDataRef = kvo::ref_ptr<RenderData>;

} // namespace kvoCollide
