#include "Snap/Snap.h"

#include "velmora/Log.h"
#include "velmora/Physics3D/System.h"

namespace velmora::Physics3D::Snap {

void Snap::snap(System& system)
{
    // The name, then the numbers of mates, frames and constraints gathered so far.
    VELMORA_LOG_TRACE("Snapping {} {} {} {}", system.getName(), 0, 0, 0);
}

} // namespace velmora::Physics3D::Snap
