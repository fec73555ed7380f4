#include "kvoOSG/MeshFile.h"

#include "kvoOSG/NotifyToLog.h"

#include "kvoUtil/MeshData.h"
#include "kvoUtil/TrimeshReaderWriter.h"

#include <osg/NodeVisitor>
#include <osg/PositionAttitudeTransform>
#include <osg/TriangleFunctor>
#include <osgDB/FileNameUtils>
#include <osgDB/Options>
#include <osgDB/ReadFile>

#include <cstdint>
#include <optional>

namespace kvoOSG {
namespace {

// Takes the corners of each triangle of a drawable, placed by a matrix, into a mesh of its own
// (no corner shared with another triangle, so that each keeps its own normal).
struct TriangleCorners {
    void operator()(const osg::Vec3& a, const osg::Vec3& b, const osg::Vec3& c)
    {
        for (const osg::Vec3& corner : {a, b, c}) {
            const osg::Vec3d placed = osg::Vec3d(corner) * matrix;
            mesh->indices.push_back(static_cast<std::uint32_t>(mesh->vertices.size()));
            mesh->vertices.emplace_back(placed.x(), placed.y(), placed.z());
        }
    }

    osg::Matrixd matrix;
    kvoUtil::MeshData* mesh = nullptr;
};

// The triangles of every drawable under a node, where the transforms above them put them, then
// placed by a matrix of the whole.
class TriangleCollector : public osg::NodeVisitor {
public:
    explicit TriangleCollector(const osg::Matrixd& whole)
        : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
        , m_whole(whole)
    {}

    void apply(osg::Drawable& drawable) override
    {
        osg::TriangleFunctor<TriangleCorners> corners;
        corners.matrix = osg::computeLocalToWorld(getNodePath()) * m_whole;
        corners.mesh = &m_mesh;
        drawable.accept(corners);
    }

    const kvoUtil::MeshData& mesh() const { return m_mesh; }

private:
    osg::Matrixd m_whole;
    kvoUtil::MeshData m_mesh;
};

// The triangles of the file that the scene graph's plug-in for its extension reads; none when
// it is not read.
std::optional<kvoUtil::MeshData> readTriangles(const std::string& path,
                                               const std::string& extension)
{
    if (!kvoUtil::TrimeshReaderWriter::isMeshFileWithinLimit(path)) {
        return std::nullopt;
    }
    // The COLLADA plug-in tells the file's unit here (metres to one unit of the file).
    float metres = 1.0f;
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options();
    options->setPluginData("DAE-AssetUnitMeter", &metres);
    // What its plug-in says while reading names the file.
    const NotifyingFile naming(path);
    const osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(path, options.get());
    if (!node) {
        return std::nullopt;
    }
    // It also turns the scene to the file's up axis at the scene's root: the turn is taken
    // back.
    auto* scene = dynamic_cast<osg::PositionAttitudeTransform*>(node.get());
    if (scene && extension == "dae") {
        scene->setAttitude(osg::Quat());
    }
    TriangleCollector collector(osg::Matrixd::scale(metres, metres, metres));
    node->accept(collector);
    return collector.mesh();
}

} // namespace

kvoCollide::RenderDataRef readRenderData(const std::string& path, const kvo::Matrix3x3& transform)
{
    const std::string extension = osgDB::getLowerCaseFileExtension(path);
    if (extension == "obj" || extension == "stl") {
        return kvoUtil::TrimeshReaderWriter::createRenderData(path, transform);
    }
    const auto mesh = readTriangles(path, extension);
    return mesh ? kvoUtil::TrimeshReaderWriter::createRenderData(*mesh, transform) : nullptr;
}

} // namespace kvoOSG
