/*
 * Ties the engine's concrete joint classes to what a scene needs to recognise, create and inspect
 * them. One constant table pairs each class with a name, a type test and a factory, both
 * instantiated from templates for that class. The controllers and the play of a joint are found
 * without that table, by dynamic_cast to the base classes that offer them, so they follow from
 * what a joint derives from and not from its name.
 */
#include "SceneJoints.h"

#include "kvo/BallJoint.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Hinge.h"
#include "kvo/LockJoint.h"
#include "kvo/Prismatic.h"
#include "kvo/SlackCylindricalJoint.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/SlackLockJoint.h"
#include "kvo/SlackPrismaticJoint.h"

#include <typeinfo>

namespace kvoIO::scene {

namespace {

// The typeid of a polymorphic object is that of its dynamic type, so a class derived from T does
// not match T. A dynamic_cast would accept it, and a joint could then pass for the kind of its
// base.
template <typename T>
bool isExactly(const kvo::Constraint& constraint)
{
    return typeid(constraint) == typeid(T);
}

template <typename T>
kvo::ConstraintRef make(kvo::RigidBody* body1, kvo::Frame* frame1, kvo::RigidBody* body2,
                        kvo::Frame* frame2)
{
    return new T(body1, frame1, body2, frame2);
}

template <typename T>
constexpr JointKind kind(std::string_view name, std::size_t slackDistances = 0)
{
    return {name, &isExactly<T>, &make<T>, slackDistances};
}

constexpr JointKind knownJointKinds[] = {
    kind<kvo::Hinge>("hinge"),
    kind<kvo::Prismatic>("prismatic"),
    kind<kvo::CylindricalJoint>("cylindrical"),
    kind<kvo::BallJoint>("ball"),
    kind<kvo::LockJoint>("lock"),
    kind<kvo::SlackHingeJoint>("slackHinge", 3),
    kind<kvo::SlackPrismaticJoint>("slackPrismatic", 2),
    kind<kvo::SlackCylindricalJoint>("slackCylindrical", 2),
    kind<kvo::SlackLockJoint>("slackLock", 3),
};

std::vector<double> values(const kvo::Vec3& v, double angle)
{
    return {v.x, v.y, v.z, angle};
}

std::vector<double> values(const kvo::Vec2& v, double angle)
{
    return {v.x, v.y, angle};
}

void appendBuiltIns(BuiltIns& list, std::size_t dof, kvo::TargetSpeedController* motor,
                    kvo::RangeController* range, kvo::LockController* lock,
                    kvo::FrictionController* friction)
{
    list.append({"motor", dof, motor});
    list.append({"range", dof, range});
    list.append({"lock", dof, lock});
    list.append({"friction", dof, friction});
}

} // namespace

// A joint with two free degrees of freedom lists motor, range, lock and friction for 0 and then
// for 1, which fills the eight places of BuiltIns exactly; a further slot needs a larger array,
// since append() throws beyond it. A constraint of neither base gives an empty list.
BuiltIns builtInControllers(const kvo::Constraint& constraint)
{
    BuiltIns list;
    if (const auto* joint = dynamic_cast<const kvo::Constraint1DOF*>(&constraint)) {
        appendBuiltIns(list, 0, joint->getMotor1D(), joint->getRange1D(), joint->getLock1D(),
                       joint->getFrictionController());
    } else if (const auto* joint2 = dynamic_cast<const kvo::Constraint2DOF*>(&constraint)) {
        for (std::size_t dof = 0; dof < 2; ++dof) {
            appendBuiltIns(list, dof, joint2->getMotor1D(dof), joint2->getRange1D(dof),
                           joint2->getLock1D(dof), joint2->getFrictionController(dof));
        }
    }
    return list;
}

std::span<const JointKind> jointKinds()
{
    return knownJointKinds;
}

std::optional<std::vector<double>> slackOf(const kvo::Constraint& constraint)
{
    if (const auto* slack = dynamic_cast<const kvo::SlackParameters<kvo::Vec3>*>(&constraint)) {
        return values(slack->getSlackDistances(), slack->getSlackAngle());
    }
    if (const auto* slack = dynamic_cast<const kvo::SlackParameters<kvo::Vec2>*>(&constraint)) {
        return values(slack->getSlackDistances(), slack->getSlackAngle());
    }
    return std::nullopt;
}

// The size is tested before any element is used: a joint with Vec3 play takes four values, the
// angle at index 3, and one with Vec2 play three, the angle at index 2. A joint without play
// accepts an empty list alone.
bool setSlack(kvo::Constraint& constraint, const std::vector<double>& v)
{
    if (auto* slack = dynamic_cast<kvo::SlackParameters<kvo::Vec3>*>(&constraint)) {
        return v.size() == 4 && slack->setSlackParameters({v[0], v[1], v[2]}, v[3]);
    }
    if (auto* slack = dynamic_cast<kvo::SlackParameters<kvo::Vec2>*>(&constraint)) {
        return v.size() == 3 && slack->setSlackParameters({v[0], v[1]}, v[2]);
    }
    return v.empty();
}

} // namespace kvoIO::scene
