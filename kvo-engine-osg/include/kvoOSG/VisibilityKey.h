#pragma once

// A keyboard listener that hides and shows nodes of a scene at each press of its key: the first
// press hides them all, the next shows them again, and so on. Added to a viewer application's
// simulation, it answers its key alone; every other key, and every release, is left to the
// others. It holds the nodes, so that they can be shown again after they left the scene.

#include "kvoSDK/GuiEventListener.h"

#include <osg/Node>
#include <osg/ref_ptr>

#include <utility>
#include <vector>

namespace kvoOSG {

class VisibilityKey : public kvoSDK::GuiEventListener {
public:
    VisibilityKey(int key, std::vector<osg::ref_ptr<osg::Node>> nodes)
        : m_key(key)
        , m_nodes(std::move(nodes))
    {}

    bool keyboard(int key, unsigned int, float, float, bool keyDown) override
    {
        if (key != m_key || !keyDown) {
            return false;
        }
        m_shown = !m_shown;
        for (const auto& node : m_nodes) {
            node->setNodeMask(m_shown ? ~0u : 0u);
        }
        return true;
    }

private:
    int m_key;
    std::vector<osg::ref_ptr<osg::Node>> m_nodes;
    bool m_shown = true;
};

} // namespace kvoOSG
