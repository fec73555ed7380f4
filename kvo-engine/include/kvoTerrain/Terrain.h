#pragma once

#include "kvo/Material.h"
#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/Geometry.h"
#include "kvoStream/Serializable.h"
#include "kvoTerrain/Shovel.h"
#include "kvoTerrain/TerrainMaterial.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvoTerrain {

// A deformable soil body on a regular grid of elements, with its height-field geometry, its
// soil material and the shovels that dig in it.
class Terrain : public kvo::Referenced, public kvoStream::Serializable {
public:
    // The kinds of engine material a terrain takes; only the terrain's own surface so far.
    enum MaterialType {
        TERRAIN = 0,
    };

    // std::invalid_argument, before anything is allocated, for fewer than one element on an
    // axis, more than kvo::defaults::maxTerrainElements elements, more element corners (the
    // samples of its height field) than kvo::defaults::maxHeightFieldSamples, or an element
    // size or depth that is negative or not finite (an element size of 0 too).
    Terrain(std::int64_t elementsX, std::int64_t elementsY, double elementSize, double maxDepth);
    // Whether a grid of these many elements on each axis is one the constructor takes.
    static bool fitsGrid(std::int64_t elementsX, std::int64_t elementsY);

    const kvo::Name& getName() const { return m_name; }
    void setName(const kvo::Name& name) { m_name = name; }
    std::int64_t getElementsX() const { return m_elementsX; }
    std::int64_t getElementsY() const { return m_elementsY; }
    double getElementSize() const { return m_elementSize; }
    double getMaxDepth() const { return m_maxDepth; }
    kvoCollide::Geometry* getGeometry() const { return m_geometry.get(); }

    // The names of the library materials, in table order.
    static std::vector<std::string> getLibraryMaterialNames();
    // Makes the soil the library material of the name. False (nothing changed) for a name
    // not in the library; "default" is not in it, the engine's own soil is.
    bool loadLibraryMaterial(const std::string& name);
    TerrainMaterial* getTerrainMaterial() const { return m_terrainMaterial.get(); }

    // False (nothing changed) for a null material or an unknown type.
    bool setMaterial(kvo::Material* material, int type = TERRAIN);
    // Null for none or an unknown type.
    kvo::Material* getMaterial(int type = TERRAIN) const;

    // False for a null shovel or one already added; kept in add order.
    bool add(Shovel* shovel);
    const std::vector<ShovelRef>& getShovels() const { return m_shovels; }

private:
    kvo::Name m_name;
    std::int64_t m_elementsX;
    std::int64_t m_elementsY;
    double m_elementSize;
    double m_maxDepth;
    kvoCollide::GeometryRef m_geometry;
    TerrainMaterialRef m_terrainMaterial;
    kvo::MaterialRef m_material;
    std::vector<ShovelRef> m_shovels;
};

using TerrainRef = kvo::ref_ptr<Terrain>;

} // namespace kvoTerrain
