// Two joints in series from a fixed support: the first with an initial value, the second with
// one or without. Whether the model leaves the links where they are or places them where their
// connectors meet (laid out straight, or with either joint or both at their values), Snap
// starts every joint with an initial value at that value and the second joint without one where
// the placement puts it (at zero when the links are not placed); the engine's joints read those
// values and hold them through a step, and links that stand at their joints' starting values
// stay where the model placed them.

#include "MapperFixture.h"

#include "kvo/Constraint1DOF.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the unity build shares the file's names with other tests.
namespace kvovelmora::snappedchain {
namespace {

// The joints' kind, with the axis they turn about or slide along in the links' frames (the
// links lie along x) and the normal across it.
struct Kind {
    const char* mate;
    const char* initialValue;
    const char* axis;
    const char* normal;
};
const Kind hinge{"Hinge", "initial_angle", "Math.Vec3.Z_AXIS()", "Math.Vec3.X_AXIS()"};
const Kind prismatic{"Prismatic", "initial_position", "Math.Vec3.X_AXIS()", "Math.Vec3.Z_AXIS()"};

// Where the model places the links: nowhere, or where their connectors meet with each joint at
// zero or at its initial value.
struct Placement {
    const char* name;
    bool placed;
    std::array<bool, 2> atValue;
};
const Placement placements[]{
    {"not placed", false, {false, false}},
    {"placed straight", true, {false, false}},
    {"placed with the first joint at its value", true, {true, false}},
    {"placed with the second joint at its value", true, {false, true}},
    {"placed with both joints at their values", true, {true, true}},
};

// The initial values of the joint from the support to the first link and of the joint between
// the links.
constexpr std::array<double, 2> initialValues{0.4, -0.3};

struct Case {
    const Kind* kind;
    // The second joint names the second link's connector first.
    bool reversed;
    // The second joint has its initial value.
    bool secondSet;
    const Placement* placement;
};

// The joints' values as the model places the links (zero for links it leaves where they are).
std::array<double, 2> placedValues(const Case& c)
{
    std::array<double, 2> values{};
    for (std::size_t k = 0; k < 2; ++k) {
        values[k] = c.placement->atValue[k] ? initialValues[k] : 0.0;
    }
    return values;
}

// The values Snap starts the joints at: the initial value where set, else the placed value.
std::array<double, 2> startValues(const Case& c)
{
    return {initialValues[0], c.secondSet ? initialValues[1] : placedValues(c)[1]};
}

// A link 1 m long along x of generated mass, with a connector at either end.
struct LinkPlace {
    kvo::Vec3 position;
    double turn;
};

// The links' places with the joints at `values` (the second's as the joint reads it).
std::array<LinkPlace, 2> linkPlaces(const Case& c, std::array<double, 2> values)
{
    const double second = c.reversed ? -values[1] : values[1];
    if (c.kind == &prismatic) {
        return {LinkPlace{{0.5 + values[0], 0, 0}, 0.0},
                LinkPlace{{1.5 + values[0] + second, 0, 0}, 0.0}};
    }
    const double turn0 = values[0];
    const double turn1 = values[0] + second;
    const kvo::Vec3 end(std::cos(turn0), std::sin(turn0), 0);
    return {LinkPlace{end * 0.5, turn0},
            LinkPlace{end + kvo::Vec3(std::cos(turn1), std::sin(turn1), 0) * 0.5, turn1}};
}

std::string sceneText(const Case& c)
{
    const auto connector = [&c](const char* name, double x) {
        return fmt::format("    {} is Physics3D.Charges.MateConnector:\n"
                           "        position: Math.Vec3.from_xyz({}, 0, 0)\n"
                           "        main_axis: {}\n        normal: {}\n",
                           name, x, c.kind->axis, c.kind->normal);
    };
    std::string text = "Link is Physics3D.Bodies.RigidBody:\n"
                       "    box is Physics3D.Charges.Box:\n"
                       "        size: Math.Vec3.from_xyz(1, 0.1, 0.1)\n" +
                       connector("top", -0.5) + connector("bottom", 0.5) +
                       "\nSupport is Physics3D.Bodies.RigidBody:\n    is_dynamic: false\n"
                       "    beam is Physics3D.Charges.Box:\n"
                       "        size: Math.Vec3.from_xyz(0.05, 0.05, 0.05)\n"
                       "        enable_collisions: false\n" +
                       connector("axle", 0.0) + "\nScene is Physics3D.System:\n" +
                       "    support is Support\n";
    const auto places = linkPlaces(c, placedValues(c));
    for (int k = 0; k < 2; ++k) {
        text += fmt::format("    link{} is Link", k);
        if (c.placement->placed) {
            const auto& [at, turn] = places[static_cast<std::size_t>(k)];
            text += fmt::format(":\n        kinematics.local_transform.position: "
                                "Math.Vec3.from_xyz({}, {}, {})\n"
                                "        kinematics.local_transform.rotation: "
                                "Math.Quat.angle_axis({}, Math.Vec3.Z_AXIS())",
                                at.x, at.y, at.z, turn);
        }
        text += "\n";
    }
    const std::string second = c.reversed ? "link1.top, link0.bottom" : "link0.bottom, link1.top";
    const auto joint = [&](const char* name, const std::string& charges, bool set, double value) {
        std::string lines = fmt::format("    {} is Physics3D.Interactions.{}:\n"
                                        "        charges: [{}]\n",
                                        name, c.kind->mate, charges);
        return set ? lines + fmt::format("        {}: {}\n", c.kind->initialValue, value) : lines;
    };
    return text + joint("first", "support.axle, link0.top", true, initialValues[0]) +
           joint("second", second, c.secondSet, initialValues[1]);
}

class SnappedChainTest : public test::MapperFixture {};

// Every kind, order of the second joint's connectors, initial value of the second joint or none,
// and placement, stepped once at 1 ms and once at 60 Hz: both joints read their starting values
// before the step and keep them (gravity acts along the hinges' axes and across the
// prismatics'), the links stand where those values put them, and links placed at them are where
// the model placed them.
TEST_F(SnappedChainTest, BothJointsStartAtTheirStartingValuesWhereverTheLinksArePlaced)
{
    std::vector<Case> cases;
    for (const Kind* kind : {&hinge, &prismatic}) {
        for (const bool reversed : {false, true}) {
            for (const bool secondSet : {true, false}) {
                for (const Placement& placement : placements) {
                    cases.push_back({kind, reversed, secondSet, &placement});
                }
            }
        }
    }
    for (const Case& c : cases) {
        const auto root = scenes.load(sceneText(c));
        ASSERT_TRUE(root);
        for (const double step : {0.001, 1.0 / 60.0}) {
            SCOPED_TRACE(fmt::format("{}, second joint {} {}, links {}, step {}", c.kind->mate,
                                     c.reversed ? "reversed" : "in order",
                                     c.secondSet ? "with its value" : "without a value",
                                     c.placement->name, step));
            kvoSDK::SimulationRef stepped = new kvoSDK::Simulation();
            const auto assembly = mapForStepping(*stepped, root, step);
            ASSERT_TRUE(assembly);
            const std::array<const kvo::RigidBody*, 2> links{
                assembly->getRigidBody(kvo::Name("link0"), true),
                assembly->getRigidBody(kvo::Name("link1"), true)};
            const std::array<const kvo::Constraint1DOF*, 2> joints{
                assembly->getConstraint1DOF(kvo::Name("first"), true),
                assembly->getConstraint1DOF(kvo::Name("second"), true)};
            ASSERT_TRUE(links[0] && links[1] && joints[0] && joints[1]);
            const auto at = [&links](std::size_t k) {
                return links[k]->getFrame()->getMatrix().getTranslate();
            };

            const auto values = startValues(c);
            const auto expected = linkPlaces(c, values);
            for (std::size_t k = 0; k < 2; ++k) {
                EXPECT_NEAR(joints[k]->getAngle(), values[k], 1e-9) << "joint " << k;
                EXPECT_NEAR((at(k) - expected[k].position).length(), 0.0, 1e-9) << "link " << k;
            }
            if (c.placement->placed && placedValues(c) == values) {
                for (std::size_t k = 0; k < 2; ++k) {
                    EXPECT_NEAR((at(k) - expected[k].position).length(), 0.0, 1e-12)
                        << "link " << k << " moved";
                }
            }
            stepped->stepForward();
            for (std::size_t k = 0; k < 2; ++k) {
                EXPECT_NEAR(joints[k]->getAngle(), values[k], 1e-3) << "joint " << k;
            }
        }
    }
}

} // namespace
} // namespace kvovelmora::snappedchain
