// What the Robotics bundle relies on from the language back end and the bundles below it, one
// check per neighbouring service.

#include "RoboticsTestSupport.h"

#include "velmora/ErrorReporter.h"
#include "velmora/Physics/Charges/Material.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/BoolInputSignal.h"
#include "velmora/Physics/Signals/Input.h"
#include "velmora/Physics/Signals/InputOutputType.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/System.h"
#include "velmora/RuntimeContext.h"

#include <gtest/gtest.h>

namespace velmora::Robotics::Signals {
namespace {

using Core::Any;
using test::entryNames;
using test::objectFields;

// One port is reachable through the declared target and through an extra dynamic field, yet the
// result holds it once, so a repeat is recognised by the object and not by the field name. The
// Sensor is left out because its class does not derive from Input.
TEST(Services, ObjectFieldsOfATypeComeOnceInListingOrder)
{
    const auto port = std::make_shared<RobotInput>();
    const auto signal = std::make_shared<RobotInputSignal>();
    signal->setDynamic("target", Any(port));
    signal->setDynamic("same_again", Any(port));
    signal->setDynamic("sensor", Any(std::make_shared<Sensor>()));
    EXPECT_EQ(signal->findObjectFieldsOfType<Physics::Signals::Input>(),
              (std::vector<std::shared_ptr<Physics::Signals::Input>>{port}));
    // A port's targets are a list, which the object walk does not enter.
    port->setDynamic("targets", Any(std::vector<Any>{Any(std::make_shared<RobotInput>())}));
    EXPECT_TRUE(port->findObjectFieldsOfType<Physics::Signals::Input>().empty());
    // An empty object field is left out.
    EXPECT_TRUE(std::make_shared<RobotOutputSignal>()
                    ->findObjectFieldsOfType<Physics::Signals::Output>()
                    .empty());
}

TEST(Services, SignalKindCodesMaterialListingAndSignalMakers)
{
    const auto kinds = std::make_shared<Physics::Signals::InputOutputType>();
    // The codes are written out as numbers because ports store them as plain integers in their
    // type field, so a renumbering has to show up here.
    EXPECT_EQ(kinds->Angle(), 4);
    EXPECT_EQ(kinds->AngularVelocity1D(), 7);
    EXPECT_EQ(kinds->Torque1D(), 9);
    EXPECT_EQ(kinds->Boolean(), 15);
    EXPECT_EQ(kinds->Composite(), 17);
    // The order of this list carries the codes: the name at index i has code i + 1, since the
    // codes start at 1. "Angle" at index 3 gives 4 and "Composite" at index 16 gives 17, matching
    // the method calls above.
    const std::vector<std::string> names = {"Position1D",
                                            "Position3D",
                                            "RPY",
                                            "Angle",
                                            "Velocity1D",
                                            "Velocity3D",
                                            "AngularVelocity1D",
                                            "AngularVelocity3D",
                                            "Torque1D",
                                            "Torque3D",
                                            "Force1D",
                                            "Force3D",
                                            "Acceleration3D",
                                            "AngularAcceleration3D",
                                            "Boolean",
                                            "Percentage",
                                            "Composite",
                                            "Integer",
                                            "Duration"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(kinds->getDynamic(names[i]), Any(std::int64_t(i + 1))) << names[i];
    }

    // A new Material already lists both names, so declared fields appear before anything has been
    // set.
    EXPECT_EQ(entryNames(Physics::Charges::Material()),
              (std::vector<std::string>{"density", "unique_name"}));

    // A RobotInput stands where the makers take a plain Input, and the same pointer must come back
    // from both signals.
    const auto target = std::make_shared<RobotInput>();
    const auto real = Physics::Signals::RealInputSignal::create(0.5, target);
    EXPECT_EQ(real->value(), 0.5);
    EXPECT_EQ(real->target(), target);
    const auto flag = Physics::Signals::BoolInputSignal::create(true, target);
    EXPECT_TRUE(flag->value());
    EXPECT_EQ(flag->target(), target);
}

TEST(Services, SystemAndMateListings)
{
    Physics3D::System system;
    // Type names run from the root class to the object's own class. Other tests rely on this when
    // they take back() as the class of an object.
    EXPECT_EQ(system.getTypeNames(),
              (std::vector<std::string>{"velmora::Core::Object", "velmora::Physics::System",
                                        "velmora::Physics3D::System"}));
    EXPECT_EQ(entryNames(system), (std::vector<std::string>{"kinematically_controlled",
                                                            "local_transform", "reference_body"}));
    // Of the three entries two are object fields. An unset one still takes its place in the list,
    // as a null pointer.
    EXPECT_EQ(objectFields(system), (std::vector<std::shared_ptr<Core::Object>>{nullptr, nullptr}));

    Physics3D::Interactions::Mate mate;
    EXPECT_EQ(entryNames(mate),
              (std::vector<std::string>{"charges", "clearance", "dissipation",
                                        "enable_interaction_input", "enable_snap", "enabled",
                                        "flexibility", "interaction_enabled_output", "toughness"}));
}

// The wheel is added first and the chassis second, so insertion order and name order disagree.
// Initialisation must pick the chassis, because "chassis" is smaller than "wheel" as text.
TEST(Services, SystemInitialisationChoosesTheSmallestNamedRigidBody)
{
    const auto system = std::make_shared<Physics3D::System>();
    const auto second = std::make_shared<Physics3D::Bodies::RigidBody>();
    const auto first = std::make_shared<Physics3D::Bodies::RigidBody>();
    system->setDynamic("wheel", Any(second));
    system->setDynamic("chassis", Any(first));
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    // No reference_body has been set by hand, so the object read back below can only come from
    // this initialisation step.
    system->triggerOnInit(context);
    EXPECT_TRUE(system->isInitialized());
    EXPECT_EQ(system->getDynamic("reference_body").asObject(), first);
}

} // namespace
} // namespace velmora::Robotics::Signals
