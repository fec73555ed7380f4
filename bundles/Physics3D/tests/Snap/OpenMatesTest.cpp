// What Snap says when it leaves something undone: one warning for every mate whose connectors
// do not meet, naming the mate and the distance, and one for every initial value outside the
// joint's range, naming the joint. The placement is what it would be without them.

#include "DriverFixture.h"

namespace velmora::Physics3D::Snap::test {
namespace {

const std::string pivots = body("g", notDynamic + connector("c", "0, 0, 0") +
                                         connector("f", "3, 0, 0") + connector("far", "30, 0, 0"));

// A crank a, a rocker b hinged to the ground g at `rocker`, a coupler k hinged to the crank, the
// loop closed between coupler and rocker.
std::string fourBarRockerAt(const std::string& rocker)
{
    return pivots + body("a", connector("c", "0, 0, 0") + connector("d", "1, 0, 0")) +
           body("b", connector("c", "0, 0, 0") + connector("d", "2, 0, 0")) +
           body("k", connector("c", "0, 0, 0") + connector("d", "2, 0, 0")) +
           joint("h1", "Hinge", "mech.g.c, mech.a.c", "            initial_angle: 0.3\n") +
           joint("h2", "Hinge", "mech.g." + rocker + ", mech.b.c") +
           joint("h3", "Hinge", "mech.a.d, mech.k.c") + joint("h4", "Hinge", "mech.k.d, mech.b.d");
}

// A body hinged to the ground g with `lines` on the hinge, and a range of [-1, 1] on it.
std::string limitedHinge(const std::string& type, const std::string& lines)
{
    return pivots + body("a", connector("c", "0, 0, 0")) +
           joint("h", type, "mech.g.c, mech.a.c", lines) +
           "        limit is Physics3D.Interactions." +
           (type == "Prismatic" ? std::string("LinearRange") : "RotationalRange") +
           ":\n            charges: [mech.g.c, mech.a.c]\n            start: -1\n"
           "            end: 1\n";
}

struct WarningCase {
    std::string name;
    std::string members;
    // The beginnings of the warnings, in order.
    std::vector<std::string> warnings;
};

class SnapWarnings : public DriverFixture, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(SnapWarnings, OneWarningForEachThingLeftUndone)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(snapMechanism(c.members));
    ASSERT_EQ(m_warnings.size(), c.warnings.size()) << ::testing::PrintToString(m_warnings);
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
        EXPECT_EQ(m_warnings[i].rfind(c.warnings[i], 0), 0u) << m_warnings[i];
    }
}

const WarningCase warningCases[] = {
    {"AFourBarThatCloses", fourBarRockerAt("f"), {}},
    {"AFourBarThatCannotClose",
     fourBarRockerAt("far"),
     {"Snap leaves Test.mech.h4 open: its connectors are "}},
    {"AnAngleWithinItsRange", limitedHinge("Hinge", "            initial_angle: 1.0\n"), {}},
    {"AnAngleOutsideItsRange",
     limitedHinge("Hinge", "            initial_angle: 2.5\n"),
     {"The initial angle 2.5 of Test.mech.h lies outside its range Test.mech.limit [-1, 1]"}},
    {"APositionOutsideItsRange",
     limitedHinge("Prismatic", "            initial_position: -3\n"),
     {"The initial position -3 of Test.mech.h lies outside its range Test.mech.limit [-1, 1]"}},
    {"ADisabledMateApart",
     body("a", notDynamic + connector("c", "0, 0, 0")) +
         body("b", notDynamic + connector("c", "1e9, 0, 0")) +
         joint("h", "Hinge", "mech.a.c, mech.b.c", "            enable_snap: false\n"),
     {"Snap leaves Test.mech.h open: its connectors are 1000000000 apart, as its enable_snap is "
      "false"}},
    {"ADisabledMateWhoseConnectorsMeet",
     body("a", notDynamic + connector("c", "1, 0, 0")) +
         body("b", notDynamic + connector("c", "1, 0, 0")) +
         joint("h", "Hinge", "mech.a.c, mech.b.c", "            enable_snap: false\n"),
     {}},
    {"ADisabledMateOutsideItsRangeIsNotPlaced",
     limitedHinge("Hinge", "            initial_angle: 2.5\n            enable_snap: false\n"),
     {}},
    {"TwoHeldBodiesApart",
     body("a", notDynamic + connector("c", "0, 0, 0")) +
         body("b", notDynamic + connector("c", "3, 4, 0")) +
         joint("h", "Lock", "mech.a.c, mech.b.c"),
     {"Snap leaves Test.mech.h open: its connectors are 5 apart"}},
    {"ASlideApartAlongItsAxis",
     pivots + body("a", connector("c", "0, 0, 0")) +
         joint("p", "Prismatic", "mech.g.c, mech.a.c", "            initial_position: 2\n"),
     {}},
};

INSTANTIATE_TEST_SUITE_P(Snap, SnapWarnings, ::testing::ValuesIn(warningCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

using SnapWarning = DriverFixture;

// An initial angle outside its range is applied as given, not clamped: the body turns by it.
TEST_F(SnapWarning, AnAngleOutsideItsRangeIsAppliedAsGiven)
{
    ASSERT_NO_FATAL_FAILURE(
        snapMechanism(limitedHinge("Hinge", "            initial_angle: 2.5\n")));
    const auto body = at<Bodies::RigidBody>("mech.a");
    ASSERT_TRUE(body);
    const auto rotation = copyOf(*body->kinematics()->local_transform())->rotation();
    EXPECT_NEAR(std::abs(rotation->w()), std::cos(1.25), 1e-12);
    EXPECT_NEAR(std::abs(rotation->z()), std::sin(1.25), 1e-12);
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
