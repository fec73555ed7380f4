// The driver end to end: mechanisms written as model text, snapped, their trace lines and the
// mates left satisfied or open; every row of the decision table, forcing, levels, and the
// mates the driver leaves out.

#include "DriverFixture.h"

#include "velmora/Mechanisms.h"

namespace velmora::Physics3D::Snap::test {
namespace {

// The indentation is that of a connector's fields inside a body directly below mech, so the text
// fits the `extra` argument of connector(). It also fits the connector pc of the sub-system in
// turnAndSlide, which sits at the same depth.
const std::string xAxis = "                main_axis: Math.Vec3.from_xyz(1, 0, 0)\n"
                          "                normal: Math.Vec3.from_xyz(0, 1, 0)\n";
// A field line for joint(). The mate is still collected, as the counts line "1, 3, 0" of its case
// shows, but it gets no candidate search and stays open.
const std::string disabled = "            enable_snap: false\n";
// An angle in radians. In fourBar it puts the crank's end a.d about 2.07 from g.f, whichever way
// the crank turns. Coupler and rocker are each 2 long, so they span that gap and the loop can
// close.
const std::string crankAngle = "            initial_angle: 0.3\n";

// A body kept where it is, with a connector at its origin and one at (3, 0, 0).
const std::string ground =
    body("g", notDynamic + connector("c", "0, 0, 0") + connector("f", "3, 0, 0"));

// A free sub-system `s` holding a free body `b` whose connector `c` is at its origin.
const std::string freeSubSystem = "        s is Physics3D.System:\n"
                                  "            b is Physics3D.Bodies.RigidBody:\n"
                                  "                c is Physics3D.Charges.MateConnector\n";

// Ground g; crank a and rocker b hinged to it; coupler c hinged to the crank; the loop closed
// by a hinge between coupler and rocker.
const std::string fourBar =
    ground + body("a", connector("c", "0, 0, 0") + connector("d", "1, 0, 0")) +
    body("b", connector("c", "0, 0, 0") + connector("d", "2, 0, 0")) +
    body("k", connector("c", "0, 0, 0") + connector("d", "2, 0, 0")) +
    joint("h1", "Hinge", "mech.g.c, mech.a.c", crankAngle) +
    joint("h2", "Hinge", "mech.g.f, mech.b.c") + joint("h3", "Hinge", "mech.a.d, mech.k.c") +
    joint("h4", "Hinge", "mech.k.d, mech.b.d");

// Ground g; a sub-system s hinged to it about z, holding a body b that slides along s's x
// axis; b's connector d is to meet m.c at (0, 2, 0), a turn of s by a right angle and a slide
// of b by 1 away. `closing` is the mate's charges.
std::string turnAndSlide(const std::string& closing)
{
    // With the slide at zero, d lies at distance 1 from the hinge, while m.c lies at distance 2. A
    // turn of 90 degrees points the slide along y, and sliding by 1 brings d to (0, 2, 0), so
    // neither motion is enough alone. The order of the two charges in `closing` decides whether
    // both freedoms count for the first side ("2 0") or for the second ("0 2").
    return ground + body("m", notDynamic + connector("c", "0, 2, 0")) +
           "        s is Physics3D.System:\n"
           "            sc is Physics3D.Charges.MateConnector\n"
           "            pc is Physics3D.Charges.MateConnector:\n" +
           xAxis +
           "            b is Physics3D.Bodies.RigidBody:\n"
           "                c is Physics3D.Charges.MateConnector:\n"
           "                    main_axis: Math.Vec3.from_xyz(1, 0, 0)\n"
           "                    normal: Math.Vec3.from_xyz(0, 1, 0)\n"
           "                d is Physics3D.Charges.MateConnector:\n"
           "                    position: Math.Vec3.from_xyz(1, 0, 0)\n"
           "            slide is Physics3D.Interactions.Prismatic:\n"
           "                charges: [mech.s.pc, mech.s.b.c]\n" +
           joint("turn", "Hinge", "mech.g.c, mech.s.sc") + joint("close", "Hinge", closing);
}

// Body a placed by the model at `place` (position lines and all), its connector c at
// (1, 0, 0), hinged by h to g.c with the crank's initial angle; at (-1, 0, 0) the connectors
// meet with the hinge at zero.
std::string placedCrank(const std::string& place, const std::string& more = "")
{
    // A place of (-1, 0, 0) puts a.c at -1 + 1 = 0, on g.c, but at angle 0 instead of 0.3, so the
    // body is released and placed again. With a turned by 0.3 and placed at (-cos 0.3, -sin 0.3,
    // 0), the connectors meet at the wanted angle and the body is held. At (0, 5, 0) the connector
    // is at (1, 5, 0), apart from g.c, and the body is held too, with the mate left open.
    return ground + body("a", place + connector("c", "1, 0, 0") + more) +
           joint("h", "Hinge", "mech.g.c, mech.a.c", crankAngle);
}

// The exact trace line for a body released because of its own joint. A body released because it
// rests on such a body logs a different text, spelled out in the last case of the table.
const std::string releasedA =
    "Releasing Test.mech.a.kinematics: its connectors meet away from a starting value";

// Ground g; body a hinged to it about z at the origin (its angle left free); a's connector d
// at (1, 0, 0); body b free.
const std::string freeCrank =
    ground + body("a", connector("c", "0, 0, 0") + connector("d", "1, 0, 0")) +
    body("b", connector("c", "0, 0, 0")) + joint("h1", "Hinge", "mech.g.c, mech.a.c");

// One mechanism with what its trace must and must not contain and how its mates end. A mate named
// in neither `done` nor `open` has its outcome unchecked, though the post-conditions still apply
// to it if it ends satisfied.
struct DriverCase {
    std::string name;
    // Lines for the inside of mech, indented by eight spaces; snapMechanism puts the root and the
    // system above them. Paths in charges therefore start with "mech.", while the trace shows them
    // with "Test.mech.".
    std::string members;
    // Trace lines that appear in this order, other lines between them.
    std::vector<std::string> inOrder;
    // Beginnings of lines that never appear.
    std::vector<std::string> absent;
    // Mates satisfied, resp. left open, at the end (names below mech).
    std::vector<std::string> done;
    // Names may reach into a sub-system, as "s.slide" does. An open mate is checked for its flag
    // alone, since its connectors need not meet.
    std::vector<std::string> open;
};

// GoogleTest builds a new fixture object for each parameter, so the solver and the recorded lines
// of one case do not reach the next.
class DriverCases : public DriverFixture, public ::testing::WithParamInterface<DriverCase> {};

// Expected lines are searched for forward from the last match, forbidden beginnings are tested
// against the whole trace, and then the flags and the geometry are checked.
TEST_P(DriverCases, TraceAndOutcome)
{
    const auto& c = GetParam();
    // Without the wrapper a failed load would end only snapMechanism, and the checks below would
    // run on an empty trace.
    ASSERT_NO_FATAL_FAILURE(snapMechanism(c.members));
    auto next = m_lines.begin();
    for (const auto& expected : c.inOrder) {
        next = std::find(next, m_lines.end(), expected);
        // The assertion has to be fatal: continuing with next at the end would make the increment
        // below undefined.
        ASSERT_NE(next, m_lines.end()) << "missing, or out of order: " << expected;
        // Stepping past the match keeps one trace line from serving two expected entries, so a
        // text listed twice would have to be logged twice.
        ++next;
    }
    for (const auto& prefix : c.absent) {
        for (const auto& line : m_lines) {
            // rfind with position 0 returns 0 only when the line begins with the prefix. The
            // length of the prefix matters: "Forcing" also rules out "Forcing DOF of ...", while
            // "Forcing Test." rules out forced bodies and still lets a forced degree of freedom
            // through.
            EXPECT_NE(line.rfind(prefix, 0), 0u) << line;
        }
    }
    // The assertion returns from the lambda, not from the test, so an unknown name ends the check
    // of its own list and the other list is still examined.
    const auto expectDone = [&](const std::vector<std::string>& names, bool done) {
        for (const auto& name : names) {
            const auto mate = snapMate("mech." + name);
            ASSERT_TRUE(mate) << name;
            EXPECT_EQ(mate->done, done) << name;
        }
    };
    expectDone(c.done, true);
    expectDone(c.open, false);
    // The done flag alone would not show that a mate holds. This compares the connectors of each
    // mate marked done, and the sign of w in every rotation, with the transforms the solver left.
    expectPostConditions();
}

// The candidate counts show how a side is read. A body that is placed or not dynamic counts 0, a
// free body 1, and a free body in a free sub-system 2. Forcing lowers a count: "1 1" becomes "0 1"
// once a is forced, and x can be placed against it; "0 2" becomes "0 1" once s.b is forced, and s
// moves. With no candidates left, the Dofs line decides: "1 1" closes the four-bar, "1 0" turns
// one frame, and "0 0" leaves a mate between fixed bodies open.
const DriverCase driverCases[] = {
    {"Row1PlacesTheFirstSide",
     body("a", placedAt("1, 2, 3") + connector("c", "0, 0, 0")) +
         body("b", connector("c", "0.5, 0, 0")) + joint("h", "Hinge", "mech.b.c, mech.a.c"),
     {"Candidates for Test.mech.h: 1 0", "Dofs for Test.mech.h: 0 0",
      "Constraining from Test.mech.b.c to Test.mech.a.c by Test.mech.b.kinematics.local_transform",
      "Mate Test.mech.h add dof"},
     {"Forcing"},
     {"h"},
     {}},
    {"Row2PlacesTheSecondSide",
     body("a", placedAt("1, 2, 3") + connector("c", "0, 0, 0")) +
         body("b", connector("c", "0.5, 0, 0")) + joint("h", "Hinge", "mech.a.c, mech.b.c"),
     {"Candidates for Test.mech.h: 0 1",
      "Constraining from Test.mech.b.c to Test.mech.a.c by Test.mech.b.kinematics.local_transform"},
     {"Forcing"},
     {"h"},
     {}},
    {"Row3ForcesTheReferenceBodyOnTheFirstSide",
     body("a", connector("c", "1, 0, 0")) + body("x", connector("c", "0, 0, 0")) +
         joint("h", "Hinge", "mech.a.c, mech.x.c"),
     {"Candidates for Test.mech.h: 1 1", "Dofs for Test.mech.h: 0 0",
      "Forcing Test.mech.a.kinematics", "Candidates for Test.mech.h: 0 1",
      "Constraining from Test.mech.x.c to Test.mech.a.c by Test.mech.x.kinematics.local_transform"},
     {"Forcing DOF"},
     {"h"},
     {}},
    {"Row3ForcesTheSecondSideWithoutReferenceBody",
     body("a", placedAt("0, 0, 1")) + body("p", connector("c", "1, 0, 0")) +
         body("q", connector("c", "0, 0, 0")) + joint("h", "Hinge", "mech.p.c, mech.q.c"),
     {"Candidates for Test.mech.h: 1 1", "Forcing Test.mech.q.kinematics",
      "Constraining from Test.mech.p.c to Test.mech.q.c by Test.mech.p.kinematics.local_transform"},
     {},
     {"h"},
     {}},
    {"Row3ForcesTheBodyBelowAFreeSubSystemOnTheSecondSide",
     ground + freeSubSystem + joint("h", "Hinge", "mech.g.c, mech.s.b.c"),
     {"Candidates for Test.mech.h: 0 2", "Forcing Test.mech.s.b.kinematics",
      "Candidates for Test.mech.h: 0 1",
      "Constraining from Test.mech.s.b.c to Test.mech.g.c by Test.mech.s.local_transform"},
     {},
     {"h"},
     {}},
    {"Row3ForcesTheBodyBelowAFreeSubSystemOnTheFirstSide",
     ground + freeSubSystem + joint("h", "Hinge", "mech.s.b.c, mech.g.c"),
     {"Candidates for Test.mech.h: 2 0", "Forcing Test.mech.s.b.kinematics",
      "Candidates for Test.mech.h: 1 0",
      "Constraining from Test.mech.s.b.c to Test.mech.g.c by Test.mech.s.local_transform"},
     {},
     {"h"},
     {}},
    {"Row3NotesTheFirstSidesDegreeOfFreedom",
     freeCrank + joint("h2", "Hinge", "mech.a.d, mech.b.c"),
     {"Candidates for Test.mech.h2: 0 1", "Dofs for Test.mech.h2: 1 0",
      "Forcing DOF of Test.mech.a.kinematics", "Dofs for Test.mech.h2: 0 0",
      "Constraining from Test.mech.b.c to Test.mech.a.d by Test.mech.b.kinematics.local_transform"},
     {"Forcing Test."},
     {"h1", "h2"},
     {}},
    {"Row3NotesTheSecondSidesDegreeOfFreedom",
     freeCrank + joint("h2", "Hinge", "mech.b.c, mech.a.d"),
     {"Candidates for Test.mech.h2: 1 0", "Dofs for Test.mech.h2: 0 1",
      "Forcing DOF of Test.mech.a.kinematics",
      "Constraining from Test.mech.b.c to Test.mech.a.d by Test.mech.b.kinematics.local_transform"},
     {"Forcing Test."},
     {"h1", "h2"},
     {}},
    {"Row4AdaptsTheConnector",
     body("a", placedAt("1, 0, 0") + connector("c", "0, 0, 0", "AdaptiveMateConnector")) +
         body("b", placedAt("0, 2, 0") + connector("c", "0.5, 0, 0")) +
         joint("h", "Hinge", "mech.a.c, mech.b.c"),
     {"Candidates for Test.mech.h: 0 0", "Dofs for Test.mech.h: 0 0"},
     {"Constraining", "Forcing", "Updating transform"},
     {"h"},
     {}},
    {"Row5ClosesAFourBar",
     fourBar,
     {"Dofs for Test.mech.h4: 1 1",
      "Satisfying Test.mech.h4 by rotating Test.mech.k.c and Test.mech.b.c"},
     {"Forcing"},
     {"h1", "h2", "h3", "h4"},
     {}},
    {"Row6TurnsAndSlidesTheFirstSide",
     turnAndSlide("mech.s.b.d, mech.m.c"),
     {"Dofs for Test.mech.close: 2 0",
      "Satisfying Test.mech.close by rotating Test.mech.s.sc and translating Test.mech.s.b.c"},
     {"Forcing"},
     {"s.slide", "turn", "close"},
     {}},
    {"Row7TurnsAndSlidesTheSecondSide",
     turnAndSlide("mech.m.c, mech.s.b.d"),
     {"Dofs for Test.mech.close: 0 2",
      "Satisfying Test.mech.close by rotating Test.mech.s.sc and translating Test.mech.s.b.c"},
     {"Forcing"},
     {"s.slide", "turn", "close"},
     {}},
    {"Row8TurnsOneFrame",
     freeCrank + body("m", notDynamic + connector("c", "0, 1, 0")) +
         joint("h2", "Hinge", "mech.a.d, mech.m.c"),
     {"Candidates for Test.mech.h2: 0 0", "Dofs for Test.mech.h2: 1 0",
      "Satisfying Test.mech.h2 by rotating Test.mech.a.c "},
     {"Forcing"},
     {"h1", "h2"},
     {}},
    {"Row9LeavesTwoSlidesAlone",
     body("g", notDynamic + connector("c", "0, 0, 0", "MateConnector", xAxis) +
                   connector("f", "0, 3, 0", "MateConnector", xAxis)) +
         body("a", connector("c", "0, 0, 0", "MateConnector", xAxis) + connector("d", "0, 1, 0")) +
         body("b", connector("c", "0, 0, 0", "MateConnector", xAxis) + connector("d", "0, -1, 0")) +
         joint("p1", "Prismatic", "mech.g.c, mech.a.c") +
         joint("p2", "Prismatic", "mech.g.f, mech.b.c") + joint("h", "Hinge", "mech.a.d, mech.b.d"),
     {"Candidates for Test.mech.h: 0 0", "Dofs for Test.mech.h: 1 1"},
     {"Forcing", "Satisfying"},
     {"p1", "p2"},
     {"h"}},
    {"Row9LeavesTwoFixedBodiesAlone",
     body("a", notDynamic + connector("c", "0, 0, 0")) +
         body("b", notDynamic + connector("c", "1, 0, 0")) +
         joint("h", "Hinge", "mech.a.c, mech.b.c"),
     {"Candidates for Test.mech.h: 0 0", "Dofs for Test.mech.h: 0 0"},
     {"Constraining", "Forcing", "Satisfying", "Updating transform"},
     {},
     {"h"}},
    {"Row9LeavesTwoConnectorsOfOneBodyAlone",
     body("a", connector("c", "0, 0, 0") + connector("d", "1, 0, 0")) +
         joint("h", "Hinge", "mech.a.c, mech.a.d"),
     {"Common ancestor of Test.mech.a.kinematics and Test.mech.a.kinematics is "
      "Test.mech.a.kinematics",
      "Candidates for Test.mech.h: 0 0", "Dofs for Test.mech.h: 0 0"},
     {"Constraining", "Forcing", "Satisfying", "Updating transform"},
     {},
     {"h"}},
    {"ADisabledMateIsNeverVisitedNorForced",
     body("a", connector("c", "1, 0, 0")) +
         body("b", placedAt("0, 1, 0") + connector("c", "0, 0, 0")) +
         joint("h", "Hinge", "mech.a.c, mech.b.c", disabled),
     {"Collection counts: 1, 3, 0"},
     {"Find candidates", "Forcing", "Constraining", "Updating transform"},
     {},
     {"h"}},
    {"DeeperLevelsComeFirstAndAgainAtEveryHigherLevel",
     joint("outer", "Hinge", "mech.g.c, mech.s.p.c") + ground +
         "        s is Physics3D.System:\n"
         "            p is Physics3D.Bodies.RigidBody:\n"
         "                kinematics.local_transform.position: Math.Vec3.from_xyz(0, 0, 1)\n"
         "                c is Physics3D.Charges.MateConnector\n"
         "                d is Physics3D.Charges.MateConnector:\n"
         "                    position: Math.Vec3.from_xyz(1, 0, 0)\n"
         "            q is Physics3D.Bodies.RigidBody:\n"
         "                c is Physics3D.Charges.MateConnector\n"
         "            inner is Physics3D.Interactions.Hinge:\n"
         "                charges: [mech.s.p.d, mech.s.q.c]\n",
     {"Collection counts: 2, 5, 0", "Find candidates for Test.mech.s.inner",
      "Constraining from Test.mech.s.q.c to Test.mech.s.p.d by "
      "Test.mech.s.q.kinematics.local_transform",
      "Find candidates for Test.mech.outer",
      "Constraining from Test.mech.s.p.c to Test.mech.g.c by Test.mech.s.local_transform"},
     {"Forcing"},
     {"outer", "s.inner"},
     {}},
    {"APlacedBodyMeetingAwayFromItsInitialAngleIsPlacedAgain",
     placedCrank(placedAt("-1, 0, 0")),
     {releasedA, "Candidates for Test.mech.h: 0 1",
      "Constraining from Test.mech.a.c to Test.mech.g.c by Test.mech.a.kinematics.local_transform"},
     {"Forcing"},
     {"h"},
     {}},
    {"APlacedBodyMeetingOutsideItsRangeIsPlacedAgain",
     ground + body("a", placedAt("-1, 0, 0") + connector("c", "1, 0, 0")) +
         joint("h", "Hinge", "mech.g.c, mech.a.c") +
         "        r is Physics3D.Interactions.RotationalRange:\n"
         "            charges: [mech.g.c, mech.a.c]\n            start: 0.2\n"
         "            end: 1\n",
     {releasedA,
      "Constraining from Test.mech.a.c to Test.mech.g.c by Test.mech.a.kinematics.local_transform"},
     {"Forcing"},
     {"h"},
     {}},
    {"APlacedBodyAtItsInitialAngleIsHeld",
     placedCrank(placedAt("-0.955336489125606, -0.29552020666133955, 0") +
                 "            kinematics.local_transform.rotation: "
                 "Math.Quat.angle_axis(0.3, Math.Vec3.Z_AXIS())\n"),
     {"Candidates for Test.mech.h: 0 0"},
     {"Releasing", "Constraining", "Updating transform"},
     {},
     {"h"}},
    {"APlacedBodyWhoseConnectorsAreApartIsHeld",
     placedCrank(placedAt("0, 5, 0")),
     {"Candidates for Test.mech.h: 0 0"},
     {"Releasing", "Constraining", "Updating transform"},
     {},
     {"h"}},
    {"APlacedBodyWithAnotherJointLeftOpenIsHeld",
     placedCrank(placedAt("-1, 0, 0"), connector("d", "0, 0, 0")) +
         body("m", notDynamic + connector("c", "0, 7, 0")) +
         joint("l", "Lock", "mech.a.d, mech.m.c"),
     {"Candidates for Test.mech.h: 0 0"},
     {"Releasing", "Constraining", "Updating transform"},
     {},
     {"h", "l"}},
    {"ABodyPlacedOnAReleasedOneIsPlacedAgainWithIt",
     placedCrank(placedAt("-1, 0, 0"), connector("d", "0, 0, 0")) +
         body("b", placedAt("-2, 0, 0") + connector("c", "1, 0, 0")) +
         joint("h2", "Hinge", "mech.a.d, mech.b.c"),
     {releasedA, "Releasing Test.mech.b.kinematics: it is placed on a released body",
      "Constraining from Test.mech.a.c to Test.mech.g.c by Test.mech.a.kinematics.local_transform",
      "Constraining from Test.mech.b.c to Test.mech.a.d by Test.mech.b.kinematics.local_transform"},
     {"Forcing"},
     {"h", "h2"},
     {}},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits. A new row needs no other registration.
INSTANTIATE_TEST_SUITE_P(Snap, DriverCases, ::testing::ValuesIn(driverCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

using Driver = DriverFixture;

// Both lines are compared exactly, so any further trace line for a system without mates fails
// here.
TEST_F(Driver, ASystemWithoutMatesLogsTheFirstAndTheCountsLinesOnly)
{
    ASSERT_NO_FATAL_FAILURE(
        snapMechanism(body("a", placedAt("1, 0, 0") + connector("c", "0, 0, 0")) +
                      body("b", connector("c", "0, 0, 0"))));
    // In the counts line the first number is the mates. The second is 3 for two bodies, which fits
    // one frame for each body and one for mech itself; the table's case with g, s, p and q has 5
    // in the same way.
    EXPECT_EQ(m_lines,
              (std::vector<std::string>{"Snapping Test.mech 0 0 0", "Collection counts: 0, 3, 0"}));
}

// Mates whose connector has no frame, or whose redirected connector's parent has none, are left
// out, each with its warning, the first, consecutive ones and the last alike; the rest snaps.
TEST_F(Driver, MatesWithoutFramesAreExcludedAndTheRestSnaps)
{
    // The three excluded mates fail in different ways. x1 uses a connector of a body nested in
    // another body, x2 a redirected connector with no parent given, and x3 one redirected to that
    // nested body. Having x1 and x2 adjacent matters: a loop that removed one mate and then
    // stepped on without looking at its neighbour would miss x2. In x3 the bad connector is the
    // second charge, so both sides must be examined.
    const std::string members = "        a is Physics3D.Bodies.RigidBody:\n"
                                "            c is Physics3D.Charges.MateConnector\n"
                                "            inner is Physics3D.Bodies.RigidBody:\n"
                                "                c is Physics3D.Charges.MateConnector\n" +
                                body("b", placedAt("0, 1, 0") + connector("c", "0, 0, 0")) +
                                "        r1 is Physics3D.Charges.RedirectedMateConnector\n"
                                "        r2 is Physics3D.Charges.RedirectedMateConnector:\n"
                                "            redirected_parent: mech.a.inner\n" +
                                joint("x1", "Hinge", "mech.a.inner.c, mech.b.c") +
                                joint("x2", "Hinge", "mech.r1, mech.b.c") +
                                joint("ok", "Hinge", "mech.a.c, mech.b.c") +
                                joint("x3", "Hinge", "mech.b.c, mech.r2");
    load(mechanismText(members));
    const auto system = at<System>("mech");
    ASSERT_TRUE(system);
    // Capturing from here keeps messages logged during loading out of the exact list of warnings
    // below.
    log::LogCapture capture;
    m_snap.snap(*system);
    // The comparison fixes number and order as well as text: one warning for each excluded mate,
    // in the order the mates have in the model.
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              (std::vector<std::string>{
                  "Excluding mate Test.mech.x1 from SNAP, missing corresponding frame for "
                  "Test.mech.a.inner.c",
                  "Excluding mate Test.mech.x2 from SNAP, missing corresponding frame for "
                  "Test.mech.r1",
                  "Excluding mate Test.mech.x3 from SNAP, missing corresponding frame for "
                  "Test.mech.r2"}));
    // The excluded mates must be gone from the solver's collection, not merely left open. The
    // check is fatal because the lines below rely on the one remaining mate.
    ASSERT_EQ(m_snap.mates().size(), 1u);
    const auto ok = snapMate("mech.ok");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->done);
    // expectPostConditions reads m_lines to find mates satisfied by turning a single frame, for
    // which it compares less. This test does not go through snapMechanism, so it has to fill the
    // field itself before the call.
    m_lines = capture.texts();
    expectPostConditions();
}

// A chain without initial angles places one body per sweep, each after forcing the degree of
// freedom of the one before. A pass visits only the mates whose candidates changed, so the
// visits grow with the chain, not with its square.
TEST_F(Driver, AFreeChainIsVisitedAFewTimesPerMate)
{
    // With 20 bodies the limit below is 80 visits, while a solver that went through the whole
    // chain again for each body would need about 20 * 20 = 400.
    constexpr std::size_t bodies = 20;
    // The false asks for a chain without initial angles, so each hinge leaves its turn open. The
    // last two arguments match the text to its place in the model: eight spaces of indentation
    // inside mech, and "mech." before the paths.
    ASSERT_NO_FATAL_FAILURE(
        snapMechanism(velmora::Testing::hingedChain(bodies, false, "b", "        ", "mech.")));
    // The solver logs this line when it starts on a mate, so counting the lines counts visits,
    // repeated ones included.
    const auto visits = std::count_if(m_lines.begin(), m_lines.end(), [](const auto& line) {
        return line.rfind("Find candidates for ", 0) == 0;
    });
    // count_if returns a signed number; the cast avoids comparing it with the unsigned limit.
    EXPECT_LE(static_cast<std::size_t>(visits), 4 * bodies);
    // The limit on visits would also be met by a solver that gave up early, so it means something
    // only together with this check that the whole chain was satisfied.
    for (const auto& [mate, snapMate] : m_snap.mates()) {
        EXPECT_TRUE(snapMate->done) << mate->getName();
    }
    // Finally the connectors themselves are compared, since errors in placing one body would carry
    // on to those hung from it further down the chain.
    expectPostConditions();
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
