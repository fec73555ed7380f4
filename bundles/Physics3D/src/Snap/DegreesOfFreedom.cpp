// The degrees of freedom a satisfied joint leaves to the frame it placed.

#include "Geometry.h"
#include "Snap.h"

#include "velmora/Log.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"

namespace velmora::Physics3D::Snap {

namespace {

// The kinds of the degrees of freedom the mate's joint leaves, in the order they are made.
std::vector<int> dofKindsOf(const Interactions::Mate& mate)
{
    if (dynamic_cast<const Interactions::Hinge*>(&mate)) {
        return {SnapDOF::Rotational};
    }
    if (dynamic_cast<const Interactions::Prismatic*>(&mate)) {
        return {SnapDOF::Translational};
    }
    if (dynamic_cast<const Interactions::Cylindrical*>(&mate)) {
        // Candidates keep this order, so when forcing chooses between the two, the slide is
        // proposed before the turn.
        return {SnapDOF::Translational, SnapDOF::Rotational};
    }
    return {};
}

} // namespace

// Builds the joint's records, settles them against those the frame holds from earlier joints, and
// only then appends them. Appending last keeps the slide and the turn of one cylindrical joint
// from being compared with each other.
DOFs Snap::updateDOFs(const std::shared_ptr<SnapMate>& snapMate,
                      const std::shared_ptr<Charges::MateConnector>& connector,
                      const std::shared_ptr<SnapFrame>& frame)
{
    DOFs made;
    for (const int kind : dofKindsOf(*snapMate->mate)) {
        auto dof = SnapDOF::create(kind, connector, frame, snapMate);
        if (kind == SnapDOF::Rotational) {
            dof->rotationalRanges = snapMate->rotationalRanges;
        } else {
            dof->linearRanges = snapMate->linearRanges;
        }
        made.push_back(std::move(dof));
    }
    const auto& space = snapMate->ancestor;
    for (const auto& dof : made) {
        std::shared_ptr<Math::Vec3> axis;
        std::shared_ptr<Math::Vec3> point;
        // A record whose line cannot be had in the ancestor's space skips the comparison but is
        // still appended below.
        if (!dofLineIn(space, *dof, axis, point)) {
            continue;
        }
        for (const auto& existing : frame->dofs) {
            std::shared_ptr<Math::Vec3> existingAxis;
            std::shared_ptr<Math::Vec3> existingPoint;
            if (!dofLineIn(space, *existing, existingAxis, existingPoint)) {
                continue;
            }
            // Records of one kind need only agree in direction; a turn and a slide must also lie
            // on one line, or the earlier record is closed.
            if (dof->kind != existing->kind &&
                !isSameLine(axis, point, existingAxis, existingPoint)) {
                existing->resolved = true;
            } else if (!isSameDirection(axis, existingAxis)) {
                existing->resolved = true;
            }
            // Meeting one comparable earlier record is enough to close the new one, even when that
            // earlier record was already resolved.
            dof->resolved = true;
        }
    }
    for (const auto& dof : made) {
        VELMORA_LOG_TRACE("Mate {} add dof", snapMate->mate->getName());
        frame->dofs.push_back(dof);
    }
    // The flags above are set directly, not through resolve, so the mates watching this frame must
    // be marked here or they would keep outdated candidates.
    frameChanged(*frame);
    return made;
}

} // namespace velmora::Physics3D::Snap
