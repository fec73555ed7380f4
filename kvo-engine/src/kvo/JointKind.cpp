/*
 * Maps a constraint to a readable kind name by testing its runtime type against the known joint
 * classes, from the most derived to the base kinds.
 */
#include "kvo/JointKind.h"

#include "kvo/BallJoint.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Hinge.h"
#include "kvo/LockJoint.h"
#include "kvo/Prismatic.h"
#include "kvo/SlackCylindricalJoint.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/SlackLockJoint.h"
#include "kvo/SlackPrismaticJoint.h"

namespace kvo {

// The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so each test
// falls through to the next. The result is a string literal, which the caller must not free and
// may keep.
const char* jointKindName(const Constraint& constraint)
{
    // Slack joints first: each is also its base kind.
    if (dynamic_cast<const SlackHingeJoint*>(&constraint)) {
        return "slack hinge";
    }
    if (dynamic_cast<const SlackPrismaticJoint*>(&constraint)) {
        return "slack prismatic";
    }
    if (dynamic_cast<const SlackCylindricalJoint*>(&constraint)) {
        return "slack cylindrical";
    }
    if (dynamic_cast<const SlackLockJoint*>(&constraint)) {
        return "slack lock";
    }
    if (dynamic_cast<const Hinge*>(&constraint)) {
        return "hinge";
    }
    if (dynamic_cast<const Prismatic*>(&constraint)) {
        return "prismatic";
    }
    if (dynamic_cast<const CylindricalJoint*>(&constraint)) {
        return "cylindrical";
    }
    if (dynamic_cast<const BallJoint*>(&constraint)) {
        return "ball";
    }
    if (dynamic_cast<const LockJoint*>(&constraint)) {
        return "lock";
    }
    // Reached by a constraint that is none of the joint classes tested above.
    return "constraint";
}

} // namespace kvo
