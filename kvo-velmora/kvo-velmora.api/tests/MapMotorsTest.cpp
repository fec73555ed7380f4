// Motors, ranges and springs: the mate each acts on, the joint controller it configures or
// appends, the joint it gets without a mate, the four recipes, and velocity motors on shafts.

#include "MapperFixture.h"

#include "kvo/Defaults.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// The force range of a motor that nothing bounds.
const kvo::RangeReal unboundedForce(-std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::infinity());

// Two boxed bodies, base and arm, each with the connectors a and b, and a hinge between their
// connectors a, left alone by Snap; then the lines given.
std::string motorScene(const std::string& lines)
{
    return "Link is Physics3D.Bodies.RigidBody:\n"
           "    box is Physics3D.Charges.Box\n"
           "    a is Physics3D.Charges.MateConnector\n"
           "    b is Physics3D.Charges.MateConnector\n\n"
           "Scene is Physics3D.System:\n"
           "    base is Link\n"
           "    arm is Link\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        enable_snap: false\n        charges: [base.a, arm.a]\n" +
           lines;
}

// A member `name` of the scene: an interaction of the kind on the charges, with the lines
// given (indented by eight spaces).
std::string memberInteraction(const std::string& name, const std::string& kind,
                              const std::string& charges, const std::string& lines = "")
{
    // The result ends with a line break as long as the given lines do, so members can be joined
    // with plus.
    return "    " + name + " is Physics3D.Interactions." + kind + ":\n        charges: [" +
           charges + "]\n" + lines;
}

// A mate that Snap leaves alone, as it does the scene's own hinge. Motors, ranges and springs are
// made with memberInteraction directly, without this setting.
std::string fixedMate(const std::string& name, const std::string& kind, const std::string& charges)
{
    return memberInteraction(name, kind, charges, "        enable_snap: false\n");
}

// The names of an assembly's constraints, in the order added.
std::vector<std::string> constraintNames(const kvoSDK::Assembly& assembly)
{
    std::vector<std::string> names;
    for (const auto& constraint : assembly.getConstraints()) {
        names.push_back(constraint->getName().str());
    }
    return names;
}

// Keeps the last mapped assembly for joint and twoDofJoint to search, so a test has to call map,
// or assign the assembly itself, before it asks for a joint. Tests that work through a table use
// local mappers and assemblies instead.
class MapMotorsTest : public test::MapperFixture {
protected:
    // Maps the scene of the lines; the log lines at error level.
    std::vector<std::string> map(const std::string& lines)
    {
        // The capture spans loading as well as mapping, so an error logged while the scene text is
        // read is returned too.
        velmora::log::LogCapture capture(spdlog::level::err);
        assembly = mapper.mapObject(scenes.load(motorScene(lines)));
        return capture.texts();
    }

    // Serves joints with one degree of freedom, such as hinges and prismatic joints. A cylindrical
    // joint has two and fails this cast; twoDofJoint is for that one.
    kvo::Constraint1DOF& joint(const std::string& name) const
    {
        auto* found = dynamic_cast<kvo::Constraint1DOF*>(assembly->getConstraint(kvo::Name(name)));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    kvo::Constraint2DOF& twoDofJoint(const std::string& name) const
    {
        auto* found = dynamic_cast<kvo::Constraint2DOF*>(assembly->getConstraint(kvo::Name(name)));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // Finds a controller appended to a joint by its name. The result is null both when no
    // controller has the name and when it is of another class, so callers assert on it before
    // reading it.
    template <typename Controller>
    static Controller* secondary(const kvo::Constraint& joint, const std::string& name)
    {
        auto* found = dynamic_cast<Controller*>(joint.getSecondaryConstraint(kvo::Name(name)));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Holds the mapped scene for the length of a test, so the references that joint and
    // twoDofJoint return stay usable until the next mapping replaces it.
    kvoSDK::AssemblyRef assembly;
};

// Which joint's own motor a velocity motor of speed 2 configures: the mate under its first
// connector whose connectors are its own, in order; without one, a hinge of its own.
TEST_F(MapMotorsTest, AMotorFindsTheMateOfItsOwnConnectors)
{
    // A row gives the lines added to the scene, all joints expected in the order added, and the
    // name of the one joint whose motor must run.
    struct Case {
        const char* title;
        std::string lines;
        std::vector<std::string> joints;
        const char* driven;
    };
    const std::string motor = "RotationalVelocityMotor";
    const std::string speed = "        target_speed: 2\n";
    // The scene's hinge joins base.a and arm.a in that order. A motor on arm.a, base.a looks under
    // arm.a first, so it does not match and gets a joint named "motor". The number of connectors
    // must match as well: a motor on base.b alone passes over the mate of base.b and arm.b and
    // takes the one that has only base.b.
    const Case cases[] = {
        {"the same two connectors",
         memberInteraction("motor", motor, "base.a, arm.a", speed),
         {"hinge"},
         "hinge"},
        {"the connectors the other way round",
         memberInteraction("motor", motor, "arm.a, base.a", speed),
         {"hinge", "motor"},
         "motor"},
        {"another second connector",
         memberInteraction("motor", motor, "base.a, arm.b", speed),
         {"hinge", "motor"},
         "motor"},
        {"one connector, and a one-connector mate on it",
         fixedMate("pair", "Hinge", "base.b, arm.b") + fixedMate("single", "Hinge", "base.b") +
             memberInteraction("motor", motor, "base.b", speed),
         {"hinge", "pair", "single"},
         "single"},
        {"one connector, and only a two-connector mate on it",
         fixedMate("pair", "Hinge", "base.b, arm.b") +
             memberInteraction("motor", motor, "base.b", speed),
         {"hinge", "pair", "motor"},
         "motor"},
        {"three connectors",
         memberInteraction("motor", motor, "base.a, arm.a, base.b", speed),
         {"hinge", "motor"},
         "motor"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // A mapper for each row, so that no mate mapped for one row can be found by the motor of
        // the next.
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        const auto rowAssembly = rowMapper.mapObject(scenes.load(motorScene(row.lines)));
        EXPECT_EQ(constraintNames(*rowAssembly), row.joints);
        for (const auto& each : rowAssembly->getConstraints()) {
            const auto* motorOf = dynamic_cast<kvo::Constraint1DOF&>(*each).getMotor1D();
            // Every joint is checked, not just the driven one: a motor that also configured a
            // second joint would give it a speed other than 0.
            EXPECT_EQ(motorOf->getSpeed(), each->getName().str() == row.driven ? 2.0 : 0.0)
                << each->getName().str();
        }
    }
}

// Of two mates on the same connectors, the one mapped first is found.
TEST_F(MapMotorsTest, OfTwoMatesOnTheSameConnectorsTheFirstMappedIsFound)
{
    map(fixedMate("twin", "Hinge", "base.a, arm.a") +
        memberInteraction("motor", "RotationalVelocityMotor", "base.a, arm.a",
                          "        target_speed: 2\n"));
    // The names are read back from the assembly, so the test does not depend on whether hinge or
    // twin is mapped first.
    const auto names = constraintNames(*assembly);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(joint(names[0]).getMotor1D()->getSpeed(), 2.0);
    // The other mate stays untouched: its own motor is still disabled and nothing was appended to
    // it.
    EXPECT_FALSE(joint(names[1]).getMotor1D()->getEnable());
    EXPECT_EQ(joint(names[1]).getNumSecondaryConstraints(), 0u);
}

// A joint has one motor and one range of its own. The velocity motor takes the motor, so the
// torque motor, which needs the same one, is appended; of the two ranges, one takes the own range
// and the other is appended.
TEST_F(MapMotorsTest, ALaterInteractionOfTheSameKindBecomesASecondaryController)
{
    EXPECT_EQ(map(memberInteraction("velocity", "RotationalVelocityMotor", "base.a, arm.a",
                                    "        target_speed: 2\n") +
                  memberInteraction("torque", "TorqueMotor", "base.a, arm.a",
                                    "        default_torque: 3\n") +
                  memberInteraction("wide", "RotationalRange", "base.a, arm.a",
                                    "        start: -2\n        end: 2\n") +
                  memberInteraction("narrow", "RotationalRange", "base.a, arm.a",
                                    "        start: -1\n        end: 1\n")),
              std::vector<std::string>{});
    const auto& hinge = joint("hinge");
    // No interaction got a joint of its own, as all four found the hinge.
    EXPECT_EQ(constraintNames(*assembly), std::vector<std::string>{"hinge"});
    EXPECT_EQ(hinge.getMotor1D()->getSpeed(), 2.0);
    EXPECT_EQ(hinge.getMotor1D()->getName().str(), "velocity");
    // One torque motor and one range; the velocity motor and the other range use the hinge's own
    // controllers.
    ASSERT_EQ(hinge.getNumSecondaryConstraints(), 2u);

    const auto* torque = secondary<kvo::TargetSpeedController>(hinge, "torque");
    ASSERT_NE(torque, nullptr);
    EXPECT_EQ(torque->getName().str(), "torque");
    EXPECT_TRUE(torque->getEnable());
    // A target speed of 0 with both force bounds at 3 makes the row act as a constant torque of 3,
    // not as a drive towards a speed.
    EXPECT_EQ(torque->getSpeed(), 0.0);
    EXPECT_EQ(torque->getForceRange(0), kvo::RangeReal(3.0, 3.0));
    // An appended controller has to name the direction it acts in, here rotation about the main
    // axis, which is the hinge's free one.
    EXPECT_EQ(torque->getDof(), (kvo::Dof{kvo::Dof::ROTATIONAL, kvo::Dof::MAIN}));
    // It uses the hinge's own attachment pair, so it measures and acts between the same two
    // frames.
    EXPECT_EQ(torque->getData().getAttachmentPair(), hinge.getAttachmentPair());

    // The ranges reach the hinge in entry order: whichever comes first takes the own range.
    const auto* own = hinge.getRange1D();
    // Picks whichever range did not become the hinge's own, so the test holds for both orders.
    const auto* appended =
        secondary<kvo::RangeController>(hinge, own->getName().str() == "wide" ? "narrow" : "wide");
    ASSERT_NE(appended, nullptr);
    EXPECT_NE(own->getName(), appended->getName());
    EXPECT_TRUE(own->getEnable());
    EXPECT_TRUE(appended->getEnable());
}

// A cylindrical joint takes rotational kinds on its degree of freedom 1 and linear ones on 0.
TEST_F(MapMotorsTest, ACylindricalJointTakesEachKindOnItsDegreeOfFreedom)
{
    // "turn" takes the joint's rotational motor and "slide" its linear one, so they do not
    // compete. "again" is rotational too, finds that motor taken and is appended with its speed of
    // 4.
    map(fixedMate("cylinder", "Cylindrical", "base.b, arm.b") +
        memberInteraction("turn", "RotationalVelocityMotor", "base.b, arm.b",
                          "        target_speed: 2\n") +
        memberInteraction("slide", "LinearVelocityMotor", "base.b, arm.b",
                          "        target_speed: 3\n") +
        memberInteraction("again", "RotationalVelocityMotor", "base.b, arm.b",
                          "        target_speed: 4\n"));
    const auto& cylinder = twoDofJoint("cylinder");
    EXPECT_EQ(cylinder.getMotor1D(1)->getSpeed(), 2.0);
    EXPECT_EQ(cylinder.getMotor1D(0)->getSpeed(), 3.0);
    const auto* again = secondary<kvo::TargetSpeedController>(cylinder, "again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getSpeed(), 4.0);
    // With two degrees of freedom on the joint, the appended controller must carry its kind, or it
    // could act on the sliding direction.
    EXPECT_EQ(again->getDof().kind, kvo::Dof::ROTATIONAL);
    // All three motors found the cylindrical joint, so no further joint was made.
    EXPECT_EQ(constraintNames(*assembly), (std::vector<std::string>{"hinge", "cylinder"}));
}

// Without a mapped mate of its kind an interaction gets a joint of its own: ordinary rows
// without force, named after it, its own controller set, in no map (a second one on the same
// connectors gets another joint).
TEST_F(MapMotorsTest, WithoutAMateOfItsKindAnInteractionGetsAJointOfItsOwn)
{
    // The hinge has the right connectors but turns instead of sliding, so neither linear
    // interaction can use it. "stop" does not reuse the joint made for "push" either, though both
    // have the same connectors.
    map(memberInteraction("push", "LinearVelocityMotor", "base.a, arm.a",
                          "        target_speed: 2\n") +
        memberInteraction("stop", "LinearRange", "base.a, arm.a",
                          "        start: 0\n        end: 1\n"));
    EXPECT_EQ(constraintNames(*assembly), (std::vector<std::string>{"hinge", "push", "stop"}));
    for (const char* name : {"push", "stop"}) {
        SCOPED_TRACE(name);
        // Linear kinds get a prismatic joint, whose free direction is the one they act along.
        const auto* own = dynamic_cast<kvo::Prismatic*>(&joint(name));
        ASSERT_NE(own, nullptr);
        // With both force bounds at zero the joint's rows cannot hold the bodies together, so only
        // its motor or range has an effect and the hinge alone decides how they may move.
        for (std::size_t row = 0; row < own->getNumRows(); ++row) {
            EXPECT_EQ(own->getForceRange(row), kvo::RangeReal(0.0, 0.0));
        }
        EXPECT_EQ(own->getNumSecondaryConstraints(), 0u);
        // The bodies of the interaction's connectors, the second first.
        EXPECT_EQ(own->getBodyAt(0)->getName().str(), "arm");
        EXPECT_EQ(own->getBodyAt(1)->getName().str(), "base");
    }
    EXPECT_EQ(joint("push").getMotor1D()->getSpeed(), 2.0);
    EXPECT_EQ(joint("stop").getRange1D()->getRange(), kvo::RangeReal(0.0, 1.0));
    // The hinge shares the connectors but was not configured.
    EXPECT_FALSE(joint("hinge").getMotor1D()->getEnable());
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(MapMotorsTest, AnInteractionWithoutConnectorsGetsAJointWithoutBodiesAndErrorTwo)
{
    // The spring has no charges at all. It is still mapped, to a joint without bodies, and an
    // error is recorded.
    map("    spring is Physics3D.Interactions.TorsionSpring:\n        angle: 0.5\n");
    const auto& own = joint("spring");
    EXPECT_EQ(own.getBodyAt(0), nullptr);
    EXPECT_EQ(own.getBodyAt(1), nullptr);
    // The missing connectors do not stop the settings: the angle still reaches the joint's lock.
    EXPECT_EQ(own.getLock1D()->getPosition(), 0.5);
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "<no file>:12:5 Interaction must have at least one mateconnector "
                            "belonging to a RigidBody"});
}

// A sub-system's interactions are mapped before its parent's: the deeper one takes the own
// controller. Each controller is named by its interaction's engine path.
TEST_F(MapMotorsTest, ASubSystemsInteractionTakesTheOwnControllerFirst)
{
    // The range is declared in the sub-system, but the connectors belong to the parent, so its
    // charges are assigned from there. "outer" has the same connectors and competes for the same
    // own range.
    const std::string text =
        "Limits is Physics3D.System:\n"
        "    range is Physics3D.Interactions.RotationalRange:\n"
        "        start: -1\n        end: 1\n\n" +
        motorScene("    limits is Limits\n    limits.range.charges: [base.a, arm.a]\n" +
                   memberInteraction("outer", "RotationalRange", "base.a, arm.a",
                                     "        start: -2\n        end: 2\n"));
    assembly = mapper.mapObject(scenes.load(text));
    const auto& hinge = joint("hinge");
    // The name is the path from the mapped root, so a nested interaction cannot be confused with
    // one of the same name elsewhere.
    EXPECT_EQ(hinge.getRange1D()->getName().str(), "limits.range");
    EXPECT_EQ(hinge.getRange1D()->getRange(), kvo::RangeReal(-1.0, 1.0));
    // The parent's range is appended with its own bounds of -2 to 2; it neither replaces nor
    // widens those of the sub-system's range.
    const auto* outer = secondary<kvo::RangeController>(hinge, "outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->getRange(), kvo::RangeReal(-2.0, 2.0));
}

// A linear-elastic `spring` of stiffness 1e4 and a mechanical `damper` of constant 100:
// compliance 1e-4 and damping 0.01 on a row; `free`, of stiffness 0, makes a row carry no force.
const std::string elasticModels =
    "    spring is Physics.Interactions.Flexibility.LinearElastic:\n        stiffness: 1e4\n"
    "    free is Physics.Interactions.Flexibility.LinearElastic:\n        stiffness: 0\n"
    "    damper is Physics.Interactions.Dissipation.MechanicalDamping:\n"
    "        damping_constant: 100\n";

TEST_F(MapMotorsTest, VelocityMotorsTakeTheirGainSpeedAndEffortBounds)
{
    // "stiff" has the hinge's connectors and configures its motor. "loose" is on the connectors b,
    // where no mate exists, so it is read from a joint of its own.
    map(elasticModels +
        memberInteraction("stiff", "RotationalVelocityMotor", "base.a, arm.a",
                          "        gain: 4\n        target_speed: 1.5\n        min_effort: 5\n"
                          "        max_effort: 2\n        zero_speed_as_spring: true\n") +
        "    stiff.zero_speed_spring_flexibility: spring\n"
        "    stiff.zero_speed_spring_dissipation: damper\n" +
        memberInteraction("loose", "RotationalVelocityMotor", "base.b, arm.b",
                          "        gain: 0\n        enabled: false\n"));
    const auto* stiff = joint("hinge").getMotor1D();
    EXPECT_EQ(stiff->getName().str(), "stiff");
    // The compliance is one over the gain: 1 / 4 = 0.25. The spring given for zero speed has a
    // compliance of 1e-4, which does not appear here.
    EXPECT_EQ(stiff->getCompliance(0), 0.25);
    EXPECT_TRUE(stiff->getEnable());
    EXPECT_EQ(stiff->getSpeed(), 1.5);
    EXPECT_TRUE(stiff->getLockedAtZeroSpeed());
    EXPECT_EQ(stiff->getDamping(0), 0.01);
    // Unsorted, as the model gives them.
    EXPECT_EQ(stiff->getForceRange(0), kvo::RangeReal(5.0, 2.0));

    const auto* loose = joint("loose").getMotor1D();
    // A gain of 0 has no reciprocal, so the largest finite double stands for a motor that is as
    // soft as possible.
    EXPECT_EQ(loose->getCompliance(0), std::numeric_limits<double>::max());
    EXPECT_FALSE(loose->getEnable());
    EXPECT_FALSE(loose->getLockedAtZeroSpeed());
    // Without a zero-speed dissipation the row keeps the engine's default damping, and without
    // effort bounds its force is unlimited.
    EXPECT_EQ(loose->getDamping(0), kvo::defaults::rowDamping);
    EXPECT_EQ(loose->getForceRange(0), unboundedForce);
}

TEST_F(MapMotorsTest, AnEffortMotorAlwaysAppliesItsEffortWithinItsBounds)
{
    struct Case {
        const char* title;
        const char* lines;
        double effort;
    };
    // The effort is held to the maximum first and to the minimum after that. With 3 between a
    // minimum of 5 and a maximum of 2, the first step gives 2 and the second 5, so the minimum
    // wins.
    const Case cases[] = {
        {"the default torque", "        default_torque: 3\n", 3.0},
        {"held below the maximum", "        default_torque: 3\n        max_effort: 2\n", 2.0},
        {"held above the minimum", "        default_torque: -3\n        min_effort: -1\n", -1.0},
        {"crossed bounds: the minimum wins",
         "        default_torque: 3\n        min_effort: 5\n        max_effort: 2\n", 5.0},
        {"a disabled motor still applies it", "        default_torque: 3\n        enabled: false\n",
         3.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        const auto rowAssembly = rowMapper.mapObject(scenes.load(
            motorScene(memberInteraction("torque", "TorqueMotor", "base.a, arm.a", row.lines))));
        const auto* motor =
            dynamic_cast<kvo::Hinge&>(*rowAssembly->getConstraint(kvo::Name("hinge"))).getMotor1D();
        EXPECT_EQ(motor->getName().str(), "torque");
        // The tiny compliance makes the row almost rigid, so the force bounds decide what it
        // applies.
        EXPECT_EQ(motor->getCompliance(0), 1e-16);
        // Holds for the row with enabled set to false too, unlike velocity motors and springs,
        // which pass that setting on.
        EXPECT_TRUE(motor->getEnable());
        EXPECT_EQ(motor->getSpeed(), 0.0);
        // Equal lower and upper bounds leave the solver a single value, which is the effort
        // itself.
        EXPECT_EQ(motor->getForceRange(0), kvo::RangeReal(row.effort, row.effort));
    }
}

TEST_F(MapMotorsTest, AForceMotorOnAPrismaticAppliesItsDefaultForce)
{
    // The force motor is the linear counterpart of the torque motor: it finds the prismatic joint
    // on its connectors, and a negative force keeps its sign in both bounds.
    map(fixedMate("slider", "Prismatic", "base.b, arm.b") +
        memberInteraction("force", "ForceMotor", "base.b, arm.b", "        default_force: -7\n"));
    EXPECT_EQ(joint("slider").getMotor1D()->getForceRange(0), kvo::RangeReal(-7.0, -7.0));
}

TEST_F(MapMotorsTest, RangesAndSpringsTakeTheirBoundsPositionsAndSoftness)
{
    // Four interactions on two joints. A range and a spring use different controllers, the range
    // and the lock, so on each joint both take an own one and nothing has to be appended.
    map(elasticModels + fixedMate("slider", "Prismatic", "base.b, arm.b") +
        memberInteraction("range", "RotationalRange", "base.a, arm.a",
                          "        start: 1\n        end: -1\n        min_effort: 4\n"
                          "        max_effort: -4\n") +
        "    range.flexibility: free\n    range.dissipation: damper\n" +
        memberInteraction("torsion", "TorsionSpring", "base.a, arm.a",
                          "        angle: 0.5\n        enabled: false\n") +
        "    torsion.flexibility: spring\n    torsion.dissipation: damper\n" +
        memberInteraction("linear", "LinearSpring", "base.b, arm.b", "        position: 0.25\n") +
        memberInteraction("stroke", "LinearRange", "base.b, arm.b",
                          "        start: 0\n        end: 2\n"));
    const auto& hinge = joint("hinge");
    const auto* range = hinge.getRange1D();
    EXPECT_EQ(range->getName().str(), "range");
    EXPECT_TRUE(range->getEnable());
    // Start 1 and end -1 are given the wrong way round and come out sorted, while the effort
    // bounds of the same range do not.
    EXPECT_EQ(range->getRange(), kvo::RangeReal(-1.0, 1.0));
    // A free flexibility gives no compliance (and no damping), and its zero force range is
    // overridden by the bounds, unsorted.
    EXPECT_EQ(range->getCompliance(0), kvo::defaults::rowCompliance);
    EXPECT_EQ(range->getDamping(0), kvo::defaults::rowDamping);
    EXPECT_EQ(range->getForceRange(0), kvo::RangeReal(4.0, -4.0));

    const auto* torsion = hinge.getLock1D();
    EXPECT_EQ(torsion->getName().str(), "torsion");
    // A disabled spring still gets its name, position, compliance and damping; only the enabling
    // differs.
    EXPECT_FALSE(torsion->getEnable());
    EXPECT_EQ(torsion->getPosition(), 0.5);
    // One over the stiffness: 1 / 1e4 = 1e-4. The damping of the next line is found the same way,
    // 1 / 100 = 0.01.
    EXPECT_EQ(torsion->getCompliance(0), 1e-4);
    EXPECT_EQ(torsion->getDamping(0), 0.01);
    // No effort bounds are given for this spring, so its force is not limited.
    EXPECT_EQ(torsion->getForceRange(0), unboundedForce);

    const auto& slider = joint("slider");
    EXPECT_EQ(slider.getLock1D()->getPosition(), 0.25);
    EXPECT_EQ(slider.getLock1D()->getName().str(), "linear");
    EXPECT_EQ(slider.getRange1D()->getRange(), kvo::RangeReal(0.0, 2.0));
    // On a prismatic joint the range acts along the sliding direction, so the bounds 0 and 2 are
    // distances, not angles.
    EXPECT_EQ(slider.getRange1D()->getDof().kind, kvo::Dof::TRANSLATIONAL);
}

TEST_F(MapMotorsTest, AShaftVelocityMotorDrivesTheUnitOfItsShaft)
{
    // Of the three motors only "drive" is connected to a shaft. "idle" has no charges, and "stray"
    // is on a connector that belongs to the system and not to a shaft.
    map("    shaft is DriveTrain.Shaft\n"
        "    beside is Physics1D.Charges.RotationalConnector\n"
        "    drive is Physics1D.Interactions.RotationalVelocityMotor:\n"
        "        target_speed: 12\n        min_effort: 30\n        max_effort: -30\n"
        "    drive.charges: [shaft.output]\n"
        "    idle is Physics1D.Interactions.RotationalVelocityMotor\n"
        "    stray is Physics1D.Interactions.RotationalVelocityMotor\n"
        "    stray.charges: [beside]\n");
    std::vector<const kvoDriveTrain::VelocityConstraint*> constraints;
    // The assembly also holds the hinge, so the constraints are filtered by class before they are
    // counted.
    for (const auto& each : assembly->getConstraints()) {
        if (const auto* velocity =
                dynamic_cast<const kvoDriveTrain::VelocityConstraint*>(each.get())) {
            constraints.push_back(velocity);
        }
    }
    // One constraint for three motors: "idle" and "stray" make none.
    ASSERT_EQ(constraints.size(), 1u);
    const auto* drive = constraints[0];
    EXPECT_EQ(drive->getName().str(), "drive");
    // The constraint must act on the very unit that the power line holds under the shaft's name,
    // not on another one made for the motor.
    EXPECT_EQ(drive->getUnit(), mapper.getPowerLine()->getUnit(kvo::Name("shaft")));
    EXPECT_EQ(drive->getTargetVelocity(), 12.0);
    // Sorted, unlike the joint controllers'.
    EXPECT_EQ(drive->getForceRange(0), kvo::RangeReal(-30.0, 30.0));
    // The two motors without a shaft are passed over without an error from the mapper, unlike a
    // joint interaction without connectors.
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

} // namespace
} // namespace kvovelmora
