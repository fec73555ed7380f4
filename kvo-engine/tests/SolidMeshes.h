#pragma once

// Triangle meshes of solids whose mass properties have closed forms: a cube and the icosahedron,
// the latter also subdivided towards its sphere.

#include "kvoCollide/Trimesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace kvo::test {

// The eight corners of the box [-h, h]³ and its twelve triangles, normals out; with `split`
// every face has corners of its own (as STL files give them); with fewer than six `faces`, the
// box is open.
inline kvoCollide::TrimeshRef cubeMesh(double h, bool split = false, bool insideOut = false,
                                       std::size_t faces = 6)
{
    const std::array<std::array<int, 4>, 6> quads{
        {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
    const auto corner = [h](int i) { return Vec3(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h); };
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    if (!split) {
        for (int i = 0; i < 8; ++i) {
            vertices.push_back(corner(i));
        }
    }
    for (std::size_t f = 0; f < faces; ++f) {
        std::array<std::uint32_t, 4> q{};
        for (std::size_t k = 0; k < 4; ++k) {
            if (split) {
                q[k] = static_cast<std::uint32_t>(vertices.size());
                vertices.push_back(corner(quads[f][k]));
            } else {
                q[k] = static_cast<std::uint32_t>(quads[f][k]);
            }
        }
        for (const auto& triangle : {std::array{q[0], q[1], q[2]}, std::array{q[0], q[2], q[3]}}) {
            if (insideOut) {
                indices.insert(indices.end(), {triangle[0], triangle[2], triangle[1]});
            } else {
                indices.insert(indices.end(), triangle.begin(), triangle.end());
            }
        }
    }
    return new kvoCollide::Trimesh(std::move(vertices), std::move(indices), 0);
}

// The regular icosahedron of edge 2 (corners (0, ±1, ±φ) and their cyclic shifts), each face
// split into 4^level triangles whose new corners are pushed out to the corners' sphere.
inline kvoCollide::TrimeshRef icosphere(int level)
{
    std::vector<Vec3> vertices;
    for (const double a : {-1.0, 1.0}) {
        for (const double b : {-std::numbers::phi, std::numbers::phi}) {
            vertices.insert(vertices.end(), {Vec3(0, a, b), Vec3(a, b, 0), Vec3(b, 0, a)});
        }
    }
    const double radius = vertices[0].length();
    const auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    std::vector<std::array<std::uint32_t, 3>> faces;
    for (std::uint32_t a = 0; a < 12; ++a) {
        for (std::uint32_t b = a + 1; b < 12; ++b) {
            for (std::uint32_t c = b + 1; c < 12; ++c) {
                const auto edge = [&](std::uint32_t i, std::uint32_t j) {
                    return std::abs((vertices[i] - vertices[j]).length() - 2.0) < 1e-9;
                };
                if (edge(a, b) && edge(b, c) && edge(a, c)) {
                    const Vec3 u = vertices[b] - vertices[a];
                    const Vec3 v = vertices[c] - vertices[a];
                    const Vec3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z,
                                 u.x * v.y - u.y * v.x);
                    faces.push_back(dot(n, vertices[a]) > 0 ? std::array{a, b, c}
                                                            : std::array{a, c, b});
                }
            }
        }
    }
    for (int step = 0; step < level; ++step) {
        std::vector<std::array<std::uint32_t, 3>> finer;
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
        const auto middle = [&](std::uint32_t a, std::uint32_t b) {
            const auto key = std::minmax(a, b);
            const auto [found, added] =
                middles.try_emplace(key, static_cast<std::uint32_t>(vertices.size()));
            if (added) {
                const Vec3 m = (vertices[a] + vertices[b]) * 0.5;
                vertices.push_back(m * (radius / m.length()));
            }
            return found->second;
        };
        for (const auto& [a, b, c] : faces) {
            const auto ab = middle(a, b);
            const auto bc = middle(b, c);
            const auto ca = middle(c, a);
            finer.insert(finer.end(), {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
        }
        faces = std::move(finer);
    }
    std::vector<std::uint32_t> indices;
    for (const auto& face : faces) {
        indices.insert(indices.end(), face.begin(), face.end());
    }
    return new kvoCollide::Trimesh(std::move(vertices), std::move(indices), 0);
}

} // namespace kvo::test
