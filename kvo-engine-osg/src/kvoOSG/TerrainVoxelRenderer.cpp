/*
 * Draws a terrain's height field as a coloured grid that follows its heights after each simulation
 * step. The constructor fixes the grid size, creates the arrays and triangles once and hangs the
 * surface under the root. From then on refresh only rewrites positions and colours in those
 * arrays, whether called by the step event or by a change of colouring. The node carries a
 * VisualSource, so moving the terrain as a whole is left to the scene updater.
 */
#include "kvoOSG/TerrainVoxelRenderer.h"

#include "Conversions.h"
#include "VisualSource.h"

#include "kvoCollide/HeightField.h"

#include <osg/Geode>

#include <algorithm>
#include <stdexcept>

namespace kvoOSG {
namespace {

// The colour of loose sand, for a surface not coloured by height.
const osg::Vec4 soilColour(0.76f, 0.63f, 0.42f, 1.0f);

const kvoCollide::HeightField* heightFieldOf(const kvoTerrain::Terrain* terrain)
{
    // Null comes back for a missing terrain, a missing geometry or a shape of another kind, so
    // callers need just one check.
    const kvoCollide::Geometry* geometry = terrain ? terrain->getGeometry() : nullptr;
    return geometry ? dynamic_cast<const kvoCollide::HeightField*>(geometry->getShape()) : nullptr;
}

// Two triangles per cell of the grid, counter-clockwise seen from above.
osg::ref_ptr<osg::DrawElementsUInt> gridTriangles(std::size_t columns, std::size_t rows)
{
    osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
    // Each cell takes two triangles of three indices: a 3 by 3 grid has 4 cells and 24 indices.
    triangles->reserve((columns - 1) * (rows - 1) * 6);
    for (std::size_t row = 0; row + 1 < rows; ++row) {
        for (std::size_t column = 0; column + 1 < columns; ++column) {
            // Vertices are numbered row by row, as refresh fills them. With 3 columns, the cell at
            // row 1, column 1 has corner 4 and above 7, giving triangles 4, 5, 8 and 4, 8, 7.
            const auto corner = static_cast<unsigned int>(row * columns + column);
            const auto above = static_cast<unsigned int>(corner + columns);
            for (const unsigned int index :
                 {corner, corner + 1, above + 1, corner, above + 1, above}) {
                triangles->push_back(index);
            }
        }
    }
    return triangles;
}

} // namespace

TerrainVoxelRenderer::TerrainVoxelRenderer(kvoTerrain::Terrain* terrain, osg::Group* root)
    : kvoSDK::StepEventListener(POST_STEP)
    , m_terrain(terrain)
{
    const kvoCollide::HeightField* field = heightFieldOf(terrain);
    if (!field || !root) {
        throw std::invalid_argument(
            "A terrain renderer needs a terrain with a height field and a scene root");
    }
    setName("TerrainVoxelRenderer");
    m_surface = new osg::Geometry();
    m_surface->setVertexArray(
        new osg::Vec3Array(field->getResolutionX() * field->getResolutionY()));
    m_surface->setColorArray(new osg::Vec4Array(field->getResolutionX() * field->getResolutionY()),
                             osg::Array::BIND_PER_VERTEX);
    m_surface->addPrimitiveSet(
        gridTriangles(field->getResolutionX(), field->getResolutionY()).get());
    // The surface has no normals to light it by, so its vertex colours are shown unshaded.
    m_surface->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(m_surface.get());

    m_node = new osg::MatrixTransform();
    m_node->setName(terrain->getName().str());
    osg::ref_ptr<VisualSource> source = new VisualSource(terrain->getGeometry());
    m_node->setUserData(source.get());
    if (const auto world = source->worldMatrix()) {
        m_node->setMatrix(toOsg(*world));
    }
    m_node->addChild(geode.get());
    root->addChild(m_node.get());
    // The arrays hold no heights until this call, which also gives the surface its first bounds.
    refresh();
}

void TerrainVoxelRenderer::setRenderHeights(bool enable, double lowest, double highest)
{
    m_renderHeights = enable;
    m_lowest = lowest;
    m_highest = highest;
    refresh();
}

void TerrainVoxelRenderer::post(const kvo::TimeStamp& /*time*/)
{
    refresh();
}

void TerrainVoxelRenderer::refresh()
{
    // The terrain's geometry may have been given another shape since.
    const kvoCollide::HeightField* field = heightFieldOf(m_terrain.get());
    auto* points = static_cast<osg::Vec3Array*>(m_surface->getVertexArray());
    auto* colours = static_cast<osg::Vec4Array*>(m_surface->getColorArray());
    // Arrays and triangles were sized for the first field. If the field is gone or its sample
    // count differs, the last drawn surface stays as it was.
    if (!field || points->size() != field->getResolutionX() * field->getResolutionY()) {
        return;
    }
    const std::size_t columns = field->getResolutionX();
    const std::size_t rows = field->getResolutionY();
    const double dx = field->getSizeX() / static_cast<double>(columns - 1);
    const double dy = field->getSizeY() / static_cast<double>(rows - 1);
    const double span = m_highest - m_lowest;
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            const double height = field->getHeight(column, row);
            const std::size_t i = row * columns + column;
            (*points)[i].set(
                static_cast<float>(static_cast<double>(column) * dx - field->getSizeX() / 2.0),
                static_cast<float>(static_cast<double>(row) * dy - field->getSizeY() / 2.0),
                static_cast<float>(height));
            // The height's share of the range is clamped to 0 to 1, running from blue to red. With
            // a range of 0 to 2, a height of 0.5 gives 0.25 and the colour (0.25, 0, 0.75). An
            // empty or reversed range gives 0.5 everywhere and avoids dividing by zero.
            const auto fraction = static_cast<float>(
                span > 0.0 ? std::clamp((height - m_lowest) / span, 0.0, 1.0) : 0.5);
            (*colours)[i] =
                m_renderHeights ? osg::Vec4(fraction, 0.0f, 1.0f - fraction, 1.0f) : soilColour;
        }
    }
    points->dirty();
    colours->dirty();
    m_surface->dirtyBound();
}

} // namespace kvoOSG
