// Engine materials: one per const model material, recorded in the first pass and looked up by
// the geometries and terrains of the second.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "PhysicalRange.h"
#include "ValueText.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Physics/Charges/LinearElasticMaterial.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"
#include "velmora/Terrain/TerrainMaterial.h"

#include <cmath>

namespace kvovelmora {

namespace {

// Materials the engine provides itself: the bundle's plain material and a terrain's "default".
bool isEngineDefault(velmora::Physics::Charges::Material& material)
{
    if (material.is_default_material()) {
        return true;
    }
    auto* terrainMaterial = dynamic_cast<velmora::Terrain::TerrainMaterial*>(&material);
    return terrainMaterial && terrainMaterial->is_default_terrain_material();
}

} // namespace

kvo::MaterialRef VelmoraToKvoMapper::mapMaterial(velmora::Physics::Charges::Material& material)
{
    kvo::MaterialRef engineMaterial = new kvo::Material(mapName(material.unique_name()));
    engineMaterial->getBulkMaterial()->setDensity(material.density());
    if (const auto* elastic =
            dynamic_cast<const velmora::Physics::Charges::LinearElasticMaterial*>(&material)) {
        engineMaterial->getBulkMaterial()->setYoungsModulus(elastic->youngs_modulus());
    }
    return engineMaterial;
}

kvo::MaterialRef
VelmoraToKvoMapper::mapCheckedMaterial(velmora::Physics::Charges::Material& material)
{
    // Zero is a massless material; a density out of the range weighs nothing the engine can
    // compute with.
    const double density = material.density();
    if (density != 0.0 && !isWithinPhysicalRange(density)) {
        reportAtMember(velmora::kvoerror::MaterialDensityInvalid, "density", material,
                       valueText(material.getName() + ".density", density));
    }
    return mapMaterial(material);
}

void VelmoraToKvoMapper::createEngineMaterial(const MaterialPtr& material)
{
    if (!material || isEngineDefault(*material)) {
        return;
    }
    const velmora::ModelDeclPtr& declaration = material->getDeclaration();
    if (material->getOwner() || !declaration || !declaration->isConst()) {
        reportAt(velmora::kvoerror::MaterialsMustBeUnique, *material, material->getName());
        return;
    }
    if (!m_materials.count(material)) {
        m_materials.emplace(material, mapCheckedMaterial(*material));
    }
}

void VelmoraToKvoMapper::createGeometryMaterials(const velmora::Core::Object& holder)
{
    for (const auto& geometry :
         membersOf(holder).fieldsOf<velmora::Physics3D::Charges::ContactGeometry>()) {
        createEngineMaterial(geometry->material());
    }
}

kvo::MaterialRef VelmoraToKvoMapper::lookupMaterial(const MaterialPtr& material) const
{
    const auto found = m_materials.find(material);
    if (found == m_materials.end()) {
        VELMORA_LOG_ERROR("Material not found for {}", material ? material->getName() : "");
        return {};
    }
    return found->second;
}

} // namespace kvovelmora
