#include "kvoOSG/VisualUpdater.h"

#include "ShapeDrawables.h"
#include "kvoOSG/Visual.h"

#include "kvoSDK/StepEventListener.h"
#include "kvoUtil/TrimeshDeformer.h"

#include <osg/Geode>
#include <osg/observer_ptr>

namespace kvoOSG {
namespace {

// Gives the drawn mesh of a deformer's visual the deformed mesh's vertices after every step.
class DeformedMeshUpdater : public kvoSDK::StepEventListener {
public:
    DeformedMeshUpdater(kvoUtil::TrimeshDeformer* deformer, osg::Geometry* drawable)
        : kvoSDK::StepEventListener(POST_STEP)
        , m_mesh(deformer->getTrimesh())
        , m_drawable(drawable)
    {
        setName("DeformedMeshUpdater");
    }

    void post(const kvo::TimeStamp& /*time*/) override
    {
        osg::ref_ptr<osg::Geometry> drawable;
        if (m_drawable.lock(drawable)) {
            setMesh(*drawable, m_mesh->getVertices(), m_mesh->getIndices(), {},
                    m_mesh->getLocalTransform());
        }
    }

private:
    kvoCollide::TrimeshRef m_mesh;
    osg::observer_ptr<osg::Geometry> m_drawable;
};

// The drawable of the mesh among the visual's, found by the mesh's uuid; null when the mesh is
// drawn from render data or not at all.
osg::Geometry* meshDrawable(osg::MatrixTransform& visual, const kvoCollide::Trimesh& mesh)
{
    if (mesh.getRenderData() && mesh.getRenderData()->hasMesh()) {
        return nullptr;
    }
    const std::string name = mesh.getUuid().str();
    for (unsigned int i = 0; i < visual.getNumChildren(); ++i) {
        osg::Geode* geode = visual.getChild(i)->asGeode();
        for (unsigned int k = 0; geode && k < geode->getNumDrawables(); ++k) {
            if (geode->getDrawable(k)->getName() == name) {
                return geode->getDrawable(k)->asGeometry();
            }
        }
    }
    return nullptr;
}

} // namespace

kvoSDK::EventListenerRef createVisualUpdater(kvoSDK::EventListener* listener, osg::Group* root)
{
    auto* deformer = dynamic_cast<kvoUtil::TrimeshDeformer*>(listener);
    if (!deformer || !root) {
        return nullptr;
    }
    osg::MatrixTransform* visual = createVisual(deformer->getGeometry(), root);
    return new DeformedMeshUpdater(deformer, visual ? meshDrawable(*visual, *deformer->getTrimesh())
                                                    : nullptr);
}

} // namespace kvoOSG
