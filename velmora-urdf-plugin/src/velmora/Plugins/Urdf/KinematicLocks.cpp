#include "UrdfPluginImpl.h"

namespace velmora::Plugins::Urdf {

void UrdfPluginImpl::collectKinematicGroup(const urdf::LinkSharedPtr&, const urdf::LinkSharedPtr&)
{}

void UrdfPluginImpl::addKinematicLocks(const ModelDeclPtr&) {}

} // namespace velmora::Plugins::Urdf
