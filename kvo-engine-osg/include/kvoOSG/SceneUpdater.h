#pragma once

#include "kvoSDK/StepEventListener.h"

#include <osg/Group>
#include <osg/ref_ptr>

namespace kvoOSG {

// Moves the visuals under a root with what they show: after every step (mask POST_STEP) each
// visual made by createVisual, createAxes or a terrain renderer among the root's children takes
// its geometry's or body's place in the world. A visual of an object that is gone stays where it
// was; other children of the root are left alone.
class SceneUpdater : public kvoSDK::StepEventListener {
public:
    // std::invalid_argument for a null root.
    explicit SceneUpdater(osg::Group* root);

    void post(const kvo::TimeStamp& time) override;
    // The same, at once.
    void update();

    osg::Group* getRoot() const { return m_root.get(); }

private:
    osg::ref_ptr<osg::Group> m_root;
};

} // namespace kvoOSG
