/*
 * Sets up a terrain as a grid of square elements over a height field, with a bulk material that
 * can be filled from a small library by name. The grid is checked before the height field is built
 * from it. The surface material is held apart from the bulk material, and shovels are bodies with
 * edges and a cutting direction that a terrain can list.
 */
#include "kvoTerrain/Terrain.h"

#include "internal/AppendUnique.h"
#include "kvoCollide/HeightField.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace kvoTerrain {
namespace {

// Our soil library: one density per material name, the names of the Terrain bundle's
// material library.
struct LibraryMaterial {
    // A view is enough because the table's names are string literals, which last as long as the
    // program.
    std::string_view name;
    double density;
};

constexpr LibraryMaterial terrainLibrary[] = {
    {"dirt_1", 1300.0}, {"gravel_1", 1700.0}, {"iron_pellets", 2200.0},
    {"sand_1", 1600.0}, {"wet_sand", 1900.0},
};

// Throws on a size that cannot be built, so makeHeightField can cast the counts to unsigned and
// add one without a check of its own.
void checkGrid(std::int64_t elementsX, std::int64_t elementsY, double elementSize, double maxDepth)
{
    if (!Terrain::fitsGrid(elementsX, elementsY)) {
        throw std::invalid_argument(
            "A terrain needs between 1 and " + std::to_string(kvo::defaults::maxTerrainElements) +
            " elements and at most " + std::to_string(kvo::defaults::maxHeightFieldSamples) +
            " element corners");
    }
    // The finiteness tests are needed for NaN, which passes both range comparisons. A depth of
    // zero is allowed, an element size of zero is not.
    if (!std::isfinite(elementSize) || elementSize <= 0.0 || !std::isfinite(maxDepth) ||
        maxDepth < 0.0) {
        throw std::invalid_argument("A terrain needs a positive element size and a depth");
    }
}

kvoCollide::Geometry* makeHeightField(std::int64_t elementsX, std::int64_t elementsY,
                                      double elementSize)
{
    // Samples lie on the element corners, one more than the elements each way: 10 by 20 elements
    // of size 0.5 give 11 by 21 samples over 5 by 10.
    kvoCollide::ShapeRef field(new kvoCollide::HeightField(
        static_cast<std::size_t>(elementsX) + 1, static_cast<std::size_t>(elementsY) + 1,
        static_cast<double>(elementsX) * elementSize,
        static_cast<double>(elementsY) * elementSize));
    return new kvoCollide::Geometry(field.get());
}

} // namespace

// The comma expression runs checkGrid before its value is stored. Members are initialised in the
// order of their declaration, so m_elementsX has to stay declared before m_geometry for the check
// to come first.
Terrain::Terrain(std::int64_t elementsX, std::int64_t elementsY, double elementSize,
                 double maxDepth)
    : m_elementsX((checkGrid(elementsX, elementsY, elementSize, maxDepth), elementsX))
    , m_elementsY(elementsY)
    , m_elementSize(elementSize)
    , m_maxDepth(maxDepth)
    , m_geometry(makeHeightField(elementsX, elementsY, elementSize))
    , m_terrainMaterial(new TerrainMaterial())
{}

bool Terrain::fitsGrid(std::int64_t elementsX, std::int64_t elementsY)
{
    // Its height field has one sample per element corner, and so a bound of its own.
    const auto samples = [](std::int64_t elements) {
        return static_cast<std::uint64_t>(elements) + 1;
    };
    // Dividing the limit avoids the overflow that a product of two large counts could cause. With
    // a limit of 100 and 7 elements in y, 100 / 7 gives 14, so 14 in x pass (98 elements) and 15
    // fail (105). The tests against 1 come first because they rule out a division by zero.
    return elementsX >= 1 && elementsY >= 1 &&
           elementsX <= kvo::defaults::maxTerrainElements / elementsY &&
           samples(elementsX) <= kvo::defaults::maxHeightFieldSamples / samples(elementsY);
}

std::vector<std::string> Terrain::getLibraryMaterialNames()
{
    std::vector<std::string> names;
    for (const auto& material : terrainLibrary) {
        names.emplace_back(material.name);
    }
    return names;
}

bool Terrain::loadLibraryMaterial(const std::string& name)
{
    const auto* found = std::find_if(std::begin(terrainLibrary), std::end(terrainLibrary),
                                     [&name](const auto& each) { return each.name == name; });
    // An unknown name leaves the name and density of the bulk material unchanged.
    if (found == std::end(terrainLibrary)) {
        return false;
    }
    m_terrainMaterial->setName(found->name);
    m_terrainMaterial->getBulkProperties()->setDensity(found->density);
    return true;
}

bool Terrain::setMaterial(kvo::Material* material, int type)
{
    // TERRAIN is the one type accepted here, and since null is refused, a material once set can be
    // replaced but not cleared through this method.
    if (!material || type != TERRAIN) {
        return false;
    }
    m_material = material;
    return true;
}

kvo::Material* Terrain::getMaterial(int type) const
{
    return type == TERRAIN ? m_material.get() : nullptr;
}

bool Terrain::add(Shovel* shovel)
{
    return kvo::internal::appendUnique(m_shovels, shovel);
}

Shovel::Shovel(kvo::RigidBody* body, const kvo::Line& topEdge, const kvo::Line& cuttingEdge,
               const kvo::Vec3& cuttingDirection)
    : m_body(body)
    , m_topEdge(topEdge)
    , m_cuttingEdge(cuttingEdge)
    , m_cuttingDirection(cuttingDirection)
{
    if (!body) {
        throw std::invalid_argument("A shovel needs a body");
    }
}

} // namespace kvoTerrain
