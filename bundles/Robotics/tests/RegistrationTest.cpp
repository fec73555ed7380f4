// The Robotics registration: every model type of the bundle has its factory under its key, and
// the object a factory makes names its class last in its type-name list; the four static
// functions, and `process` in the method tables of the two ports and nowhere else.

#include "velmora/Robotics/Robotics.h"

#include "velmora/LogCapture.h"
#include "velmora/MethodTable.h"
#include "velmora/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velmora::Robotics {
namespace {

// A model type: its registry key and its class's own method table.
struct ModelClass {
    // The key has no leading velmora::, which the type names of the objects do have. The tests add
    // it when they compare the two.
    std::string key;
    // Points to a static member of the class, so it owns nothing and stays valid for the whole
    // run. The table behind it changes when a bundle is registered, whichever registry is used.
    const Core::ClassMethods* methods;
};

// The one list that all tests here walk through. A new model type needs a row in it and a new
// total in the tests, which spell out 35. A row without a factory fails at the lookup, a factory
// without a row at the count.
const std::vector<ModelClass>& modelClasses()
{
    // Built on the first call and then shared, so the returned reference stays valid for all
    // callers.
    static const std::vector<ModelClass> classes = {
        {"Robotics::EndEffectors::ConstantVacuumSystem",
         &EndEffectors::ConstantVacuumSystem::s_methods},
        {"Robotics::EndEffectors::SixDofSuctionCup", &EndEffectors::SixDofSuctionCup::s_methods},
        {"Robotics::EndEffectors::SixDofSuctionCupJoint",
         &EndEffectors::SixDofSuctionCupJoint::s_methods},
        {"Robotics::EndEffectors::SuctionCup", &EndEffectors::SuctionCup::s_methods},
        {"Robotics::EndEffectors::SuctionCupElastoDynamics",
         &EndEffectors::SuctionCupElastoDynamics::s_methods},
        {"Robotics::EndEffectors::VacuumGripper", &EndEffectors::VacuumGripper::s_methods},
        {"Robotics::EndEffectors::VacuumSystem", &EndEffectors::VacuumSystem::s_methods},
        {"Robotics::Joints::ActuatedJoint", &Joints::ActuatedJoint::s_methods},
        {"Robotics::Joints::CoupledJointDriveTrain", &Joints::CoupledJointDriveTrain::s_methods},
        {"Robotics::Joints::FixedJoint", &Joints::FixedJoint::s_methods},
        {"Robotics::Joints::FlexibleAngularVelocityJoint",
         &Joints::FlexibleAngularVelocityJoint::s_methods},
        {"Robotics::Joints::FlexibleJointData", &Joints::FlexibleJointData::s_methods},
        {"Robotics::Joints::FlexibleJointDriveTrain", &Joints::FlexibleJointDriveTrain::s_methods},
        {"Robotics::Joints::FlexibleTorqueJoint", &Joints::FlexibleTorqueJoint::s_methods},
        {"Robotics::Joints::HingeJoint", &Joints::HingeJoint::s_methods},
        {"Robotics::Joints::HingeJointData", &Joints::HingeJointData::s_methods},
        {"Robotics::Joints::Joint", &Joints::Joint::s_methods},
        {"Robotics::Joints::JointData", &Joints::JointData::s_methods},
        {"Robotics::Joints::PositionHingeJoint", &Joints::PositionHingeJoint::s_methods},
        {"Robotics::Joints::PrismaticJoint", &Joints::PrismaticJoint::s_methods},
        {"Robotics::Joints::TorqueHingeJoint", &Joints::TorqueHingeJoint::s_methods},
        {"Robotics::Joints::VelocityHingeJoint", &Joints::VelocityHingeJoint::s_methods},
        {"Robotics::Links::LinkData", &Links::LinkData::s_methods},
        {"Robotics::Links::RigidBoxLink", &Links::RigidBoxLink::s_methods},
        {"Robotics::Links::RigidLink", &Links::RigidLink::s_methods},
        {"Robotics::Links::RigidTriMeshLink", &Links::RigidTriMeshLink::s_methods},
        {"Robotics::Robots::Robot", &Robots::Robot::s_methods},
        {"Robotics::Robots::SerialManipulatorData", &Robots::SerialManipulatorData::s_methods},
        {"Robotics::Robots::SixAxisSerialManipulator",
         &Robots::SixAxisSerialManipulator::s_methods},
        {"Robotics::Signals::RobotInput", &Signals::RobotInput::s_methods},
        {"Robotics::Signals::RobotInputSignal", &Signals::RobotInputSignal::s_methods},
        {"Robotics::Signals::RobotOutput", &Signals::RobotOutput::s_methods},
        {"Robotics::Signals::RobotOutputSignal", &Signals::RobotOutputSignal::s_methods},
        {"Robotics::Signals::Sensor", &Signals::Sensor::s_methods},
        {"Robotics::Signals::SensorValues", &Signals::SensorValues::s_methods},
    };
    return classes;
}

// The full set of static functions. Each key is looked up and the registry's count is compared
// with the size of this list, so an extra static is noticed as well as a missing one.
const std::vector<std::string> staticKeys = {
    "Robotics::Signals::RobotInputSignal::create",
    "Robotics::Signals::RobotInputSignal::from_values",
    "Robotics::Signals::RobotOutputSignal::create",
    "Robotics::Signals::SensorValues::create",
};

// Decides for each row whether one method or none is expected. A further class with a method of
// its own would have to be let through here.
bool isPort(const std::string& key)
{
    return key == "Robotics::Signals::RobotInput" || key == "Robotics::Signals::RobotOutput";
}

TEST(Registration, EveryModelTypeHasAFactoryNamingItsClassLast)
{
    Core::Registry registry;
    registerBundle(registry);
    // Fixes the length of the list itself before it serves as the measure for the registry.
    // Otherwise a row and its factory could disappear together without a failure.
    ASSERT_EQ(modelClasses().size(), 35u);
    EXPECT_EQ(registry.getTypeFactoryCount(), modelClasses().size());
    for (const auto& [key, methods] : modelClasses()) {
        SCOPED_TRACE(key);
        const auto factory = registry.findTypeFactory(key);
        // The factory is called on the next line, so the test must stop here if the key is not
        // registered.
        ASSERT_NE(factory, nullptr);
        const auto object = factory();
        ASSERT_NE(object, nullptr);
        // The list of type names runs from the root class to the object's own class. For the key
        // Robotics::Links::RigidLink the first name is velmora::Core::Object and the last
        // velmora::Robotics::Links::RigidLink.
        EXPECT_EQ(object->getTypeNames().front(), "velmora::Core::Object");
        EXPECT_EQ(object->getTypeNames().back(), "velmora::" + key);
    }
    // Trait interfaces are no model types.
    EXPECT_EQ(registry.findTypeFactory("Robotics::Joints::FlexibleJointTrait"), nullptr);
}

// Registering once or twice into one registry gives the same content: the 35 factories, the four
// statics, no operators, and one method in each port's table.
TEST(Registration, RegisteringTwiceLeavesTheSameContent)
{
    // Each pass has a registry of its own, so its counts start from nothing. The method tables are
    // static and keep their entries from the first pass, so the second pass also checks them after
    // three registrations in all.
    for (const int times : {1, 2}) {
        SCOPED_TRACE(times);
        Core::Registry registry;
        for (int i = 0; i < times; ++i) {
            registerBundle(registry);
        }
        EXPECT_EQ(registry.getTypeFactoryCount(), 35u);
        // A count that grew with the second registration would show that entries are added and not
        // replaced. With one or two registrations it has to be 4.
        EXPECT_EQ(registry.getStaticFunctionCount(), staticKeys.size());
        for (const auto& key : staticKeys) {
            EXPECT_NE(registry.findStaticFunction(key), nullptr) << key;
        }
        EXPECT_EQ(registry.getBinaryOperatorCount(), 0u);
        EXPECT_EQ(registry.getUnaryOperatorCount(), 0u);
        for (const auto& [key, methods] : modelClasses()) {
            SCOPED_TRACE(key);
            ASSERT_NE(methods, nullptr);
            // For a port, size 1 and count 1 together say that process is the only entry. For the
            // other classes the table has to be completely empty, not just free of process.
            EXPECT_EQ(methods->table.size(), isPort(key) ? 1u : 0u);
            EXPECT_EQ(methods->table.count("process"), isPort(key) ? 1u : 0u);
        }
    }
}

// Every factory's object but the two ports' finds no method (the ports' own process is tested
// with the ports).
TEST(Registration, NoOtherClassAnswersAMethod)
{
    Core::Registry registry;
    registerBundle(registry);
    for (const auto& [key, methods] : modelClasses()) {
        if (isPort(key)) {
            continue;
        }
        SCOPED_TRACE(key);
        // The object comes from the registered factory, so the lookup is tested on what a model
        // would create.
        const auto object = registry.findTypeFactory(key)();
        // The capture is made anew for each class, after the object has been created, so it holds
        // just the errors of the two calls below.
        const log::LogCapture capture(spdlog::level::err);
        EXPECT_TRUE(object->callDynamic("process", {}).isUndefined());
        // Some classes, such as SensorValues, have a static function named create. It lives in the
        // registry under its full key and must not be found as a method of an object.
        EXPECT_TRUE(object->callDynamic("create", {}).isUndefined());
        // Each failed lookup logs one error, so two calls give two. The undefined answer alone
        // would not show that the miss was reported.
        EXPECT_EQ(capture.texts(spdlog::level::err).size(), 2u);
    }
}

} // namespace
} // namespace velmora::Robotics
