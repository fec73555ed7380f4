#pragma once

#include "kvoSDK/EventListener.h"

#include <osg/Group>

namespace kvoOSG {

// A listener that keeps a drawn mesh in step with an engine listener that changes it, to be
// added to the simulation that runs that listener. For a kvoUtil::TrimeshDeformer: a new visual
// of the deformer's geometry under the root (as createVisual makes it), whose drawn mesh takes
// the deformed mesh's vertices again after every step (mask POST_STEP). Null, and nothing made,
// for a listener of another kind, a null listener or a null root.
kvoSDK::EventListenerRef createVisualUpdater(kvoSDK::EventListener* listener, osg::Group* root);

} // namespace kvoOSG
