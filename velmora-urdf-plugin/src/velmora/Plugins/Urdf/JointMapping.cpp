#include "UrdfPluginImpl.h"

namespace velmora::Plugins::Urdf {

void UrdfPluginImpl::mapJoint(const urdf::JointSharedPtr&, const ModelDeclPtr&, const DocPtr&) {}

} // namespace velmora::Plugins::Urdf
