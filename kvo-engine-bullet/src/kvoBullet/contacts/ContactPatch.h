#pragma once

#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>
#include <LinearMath/btVector3.h>

#include <array>

namespace kvoBullet {

// What the friction of a patch (two bodies touching at more than one point, the contact rows
// from `first` on) is set by, the same for solver bodies and articulations: the normal on the
// second body, away from it; the patch's centres on either body; the mean reach of its points on
// the first body about the normal; the two directions across the normal. The patch's rows take
// over the first contact's two friction rows (from `rows` on) and the second's first (`twist`),
// started from what they ended the last step at, which every contact point of the patch keeps (a
// point new to it keeps nothing).
struct ContactPatch {
    // A row that slides along a direction across the normal, and the impulse it starts from.
    struct Slide {
        int row;
        btVector3 direction;
        double warm;
    };

    btVector3 normal;
    btVector3 centreA;
    btVector3 centreB;
    double reach = 0.0;
    btVector3 along;
    btVector3 across;
    int rows = 0;
    int twist = 0;
    double warmAlong = 0.0;
    double warmAcross = 0.0;
    double warmTwist = 0.0;

    std::array<Slide, 2> slides() const
    {
        return {Slide{rows, along, warmAlong}, Slide{rows + 1, across, warmAcross}};
    }
};

template <typename Row>
const btManifoldPoint& pointOf(const Row& row)
{
    return *static_cast<const btManifoldPoint*>(row.m_originalContactPoint);
}

// The patch of the `count` contact rows from `first` on, in a solver's array of contact rows.
template <typename Rows>
ContactPatch contactPatch(const Rows& contacts, int first, int count, double warmstartingFactor)
{
    ContactPatch patch;
    patch.normal = pointOf(contacts[first]).m_normalWorldOnB;
    patch.centreA = btVector3(0, 0, 0);
    patch.centreB = btVector3(0, 0, 0);
    for (int i = first; i < first + count; ++i) {
        patch.centreA += pointOf(contacts[i]).getPositionWorldOnA() / count;
        patch.centreB += pointOf(contacts[i]).getPositionWorldOnB() / count;
    }
    for (int i = first; i < first + count; ++i) {
        const btVector3 arm = pointOf(contacts[i]).getPositionWorldOnA() - patch.centreA;
        patch.reach += (arm - patch.normal * arm.dot(patch.normal)).length() / count;
    }
    btPlaneSpace1(patch.normal, patch.along, patch.across);
    patch.rows = contacts[first].m_frictionIndex;
    patch.twist = contacts[first + 1].m_frictionIndex;
    for (int i = first; i < first + count; ++i) {
        const btManifoldPoint& point = pointOf(contacts[i]);
        if (point.m_appliedImpulseLateral1 != 0.0 || point.m_appliedImpulseLateral2 != 0.0 ||
            point.m_prevRHS != 0.0) {
            patch.warmAlong = warmstartingFactor * point.m_appliedImpulseLateral1;
            patch.warmAcross = warmstartingFactor * point.m_appliedImpulseLateral2;
            patch.warmTwist = warmstartingFactor * point.m_prevRHS;
            break;
        }
    }
    return patch;
}

// Calls `visit` with each friction row of the patch's contacts (two a contact): the ones the
// patch's rows take over and the ones it leaves unsolved.
template <typename Rows, typename Visit>
void eachFrictionRow(const Rows& contacts, int first, int count, Visit visit)
{
    for (int i = first; i < first + count; ++i) {
        const int index = contacts[i].m_frictionIndex;
        for (int k = index; k < index + 2; ++k) {
            visit(k);
        }
    }
}

} // namespace kvoBullet
