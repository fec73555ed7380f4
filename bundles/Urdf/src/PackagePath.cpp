// The package path's initialisation: it resolves its package in the system that holds it.

#include "velmora/Urdf/PackagePath.h"

#include "velmora/Log.h"
#include "velmora/Physics3D/System.h"
#include "velmora/RuntimeContext.h"
#include "velmora/Urdf/ResolvePackagePaths.h"

namespace velmora::Urdf {

void PackagePath::on_init(Core::RuntimeContext& context)
{
    const auto system = std::dynamic_pointer_cast<Physics3D::System>(getOwner());
    if (!system) {
        VELMORA_LOG_ERROR("When resolving URDF packagepath with name {}, owner of PackagePath is "
                          "requried to be a Physics3D::System",
                          m_name);
        return;
    }
    resolvePackagePaths(system, *this, context.getErrorReporter().get());
}

} // namespace velmora::Urdf
