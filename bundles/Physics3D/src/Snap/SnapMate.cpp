/*
 * Wraps a mate in a new record that starts out not done, with no ancestor and at level -1.
 */
#include "SnapMate.h"

#include "SnapDOF.h"
#include "SnapFrame.h"

#include "velmora/Physics3D/Interactions/Mate.h"

namespace velmora::Physics3D::Snap {

std::shared_ptr<SnapMate> SnapMate::create(std::shared_ptr<Interactions::Mate> mate)
{
    auto snapMate = std::make_shared<SnapMate>();
    snapMate->mate = std::move(mate);
    return snapMate;
}

} // namespace velmora::Physics3D::Snap
