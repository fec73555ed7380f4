/*
 * Builds a degree of freedom that shares ownership of its connector, frame and mate. The ranges
 * start empty and resolved starts false, so the caller has to copy the mate's ranges in
 * afterwards.
 */
#include "SnapDOF.h"

#include "SnapFrame.h"
#include "SnapMate.h"

#include "velmora/Physics3D/Charges/MateConnector.h"

namespace velmora::Physics3D::Snap {

std::shared_ptr<SnapDOF> SnapDOF::create(int kind,
                                         std::shared_ptr<Charges::MateConnector> connector,
                                         std::shared_ptr<SnapFrame> frame,
                                         std::shared_ptr<SnapMate> mate)
{
    auto dof = std::make_shared<SnapDOF>();
    dof->kind = kind;
    dof->connector = std::move(connector);
    dof->frame = std::move(frame);
    dof->mate = std::move(mate);
    return dof;
}

} // namespace velmora::Physics3D::Snap
