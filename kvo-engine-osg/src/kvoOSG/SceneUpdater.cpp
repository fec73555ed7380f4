/*
 * After each simulation step, copies the world matrices of engine objects into the transforms
 * directly under the scene root that carry a VisualSource.
 */
#include "kvoOSG/SceneUpdater.h"

#include "Conversions.h"
#include "VisualSource.h"

#include <osg/MatrixTransform>

#include <stdexcept>

namespace kvoOSG {

SceneUpdater::SceneUpdater(osg::Group* root)
    : kvoSDK::StepEventListener(POST_STEP)
    , m_root(root)
{
    if (!root) {
        throw std::invalid_argument("A scene updater needs a scene root");
    }
    setName("SceneUpdater");
}

void SceneUpdater::post(const kvo::TimeStamp& /*time*/)
{
    update();
}

void SceneUpdater::update()
{
    for (unsigned int i = 0; i < m_root->getNumChildren(); ++i) {
        auto* node = dynamic_cast<osg::MatrixTransform*>(m_root->getChild(i));
        const VisualSource* source = node ? VisualSource::of(*node) : nullptr;
        if (!source) {
            continue;
        }
        // Once the shown object is gone there is no matrix, and the node stays at its last place.
        if (const auto world = source->worldMatrix()) {
            node->setMatrix(toOsg(*world));
        }
    }
}

} // namespace kvoOSG
