#pragma once

#include "kvoSDK/StepEventListener.h"
#include "kvoTerrain/Terrain.h"

#include <osg/Geometry>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/ref_ptr>

namespace kvoOSG {

// Draws a terrain's surface under a root: a visual named after the terrain (placed and moved
// with the terrain's geometry, as createVisual's are) holding a grid of triangles through the
// samples of its height field, unlit, in the soil's colour or coloured by height. After every
// step (mask POST_STEP) the grid takes the heights again.
class TerrainVoxelRenderer : public kvoSDK::StepEventListener {
public:
    // std::invalid_argument for a null terrain or root, or a terrain whose geometry holds no
    // height field.
    TerrainVoxelRenderer(kvoTerrain::Terrain* terrain, osg::Group* root);

    // Colours each sample by its height, from blue at `lowest` to red at `highest` (clamped
    // beyond them); off, the whole surface has the soil's colour.
    void setRenderHeights(bool enable, double lowest, double highest);
    bool getRenderHeights() const { return m_renderHeights; }
    // Whether loose soil is drawn as a mesh of its particles. The engine's terrain has no
    // particles yet, so nothing more is drawn either way.
    void setRenderSoilParticlesMesh(bool enable) { m_renderParticles = enable; }
    bool getRenderSoilParticlesMesh() const { return m_renderParticles; }

    void post(const kvo::TimeStamp& time) override;

    osg::MatrixTransform* getNode() const { return m_node.get(); }
    osg::Geometry* getSurface() const { return m_surface.get(); }

private:
    // Takes the heights and colours of the samples again.
    void refresh();

    kvoTerrain::TerrainRef m_terrain;
    osg::ref_ptr<osg::MatrixTransform> m_node;
    osg::ref_ptr<osg::Geometry> m_surface;
    bool m_renderHeights = false;
    double m_lowest = 0.0;
    double m_highest = 0.0;
    bool m_renderParticles = false;
};

} // namespace kvoOSG
