// What Snap leaves undone, said once a run has ended: every mate whose connectors do not meet,
// whether or not Snap may move it, and every joint it places whose initial value lies outside
// one of its ranges. Snap places the joint at
// that value all the same; a warning is all it adds.

#include "Snap.h"
#include "Solvers.h"

#include "velmora/Log.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"

namespace velmora::Physics3D::Snap {

double Snap::connectorGap(const SnapMate& snapMate) const
{
    const auto first = frameOf(*snapMate.first);
    const auto second = frameOf(*snapMate.second);
    const auto& ancestor = snapMate.ancestor;
    const auto into0 = first->transformToAncestor(ancestor);
    const auto into1 = second->transformToAncestor(ancestor);
    auto gap = into1->transform_vec3_point(snapMate.second->position()) -
               into0->transform_vec3_point(snapMate.first->position());
    const auto& mate = *snapMate.mate;
    if (dynamic_cast<const Interactions::Prismatic*>(&mate) ||
        dynamic_cast<const Interactions::Cylindrical*>(&mate)) {
        const auto axis = into1->transform_vec3_vector(snapMate.second->main_axis())->normal();
        gap = gap - axis * gap->dot(axis);
    }
    return gap->length();
}

void Snap::warnAboutOpenMates() const
{
    for (const auto& [mate, snapMate] : m_mates) {
        if (!snapMate->ancestor) {
            continue;
        }
        // A mate Snap may not move is left as the model places it, and holds nothing where its
        // connectors stand apart.
        if (const double gap = connectorGap(*snapMate); !(gap <= meetingDistance)) {
            VELMORA_LOG_WARN("Snap leaves {} open: its connectors are {} apart{}", mate->getName(),
                             gap, mate->enable_snap() ? "" : ", as its enable_snap is false");
        }
        if (mate->enable_snap()) {
            warnAboutStartingValues(*snapMate);
        }
    }
}

} // namespace velmora::Physics3D::Snap
