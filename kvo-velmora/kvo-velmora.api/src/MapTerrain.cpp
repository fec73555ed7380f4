/*
 * Turns model terrains into engine terrains carried by a kinematic body, and adds shovels to them.
 * A terrain's sizes are checked before anything is built; then the engine terrain is recorded in
 * m_terrains, given its material and returned in an assembly with its body. That record is the
 * state the rest depends on: getKvoTerrainFor reads it, and mapShovel adds its shovel to the
 * terrains found there. Terrains and the shovel's body therefore have to be mapped before the
 * shovel.
 */
#include "kvovelmora/VelmoraToKvoMapper.h"

#include "PhysicalRange.h"
#include "kvovelmora/EngineName.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "kvo/Defaults.h"
#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/Physics3D/Bodies/Kinematics.h"
#include "velmora/Terrain/Shovel.h"
#include "velmora/Terrain/Terrain.h"
#include "velmora/Terrain/TerrainMaterial.h"

#include <fmt/format.h>

#include <cmath>

namespace kvovelmora {

namespace {

// An element is a cube of the edge: of a volume within the range the shapes take.
bool elementSizeInRange(double size)
{
    // An edge of 0.1 is judged by its volume of 0.001. The first test turns away zero, negative
    // and NaN edges before the volume is formed.
    return size > 0.0 && isWithinPhysicalRange(size * size * size);
}

} // namespace

// Returns an empty reference when a size is out of range, and then nothing is recorded in
// m_terrains, so callers have to expect null.
kvoSDK::AssemblyRef VelmoraToKvoMapper::mapTerrain(const TerrainPtr& terrain)
{
    if (!terrainSizesInRange(*terrain)) {
        return {};
    }
    const std::string name = engineName(*terrain);
    kvoTerrain::TerrainRef engineTerrain =
        new kvoTerrain::Terrain(terrain->num_elements_x(), terrain->num_elements_y(),
                                terrain->element_size(), terrain->max_depth());
    engineTerrain->setName(mapName(name));
    m_terrains.emplace(terrain, engineTerrain);
    mapTerrainMaterial(*terrain, *engineTerrain);

    kvo::RigidBodyRef body = new kvo::RigidBody();
    body->setName(mapName(name + "_RigidBody"));
    body->add(engineTerrain->getGeometry(), false);
    const auto kinematics = terrain->kinematics();
    // Without kinematics, or with kinematics that have no local transform, the body stays at the
    // frame it was created with.
    if (const auto transform = kinematics ? kinematics->local_transform() : nullptr) {
        mapLocalTransform(*body->getFrame(), *transform);
    }
    body->setMotionControl(kvo::RigidBody::KINEMATICS);

    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(mapName(name + "_RigidBody"));
    assembly->add(engineTerrain.get());
    assembly->add(body.get());
    return assembly;
}

// The checks are chained so that the first failure ends them and a terrain gets one error at most:
// with both axes at 0 only num_elements_x is reported. The order also means fitsGrid is asked only
// about axes that are each within 1 to maxTerrainElements.
bool VelmoraToKvoMapper::terrainSizesInRange(const velmora::Terrain::Terrain& terrain)
{
    const std::int64_t x = terrain.num_elements_x();
    const std::int64_t y = terrain.num_elements_y();
    const auto inAxisRange = [](std::int64_t elements) {
        return elements >= 1 && elements <= kvo::defaults::maxTerrainElements;
    };
    // One error for the grid: an axis out of range, else the two together.
    if (!inAxisRange(x)) {
        return requireInRange(false, "num_elements_x", fmt::format("{}", x), terrain);
    }
    return requireInRange(inAxisRange(y), "num_elements_y", fmt::format("{}", y), terrain) &&
           requireInRange(kvoTerrain::Terrain::fitsGrid(x, y), "num_elements_x",
                          fmt::format("{} by num_elements_y {}", x, y), terrain) &&
           requireInRange(elementSizeInRange(terrain.element_size()), "element_size",
                          fmt::format("{}", terrain.element_size()), terrain) &&
           requireInRange(std::isfinite(terrain.max_depth()) && terrain.max_depth() >= 0.0,
                          "max_depth", fmt::format("{}", terrain.max_depth()), terrain);
}

// Applies a library configuration, then the engine material, then the density. The density comes
// last so that the model's own value stands over one from the library.
void VelmoraToKvoMapper::mapTerrainMaterial(const velmora::Terrain::Terrain& terrain,
                                            kvoTerrain::Terrain& engineTerrain)
{
    // A terrain left at the default material keeps the engine's own, and is not looked up.
    const auto material = terrain.material();
    if (!material || material->is_default_terrain_material()) {
        return;
    }
    const kvo::MaterialRef engineMaterial = lookupMaterial(material);
    if (!engineMaterial) {
        return;
    }
    const auto annotations = material->findAnnotations("kvo_terrain_material");
    // One string annotation names the library material; with none, several or one of another type
    // the material's unique name is used.
    const std::string libraryName = annotations.size() == 1 && annotations.front()->isString()
                                        ? annotations.front()->asString()
                                        : material->unique_name();
    // A failed load is reported but does not stop the mapping: the engine material and the density
    // are still set.
    if (!engineTerrain.loadLibraryMaterial(libraryName)) {
        reportAt(velmora::kvoerror::MissingTerrainMaterialConfiguration, terrain,
                 material->getName());
    }
    engineTerrain.setMaterial(engineMaterial.get(), kvoTerrain::Terrain::TERRAIN);
    engineTerrain.getTerrainMaterial()->getBulkProperties()->setDensity(material->density());
}

// Gives a null reference for a terrain that was not mapped, which includes one turned away for its
// sizes.
kvoTerrain::TerrainRef VelmoraToKvoMapper::getKvoTerrainFor(const TerrainPtr& terrain) const
{
    const auto found = m_terrains.find(terrain);
    return found == m_terrains.end() ? kvoTerrain::TerrainRef() : found->second;
}

// A missing edge or cutting direction is passed on as a default-constructed value, while a missing
// body ends the mapping with an error. One engine shovel is shared by all terrains recorded so
// far; a terrain mapped after this call does not get it.
void VelmoraToKvoMapper::mapShovel(const ShovelPtr& shovel)
{
    const kvo::Line topEdge = shovel->top_edge() ? mapLine(*shovel->top_edge()) : kvo::Line();
    const kvo::Line cuttingEdge =
        shovel->cutting_edge() ? mapLine(*shovel->cutting_edge()) : kvo::Line();
    const kvo::Vec3 direction =
        shovel->cutting_direction() ? mapVec3(*shovel->cutting_direction(), 1.0) : kvo::Vec3();
    const kvo::RigidBodyRef body = lookupKvoRigidBody(shovel->body());
    if (!body) {
        VELMORA_LOG_ERROR(
            "Internal error: Shovel body not found - shovel can't be added to terrain.");
        return;
    }
    const kvoTerrain::ShovelRef engineShovel =
        new kvoTerrain::Shovel(body.get(), topEdge, cuttingEdge, direction);
    if (m_terrains.empty()) {
        VELMORA_LOG_WARN("No terrains found to add shovel to!");
    }
    for (const auto& [model, terrain] : m_terrains) {
        terrain->add(engineShovel.get());
    }
}

// An end point that is not set becomes a default-constructed vector rather than a null
// dereference.
kvo::Line VelmoraToKvoMapper::mapLine(const velmora::Math::Line& line)
{
    const auto point = [](const std::shared_ptr<velmora::Math::Vec3>& vector) {
        return vector ? mapVec3(*vector, 1.0) : kvo::Vec3();
    };
    return kvo::Line(point(line.start()), point(line.end()));
}

} // namespace kvovelmora
