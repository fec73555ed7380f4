#pragma once

#include "kvo/BulkMaterial.h"
#include "kvo/Defaults.h"
#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

namespace kvoTerrain {

// The soil of a terrain: named after the library material it was loaded from, empty for the
// engine's own.
class TerrainMaterial : public kvo::Referenced {
public:
    TerrainMaterial() { m_bulk.setDensity(kvo::defaults::terrainDensity); }

    const kvo::Name& getName() const { return m_name; }
    void setName(const kvo::Name& name) { m_name = name; }
    kvo::BulkMaterial* getBulkProperties() { return &m_bulk; }
    const kvo::BulkMaterial* getBulkProperties() const { return &m_bulk; }

private:
    kvo::Name m_name;
    kvo::BulkMaterial m_bulk;
};

using TerrainMaterialRef = kvo::ref_ptr<TerrainMaterial>;

} // namespace kvoTerrain
