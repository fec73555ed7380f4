#include "kvoBullet/solver/SolverRows.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>

namespace kvoBullet {

bool withinOneArticulation(const btMultiBodySolverConstraint& row)
{
    return row.m_multiBodyA && row.m_multiBodyA == row.m_multiBodyB;
}

namespace {

// The share of its links' own inverse masses below which a row's inverse mass through the joints
// is taken for rounding: an articulation's responses are exact to about 1e-16 of their size, so
// that a row they truly do not move along reads about 1e-30 of that.
constexpr double roundingShare = 1e-12;

double inverseLinkMass(const btMultiBody* body, int link)
{
    if (!body) {
        return 0.0;
    }
    const double mass = link < 0 ? body->getBaseMass() : body->getLinkMass(link);
    return mass > 0.0 ? 1.0 / mass : 0.0;
}

} // namespace

bool jointsHoldAlong(const btMultiBodySolverConstraint& row, double inverseMass)
{
    return jointsGiveShare(row, inverseMass) <= roundingShare;
}

double jointsGiveShare(const btMultiBodySolverConstraint& row, double inverseMass)
{
    const double alone = inverseLinkMass(row.m_multiBodyA, row.m_linkA) +
                         inverseLinkMass(row.m_multiBodyB, row.m_linkB);
    if (alone <= 0.0) {
        return inverseMass > 0.0 ? 1.0 : 0.0;
    }
    return inverseMass < alone ? inverseMass / alone : 1.0;
}

void takeNoImpulse(btMultiBodySolverConstraint& row)
{
    row.m_jacDiagABInv = 0.0;
    row.m_rhs = 0.0;
    row.m_rhsPenetration = 0.0;
    row.m_cfm = 0.0;
}

double sharedInverseMass(const btMultiBodySolverConstraint& row,
                         const btMultiBodyJacobianData& data)
{
    const btScalar* jacobianA = &data.m_jacobians[row.m_jacAindex];
    const btScalar* jacobianB = &data.m_jacobians[row.m_jacBindex];
    const btScalar* responseA = &data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex];
    const btScalar* responseB = &data.m_deltaVelocitiesUnitImpulse[row.m_jacBindex];
    double inverse = 0.0;
    for (int i = 0; i < row.m_multiBodyA->getNumDofs() + 6; ++i) {
        inverse += (jacobianA[i] + jacobianB[i]) * (responseA[i] + responseB[i]);
    }
    return inverse;
}

void useSharedInverseMass(btMultiBodySolverConstraint& row, const btMultiBodyJacobianData& data)
{
    if (row.m_jacDiagABInv <= 0.0) {
        return;
    }
    // The row's mixing stays what it was in velocity per impulse.
    const double cfm = row.m_cfm / row.m_jacDiagABInv;
    const double inverse = sharedInverseMass(row, data) + cfm;
    const double scale = inverse > 0.0 ? 1.0 / (inverse * row.m_jacDiagABInv) : 0.0;
    row.m_jacDiagABInv *= scale;
    row.m_rhs *= scale;
    row.m_rhsPenetration *= scale;
    row.m_cfm = cfm * row.m_jacDiagABInv;
}

void markMoved(const btMultiBodySolverConstraint& row)
{
    for (btMultiBody* body : {row.m_multiBodyA, row.m_multiBodyB}) {
        if (body) {
            body->setPosUpdated(false);
        }
    }
}

} // namespace kvoBullet
