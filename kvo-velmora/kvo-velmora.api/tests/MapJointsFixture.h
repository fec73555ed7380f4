#pragma once

// The joints' test scene: two bodies and a system with connectors, mapped with the mates a test
// adds, and the texts a test compares a joint's sides with.

#include "MapperFixture.h"

#include "kvo/Defaults.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <string>

namespace kvovelmora::test {

// A value rounded to nine places, without a negative zero.
inline double roundedToNinePlaces(double value)
{
    return std::round(value * 1e9) / 1e9 + 0.0;
}

inline std::string vectorText(const kvo::Vec3& v)
{
    return fmt::format("{} {} {}", roundedToNinePlaces(v.x), roundedToNinePlaces(v.y),
                       roundedToNinePlaces(v.z));
}

// "<body> at <x y z>" for one side of a joint: the body's name, or "world".
inline std::string jointSide(const kvo::Constraint& joint, std::size_t index)
{
    const kvo::Attachment* attachment = joint.getAttachmentPair()->getAttachment(index);
    const kvo::RigidBody* body = attachment->getRigidBody();
    return (body ? body->getName().str() : std::string("world")) + " at " +
           vectorText(attachment->getFrame()->getMatrix().getTranslate());
}

inline std::string jointSides(const kvo::Constraint& joint)
{
    return jointSide(joint, 0) + " | " + jointSide(joint, 1);
}

inline const std::string jointTestBodies = R"(Arm is Physics3D.Bodies.RigidBody:
    box is Physics3D.Charges.Box
    top is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(0, 0, 0.5)
    held is Physics3D.Charges.RedirectedMateConnector:
        position: Math.Vec3.from_xyz(0, 3, 0)

Base is Physics3D.Bodies.RigidBody:
    box is Physics3D.Charges.Box
    bottom is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(0, 0, -0.5)

Rig is Physics3D.System:
    anchor is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(2, 0, 0)

)";

// A member of the scene: a mate of `kind` between `charges`, left alone by Snap.
inline std::string mateMember(const std::string& member, const std::string& kind,
                              const std::string& charges, const std::string& more = "")
{
    return "    " + member + " is Physics3D.Interactions." + kind +
           ":\n        enable_snap: false\n        charges: [" + charges + "]\n" + more;
}

class MapJointsTest : public MapperFixture {
protected:
    // Maps the scene of the bodies above with `members`.
    kvoSDK::AssemblyRef mapScene(const std::string& members)
    {
        return mapper.mapObject(scenes.load(jointTestBodies + R"(Inner is Physics3D.System:
    wheel is Base
    axle is Physics3D.Interactions.Hinge:
        enable_snap: false
        charges: [wheel.bottom, Physics3D.Charges.World]

Scene is Physics3D.System:
    arm is Arm
    base is Base
    rig is Rig:
        local_transform.position: Math.Vec3.from_xyz(10, 0, 0)
    arm.held.redirected_parent: base
)" + members));
    }

    static kvo::Constraint& joint(const kvoSDK::Assembly& assembly, const std::string& name)
    {
        kvo::Constraint* found = assembly.getConstraint(kvo::Name(name), true);
        EXPECT_NE(found, nullptr) << name;
        static kvo::LockJointRef none = new kvo::LockJoint(nullptr, nullptr, nullptr, nullptr);
        return found ? *found : *none;
    }
};

} // namespace kvovelmora::test
