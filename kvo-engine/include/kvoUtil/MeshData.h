#pragma once

#include "kvo/Vec3.h"

#include <cstdint>
#include <vector>

namespace kvoUtil {

// Vertices and three indices per triangle, as a mesh file gives them.
struct MeshData {
    std::vector<kvo::Vec3> vertices;
    std::vector<std::uint32_t> indices;
};

} // namespace kvoUtil
