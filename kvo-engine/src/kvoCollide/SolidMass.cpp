/*
 * Turns closed triangle surfaces into mass, centre and inertia, and moves, scales and merges such
 * solids. isClosedSurface tells whether a mesh bounds a volume that integrateSurface can measure;
 * placed brings parts into one frame, as combined needs before it sums them. Tensors are kept
 * about each solid's own centre, which is why combined has to add parallel-axis terms.
 */
#include "kvoCollide/SolidMass.h"

#include "kvoCollide/SolidMath.h"
#include "kvoUtil/ConvexHull.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace kvoCollide::internal {

namespace {

struct PositionHash {
    std::size_t operator()(const kvo::Vec3& p) const
    {
        const std::hash<double> hash;
        return hash(p.x) ^ (hash(p.y) * 31) ^ (hash(p.z) * 961);
    }
};

} // namespace

SolidMass integrateSurface(const std::vector<kvo::Vec3>& vertices,
                           const std::vector<std::uint32_t>& triangles)
{
    // Measured from the vertices' mean, the products below stay of the solid's own size.
    kvo::Vec3 reference;
    for (const kvo::Vec3& vertex : vertices) {
        reference = reference + vertex;
    }
    if (!vertices.empty()) {
        reference = reference * (1.0 / static_cast<double>(vertices.size()));
    }
    double volume = 0.0;
    kvo::Vec3 moment;
    kvo::Matrix3x3 second = zeroMatrix();
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const kvo::Vec3 a = vertices[triangles[i]] - reference;
        const kvo::Vec3 b = vertices[triangles[i + 1]] - reference;
        const kvo::Vec3 c = vertices[triangles[i + 2]] - reference;
        // Signed: a triangle whose outer side faces the reference counts negative, so the
        // reference may lie outside the solid and the excess cancels.
        const double tetrahedron = dot(a, cross(b, c)) / 6.0;
        const kvo::Vec3 corners = a + b + c;
        volume += tetrahedron;
        moment = moment + corners * (tetrahedron / 4.0);
        // ∫ x · xᵀ dV over the tetrahedron (0, a, b, c).
        const kvo::Matrix3x3 products =
            sum(sum(sum(outer(a, a), outer(b, b)), outer(c, c)), outer(corners, corners));
        second = sum(second, products, tetrahedron / 20.0);
    }
    // The next step would divide by zero; the vertices' mean stands in as the centre.
    if (volume == 0.0) {
        return {0.0, reference, zeroMatrix()};
    }
    const kvo::Vec3 offset = moment * (1.0 / volume);
    // Shifts the second moments from the reference to the centre of mass. For a unit cube each
    // diagonal entry is then 1/12, the trace 1/4, and each diagonal entry of the inertia 1/4 -
    // 1/12 = 1/6.
    const kvo::Matrix3x3 central = sum(second, outer(offset, offset), -volume);
    const double trace = central(0, 0) + central(1, 1) + central(2, 2);
    return {volume, reference + offset,
            sum(kvo::Matrix3x3::diagonal(trace, trace, trace), central, -1.0)};
}

bool isClosedSurface(const std::vector<kvo::Vec3>& vertices,
                     const std::vector<std::uint32_t>& triangles)
{
    std::unordered_map<kvo::Vec3, std::uint32_t, PositionHash> positions;
    std::vector<std::uint32_t> welded(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // The first vertex at a position lends its index to later ones: if 0 and 3 coincide,
        // triangle (0, 1, 3) becomes (0, 1, 0) and is dropped below.
        welded[i] = positions.try_emplace(vertices[i], static_cast<std::uint32_t>(i)).first->second;
    }
    std::vector<std::uint32_t> surface;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const std::uint32_t a = welded[triangles[i]];
        const std::uint32_t b = welded[triangles[i + 1]];
        const std::uint32_t c = welded[triangles[i + 2]];
        if (a != b && b != c && c != a) {
            surface.insert(surface.end(), {a, b, c});
        }
    }
    return kvoUtil::isClosed(surface);
}

SolidMass scaledBy(const SolidMass& solid, double factor)
{
    return {solid.mass * factor, solid.centre, scaled(solid.inertia, factor)};
}

SolidMass placed(const SolidMass& solid, const kvo::Vec3& translation,
                 const kvo::Matrix3x3& rotation)
{
    return {solid.mass, rotation.preMult(solid.centre) + translation,
            rotated(solid.inertia, rotation)};
}

SolidMass combined(const std::vector<SolidMass>& parts)
{
    SolidMass total;
    kvo::Vec3 moment;
    for (const SolidMass& part : parts) {
        total.mass += part.mass;
        moment = moment + part.centre * part.mass;
    }
    if (total.mass == 0.0) {
        return {};
    }
    // Masses 1 at x = 0 and 3 at x = 4 give a centre of 12 / 4 = 3, and parallel-axis terms of 1 *
    // 9 + 3 * 1 = 12 about y and z.
    total.centre = moment * (1.0 / total.mass);
    for (const SolidMass& part : parts) {
        total.inertia = sum(total.inertia, part.inertia);
        total.inertia = sum(total.inertia, pointInertia(part.centre - total.centre), part.mass);
    }
    return total;
}

} // namespace kvoCollide::internal
