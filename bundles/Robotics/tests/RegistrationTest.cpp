// The Robotics registration: every model type of the bundle has its factory under its key, and
// the object a factory makes names its class last in its type-name list.

#include "velmora/Robotics/Robotics.h"

#include "velmora/EvaluatorContext.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velmora::Robotics {
namespace {

std::vector<std::string> factoryKeys()
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
        {"Robotics::EndEffectors::",
         {"ConstantVacuumSystem", "SixDofSuctionCup", "SixDofSuctionCupJoint", "SuctionCup",
          "SuctionCupElastoDynamics", "VacuumGripper", "VacuumSystem"}},
        {"Robotics::Joints::",
         {"ActuatedJoint", "CoupledJointDriveTrain", "FixedJoint", "FlexibleAngularVelocityJoint",
          "FlexibleJointData", "FlexibleJointDriveTrain", "FlexibleTorqueJoint", "HingeJoint",
          "HingeJointData", "Joint", "JointData", "PositionHingeJoint", "PrismaticJoint",
          "TorqueHingeJoint", "VelocityHingeJoint"}},
        {"Robotics::Links::", {"LinkData", "RigidBoxLink", "RigidLink", "RigidTriMeshLink"}},
        {"Robotics::Robots::", {"Robot", "SerialManipulatorData", "SixAxisSerialManipulator"}},
        {"Robotics::Signals::",
         {"RobotInput", "RobotInputSignal", "RobotOutput", "RobotOutputSignal", "Sensor",
          "SensorValues"}},
    };
    std::vector<std::string> keys;
    for (const auto& [prefix, names] : groups) {
        for (const auto& name : names) {
            keys.push_back(prefix + name);
        }
    }
    return keys;
}

TEST(Registration, EveryModelTypeHasAFactoryNamingItsClassLast)
{
    Core::EvaluatorContext registry;
    registerBundle(registry);
    const auto keys = factoryKeys();
    ASSERT_EQ(keys.size(), 35u);
    EXPECT_EQ(registry.getTypeFactoryCount(), keys.size());
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        const auto factory = registry.findTypeFactory(key);
        ASSERT_NE(factory, nullptr);
        const auto object = factory();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getTypeNames().front(), "velmora::Core::Object");
        EXPECT_EQ(object->getTypeNames().back(), "velmora::" + key);
    }
    // Trait interfaces are no model types.
    EXPECT_EQ(registry.findTypeFactory("Robotics::Joints::FlexibleJointTrait"), nullptr);
}

} // namespace
} // namespace velmora::Robotics
