#pragma once

#include <cstddef>
#include <string>

// URDF robot descriptions that grow linearly with their number of links.
namespace velmora::benchmarks {

// A chain l0 - l1 - ... of `links` links on revolute joints; every link has an inertial, a box
// visual and a cylinder collision, every joint an origin offset, an axis and limits.
std::string revoluteChain(std::size_t links);

} // namespace velmora::benchmarks
