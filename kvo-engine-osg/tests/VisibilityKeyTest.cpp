// The key that hides and shows nodes: presses of its key switch them, everything else is left
// to other listeners.

#include "kvoOSG/VisibilityKey.h"

#include <osg/Group>

#include <gtest/gtest.h>

namespace kvoOSG {
namespace {

TEST(VisibilityKeyTest, EachPressOfItsKeySwitchesTheNodes)
{
    osg::ref_ptr<osg::Node> first = new osg::Group();
    osg::ref_ptr<osg::Node> second = new osg::Group();
    osg::ref_ptr<osg::Node> other = new osg::Group();
    kvo::ref_ptr<VisibilityKey> key = new VisibilityKey('c', {first, second});
    const struct {
        int key;
        bool down;
        bool handled;
        bool shown;
    } events[] = {
        {'c', true, true, false},  {'c', false, false, false}, {'C', true, false, false},
        {'e', true, false, false}, {'c', true, true, true},    {'c', true, true, false},
    };
    for (const auto& event : events) {
        SCOPED_TRACE(testing::Message() << char(event.key) << (event.down ? " down" : " up"));
        EXPECT_EQ(key->keyboard(event.key, 0, 0.0f, 0.0f, event.down), event.handled);
        EXPECT_EQ(first->getNodeMask(), event.shown ? ~0u : 0u);
        EXPECT_EQ(second->getNodeMask(), event.shown ? ~0u : 0u);
    }
    EXPECT_EQ(other->getNodeMask(), ~0u);
}

} // namespace
} // namespace kvoOSG
