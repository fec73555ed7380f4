// A snapped joint's value as the engine reads it: Snap sets a hinge to the turn from its first
// connector's normal to its second's about the first's main axis (a prismatic to the slide of
// the second along it), from an initial value or the bound of a range nearest zero, and the
// engine's joint, its range and a spring set to that value read the same and hold it through a
// step, and a velocity motor drives that value on, whichever connector is the body's, however
// deep the body sits in sub-systems and whether the model leaves the body where it is, places
// it where its connectors meet at zero or places it at the joint's starting value already.

#include "MapperFixture.h"

#include "kvo/Constraint1DOF.h"
#include "velmora/Math/Values.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the unity build shares the file's names with other tests.
namespace kvovelmora::snappedjointvalues {
namespace {

// A ball of generated mass on a connector 1 m out along its x axis, to which the test adds the
// lines that place it (none where the model leaves it where it is), held by the scene directly,
// in a sub-system or in a sub-system's sub-system. The scene's own connector lies at its origin
// (main axis z, normal x).
const char* const ballText = R"(Ball is Physics3D.Bodies.RigidBody:
    sphere is Physics3D.Charges.Sphere:
        radius: 0.1
    mc is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(1, 0, 0)
)";
const char* const holders = R"(
Inner is Physics3D.System:
    b is Ball

Outer is Physics3D.System:
    inner is Inner

)";

struct Kind {
    const char* mate;
    const char* range;
    const char* initialValue;
    const char* spring;
    const char* springValue;
    const char* motor;
};
const Kind hinge{"Hinge",         "RotationalRange", "initial_angle",
                 "TorsionSpring", "angle",           "RotationalVelocityMotor"};
const Kind prismatic{"Prismatic",    "LinearRange", "initial_position",
                     "LinearSpring", "position",    "LinearVelocityMotor"};

// How the joint gets its start: from a range, an initial value, or an initial value that a
// spring on the same connectors holds or a velocity motor on them drives on.
enum class Start { Range, InitialValue, Spring, Motor };

// Where the ball is held, as its member in the scene and the path of its connector.
struct Nesting {
    const char* member;
    const char* connector;
};
const Nesting nestings[]{
    {"b is Ball", "b.mc"},
    {"sub is Inner", "sub.b.mc"},
    {"sub is Outer", "sub.inner.b.mc"},
};

// The value Snap starts the joint at: the range's bound nearest zero, or the initial value.
constexpr double rangeStart = 0.2;
constexpr double rangeEnd = 1.0;
constexpr double initialValue = 0.3;
// The motor's speed, in radians or metres a second.
constexpr double motorSpeed = 0.5;

// Where the model places the ball: nowhere (Snap brings it to the scene's connector), where
// the connectors meet with the joint at zero, or where they meet at the starting value.
enum class Placement { None, AtZero, AtStart };

struct Case {
    const Kind* kind;
    bool ballFirst;
    Start start;
    Placement placement = Placement::None;
};

const char* placementText(Placement placement)
{
    switch (placement) {
    case Placement::None:
        return "not placed";
    case Placement::AtZero:
        return "placed where its connectors meet at zero";
    case Placement::AtStart:
        return "placed at the starting value";
    }
    return "";
}

// The value Snap starts the joint at.
double startOf(const Case& c)
{
    return c.start == Start::Range ? rangeStart : initialValue;
}

// The ball's position and its turn about z in the scene, where the model places it: its
// connector on the scene's, turned (a hinge) or slid (a prismatic) by `value` from the first
// connector to the second.
struct BallPlace {
    velmora::Math::Values::Vector3 position;
    double turn;
};
BallPlace ballPlace(const Case& c, double value)
{
    const double toBall = c.ballFirst ? -value : value;
    if (c.kind == &prismatic) {
        return {{-1.0, 0.0, toBall}, 0.0};
    }
    return {{-std::cos(toBall), -std::sin(toBall), 0.0}, toBall};
}

const char* startText(Start start)
{
    switch (start) {
    case Start::Range:
        return "range";
    case Start::InitialValue:
        return "initial value";
    case Start::Spring:
        return "spring";
    case Start::Motor:
        return "motor";
    }
    return "";
}

namespace Values = velmora::Math::Values;

Values::Vector3 valuesVector(const kvo::Vec3& v)
{
    return {v.x, v.y, v.z};
}

kvo::Vec3 engineVector(const velmora::Math::Vec3& v)
{
    return {v.x(), v.y(), v.z()};
}

// A connector in world terms: its origin, main axis and normal.
struct WorldConnector {
    Values::Vector3 position;
    Values::Vector3 mainAxis;
    Values::Vector3 normal;
};

// A connector of the ball placed by the ball's engine frame, or one of the scene (the world).
WorldConnector inWorld(const velmora::Physics3D::Charges::MateConnector& connector,
                       const kvo::RigidBody* body)
{
    const kvo::AffineMatrix4x4 placed =
        body ? body->getFrame()->getMatrix() : kvo::AffineMatrix4x4();
    return {valuesVector(placed.transformPoint(engineVector(*connector.position()))),
            valuesVector(placed.transformVector(engineVector(*connector.main_axis()))),
            valuesVector(placed.transformVector(engineVector(*connector.normal())))};
}

class SnappedJointValuesTest : public test::MapperFixture {
protected:
    static std::string sceneText(const Case& c, const Nesting& nesting)
    {
        const std::string charges = c.ballFirst ? fmt::format("{}, mc", nesting.connector)
                                                : fmt::format("mc, {}", nesting.connector);
        std::string text = std::string(ballText);
        if (c.placement != Placement::None) {
            const auto [at, turn] =
                ballPlace(c, c.placement == Placement::AtZero ? 0.0 : startOf(c));
            text += fmt::format("    kinematics.local_transform.position: "
                                "Math.Vec3.from_xyz({}, {}, {})\n"
                                "    kinematics.local_transform.rotation: "
                                "Math.Quat.angle_axis({}, Math.Vec3.Z_AXIS())\n",
                                at.x, at.y, at.z, turn);
        }
        text += std::string(holders) + "Scene is Physics3D.System:\n" +
                "    mc is Physics3D.Charges.MateConnector\n    " + nesting.member + "\n" +
                fmt::format("    joint is Physics3D.Interactions.{}:\n"
                            "        charges: [{}]\n",
                            c.kind->mate, charges);
        if (c.start == Start::Range) {
            return text + fmt::format("    range is Physics3D.Interactions.{}:\n"
                                      "        charges: [{}]\n        start: {}\n"
                                      "        end: {}\n",
                                      c.kind->range, charges, rangeStart, rangeEnd);
        }
        text += fmt::format("        {}: {}\n", c.kind->initialValue, initialValue);
        if (c.start == Start::Spring) {
            text += fmt::format("    spring is Physics3D.Interactions.{}:\n"
                                "        charges: [{}]\n        {}: {}\n"
                                "        flexibility.stiffness: 1e5\n",
                                c.kind->spring, charges, c.kind->springValue, initialValue);
        } else if (c.start == Start::Motor) {
            text += fmt::format("    motor is Physics3D.Interactions.{}:\n"
                                "        charges: [{}]\n        target_speed: {}\n"
                                "        gain: 1e8\n",
                                c.kind->motor, charges, motorSpeed);
        }
        return text;
    }

    // Snap's value of the joint as the bodies stand: the turn from the first connector's
    // normal to the second's about the first's main axis, or the second's slide along it.
    static double snapValue(const Case& c, const WorldConnector& ball, const WorldConnector& world)
    {
        const WorldConnector& first = c.ballFirst ? ball : world;
        const WorldConnector& second = c.ballFirst ? world : ball;
        if (c.kind == &prismatic) {
            return Values::dot(Values::difference(second.position, first.position), first.mainAxis);
        }
        return Values::angleBetweenVectors(first.normal, second.normal, first.mainAxis);
    }
};

// Every charge order, joint kind, start and nesting, stepped once at 1 ms and once at 60 Hz: the
// engine's value equals Snap's before the step and stays with it, moved on by the motor at its
// speed (gravity along the prismatic's axis moves it by at most g h² / 2, 1.4 mm at 60 Hz).
TEST_F(SnappedJointValuesTest, TheEngineReadsSnapsValueInEitherChargeOrder)
{
    std::vector<Case> cases;
    for (const Kind* kind : {&hinge, &prismatic}) {
        for (const bool ballFirst : {false, true}) {
            for (const Start start :
                 {Start::Range, Start::InitialValue, Start::Spring, Start::Motor}) {
                for (const Placement placement :
                     {Placement::None, Placement::AtZero, Placement::AtStart}) {
                    cases.push_back({kind, ballFirst, start, placement});
                }
            }
        }
    }
    for (const Case& c : cases) {
        for (const Nesting& nesting : nestings) {
            const auto root = scenes.load(sceneText(c, nesting));
            ASSERT_TRUE(root);
            const auto connector = [&root](const std::string& path) {
                return std::dynamic_pointer_cast<velmora::Physics3D::Charges::MateConnector>(
                    root->resolveObjectPath(path));
            };
            const auto ballConnector = connector(nesting.connector);
            const auto worldConnector = connector("mc");
            ASSERT_TRUE(ballConnector && worldConnector);
            for (const double step : {0.001, 1.0 / 60.0}) {
                SCOPED_TRACE(fmt::format("{}, ball's connector {}, {}, {}, {}, step {}",
                                         c.kind->mate, c.ballFirst ? "first" : "second",
                                         startText(c.start), placementText(c.placement),
                                         nesting.member, step));
                kvoSDK::SimulationRef stepped = new kvoSDK::Simulation();
                const auto assembly = mapForStepping(*stepped, root, step);
                ASSERT_TRUE(assembly);
                const kvo::RigidBody* body = assembly->getRigidBody(kvo::Name("b"), true);
                const kvo::Constraint1DOF* joint =
                    assembly->getConstraint1DOF(kvo::Name("joint"), true);
                ASSERT_NE(body, nullptr);
                ASSERT_NE(joint, nullptr);
                const auto value = [&] {
                    return snapValue(c, inWorld(*ballConnector, body),
                                     inWorld(*worldConnector, nullptr));
                };

                const double expected = startOf(c);
                EXPECT_NEAR(value(), expected, 1e-9);
                EXPECT_NEAR(joint->getAngle(), expected, 1e-9);
                if (c.placement == Placement::AtStart) {
                    // Placed at the starting value, the ball stays where the model placed it.
                    const auto at = valuesVector(body->getFrame()->getMatrix().getTranslate());
                    EXPECT_NEAR(
                        Values::length(Values::difference(at, ballPlace(c, expected).position)),
                        0.0, 1e-12);
                }
                stepped->stepForward();
                const double speed = c.start == Start::Motor ? motorSpeed : 0.0;
                EXPECT_NEAR(joint->getAngle(), value(), 1e-6);
                EXPECT_NEAR(joint->getAngle(), expected + speed * step, 1.5e-3);
                if (c.start == Start::Motor) {
                    EXPECT_NEAR(joint->getCurrentSpeed(), motorSpeed, 1e-3);
                }
            }
        }
    }
}

} // namespace
} // namespace kvovelmora::snappedjointvalues
