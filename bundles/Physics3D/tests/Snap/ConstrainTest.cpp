// Placing a frame so that a mate's connectors meet, the joint's starting values, and the two
// elementary frame moves.

#include "SnapFixture.h"

#include "velmora/LogCapture.h"

#include <algorithm>

namespace velmora::Physics3D::Snap::test {
namespace {

// The mate's charges, a's connector first or second.
const std::string ab = "[mech.a.c, mech.b.c]";
// The order of the charges decides the sign of a joint value. An initial angle of 0.5 turns a by
// +0.5 in this order and by -0.5 in the other.
const std::string ba = "[mech.b.c, mech.a.c]";

// Body a is free; body b is placed by the model. The first connector's main axis is two units
// long, so a slide of d moves the frame by 2d.
std::string constrainedMechanism(const std::string& joint, const std::string& charges,
                                 const std::string& jointLines, const std::string& range)
{
    // The text breaks off inside the joint's type name, which the joint argument completes. The
    // jointLines belong to the joint and need twelve blanks of indentation, while the range is a
    // member of mech and needs eight; both must end in a line break if they are not empty.
    return R"(Test:
    mech is Physics3D.System:
        a is Physics3D.Bodies.RigidBody:
            c is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz(0.5, 0.2, -0.3)
                main_axis: Math.Vec3.from_xyz(0, 2, 0)
                normal: Math.Vec3.from_xyz(1, 0, 0.5)
        b is Physics3D.Bodies.RigidBody:
            kinematics.local_transform.position: Math.Vec3.from_xyz(1, 2, 3)
            kinematics.local_transform.rotation: Math.Quat.from_xyzw(0, 0.6, 0, 0.8)
            c is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz(-0.4, 0.1, 0.7)
                main_axis: Math.Vec3.from_xyz(0, 0, 1)
                normal: Math.Vec3.from_xyz(0, 1, 0)
        joint is Physics3D.Interactions.)" +
           joint + ":\n            charges: " + charges + "\n" + jointLines + range;
}

// Builds a range member beside the joint. It has charges of its own, and their order gives the
// sense of its bounds, just as for the joint.
std::string rangeLines(const std::string& type, const std::string& charges, double start,
                       double end)
{
    // std::to_string writes six decimals, so 0.2 becomes 0.200000; a bound with finer digits would
    // reach the model rounded.
    return "        range is Physics3D.Interactions." + type +
           ":\n            charges: " + charges + "\n            start: " + std::to_string(start) +
           "\n            end: " + std::to_string(end) + "\n";
}

// Where the first mate connector stands against the second, in the space of both frames'
// parent: the turn about the second's main axis from its normal to the first's, and the
// offset along that axis.
struct Meeting {
    // Distance of the first connector from the second's main axis. The offset along the axis is
    // left out and reported as slide.
    double positionGap;
    // Length of the difference of the two unit axes: 0 when they point the same way, 2 when they
    // are opposed.
    double axisGap;
    // In radians and signed.
    double angle;
    // Signed, and measured in units of length, not in multiples of a main axis.
    double slide;
};

// A test loads a mechanism, gathers its frames, calls constrainA and then reads the outcome with
// meeting. Reading goes through the frames' transforms, so it shows where the connectors ended up,
// whatever the trace says.
class Constrain : public SnapFixture {
protected:
    Meeting meeting() const
    {
        const auto space = frame("mech");
        // Reads a part of a connector and carries it into mech's space. Points keep their
        // translation; directions are normalised, which takes out the double length of a's main
        // axis.
        const auto place = [&](const std::string& path, auto read, bool point) {
            const auto connector = at<Charges::MateConnector>(path);
            const auto transform = m_snap.frameOf(*connector)->transformToAncestor(space);
            return point ? transform->transform_vec3_point(read(*connector))
                         : transform->transform_vec3_vector(read(*connector))->normal();
        };
        const auto position = [](const Charges::MateConnector& c) { return c.position(); };
        const auto mainAxis = [](const Charges::MateConnector& c) { return c.main_axis(); };
        const auto normal = [](const Charges::MateConnector& c) { return c.normal(); };
        const auto p1 = place("mech.a.c", position, true);
        const auto p2 = place("mech.b.c", position, true);
        const auto a1 = place("mech.a.c", mainAxis, false);
        const auto a2 = place("mech.b.c", mainAxis, false);
        // Removes the part of a normal that lies along the second main axis, so that the angle is
        // measured in the plane across it. A normal parallel to that axis would leave nothing to
        // normalise.
        const auto across = [&](const std::shared_ptr<Math::Vec3>& n) {
            return (n - a2 * n->dot(a2))->normal();
        };
        const auto n1 = across(place("mech.a.c", normal, false));
        const auto n2 = across(place("mech.b.c", normal, false));
        const auto offset = p1 - p2;
        // Splits the offset in two, so that a slide the joint allows is not counted as a failure
        // to meet.
        const auto sideways = offset - a2 * offset->dot(a2);
        // The angle runs from the second normal to the first about a2; exchanging n1 and n2 would
        // flip its sign.
        return {sideways->length(), (a1 - a2)->length(),
                Math::Vec3::angle_between_vectors(n2, n1, a2), offset->dot(a2)};
    }

    // Moves a onto b, passing a's connector first whatever the order of the mate's charges. The
    // signs in the case table therefore come from the mate, not from this call. A missing mate
    // ends this helper, but the calling test goes on.
    void constrainA()
    {
        const auto mate = snapMate("mech.joint");
        ASSERT_TRUE(mate);
        m_snap.constrain(frame("mech.a"), mate, at<Charges::MateConnector>("mech.a.c"),
                         at<Charges::MateConnector>("mech.b.c"));
    }
};

TEST_F(Constrain, ConnectorsMeetAndTheTraceNamesTheMove)
{
    // A lock leaves no freedom, so turn and slide must both vanish and the frame ends up with no
    // degrees of freedom.
    ASSERT_NO_FATAL_FAILURE(load(constrainedMechanism("Lock", ab, "", "")));
    ASSERT_NO_FATAL_FAILURE(gather());
    log::LogCapture capture;
    constrainA();
    const auto m = meeting();
    EXPECT_LT(m.positionGap, 1e-9);
    EXPECT_LT(std::abs(m.slide), 1e-9);
    EXPECT_LT(m.axisGap, 1e-12);
    EXPECT_LT(std::abs(m.angle), 1e-12);
    const auto lines = capture.texts(spdlog::level::trace);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Constraining from Test.mech.a.c to Test.mech.b.c by "
                        "Test.mech.a.kinematics.local_transform");
    // An rfind at position 0 tests for a prefix. The numbers after it are left out, as they carry
    // rounding.
    EXPECT_EQ(lines[1].rfind("Updating transform of Test.mech.a.kinematics: ", 0), 0u) << lines[1];
    EXPECT_TRUE(m_snap.isConstrained(frame("mech.a")));
    EXPECT_EQ(m_snap.constraintCount(), 1u);
    EXPECT_TRUE(frame("mech.a")->dofs.empty());
    // A quaternion and its negative describe the same turn; the one written to the model is the
    // one whose w is not negative.
    EXPECT_GE(at<Math::AffineTransform>("mech.a.kinematics.local_transform")->rotation()->w(), 0.0);
}

// A trace line names the function that wrote it with its full qualified name.
TEST_F(Constrain, TraceLinesCarryTheQualifiedFunctionName)
{
    ASSERT_NO_FATAL_FAILURE(load(constrainedMechanism("Lock", ab, "", "")));
    ASSERT_NO_FATAL_FAILURE(gather());
    log::LogCapture capture;
    constrainA();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& [line, name] :
         {std::pair{lines[0], "velmora::Physics3D::Snap::Snap::constrain("},
          std::pair{lines[1], "velmora::Physics3D::Snap::SnapFrame::updateTransform("}}) {
        // The blank in front and the parenthesis behind make the match cover the whole qualified
        // name, so one with further qualifiers before it does not pass.
        EXPECT_NE(line.function.find(std::string(" ") + name), std::string::npos) << line.function;
    }
}

TEST_F(Constrain, UpdateTransformWritesTheObjectsThemselvesAndTraces)
{
    ASSERT_NO_FATAL_FAILURE(load(constrainedMechanism("Lock", ab, "", "")));
    ASSERT_NO_FATAL_FAILURE(gather());
    const auto moved =
        Math::AffineTransform::from(vec(1, -2, 0.5), Math::Quat::from_xyzw(0, 0, 0.6, 0.8));
    log::LogCapture capture;
    frame("mech.b")->updateTransform(moved);
    const auto model = at<Math::AffineTransform>("mech.b.kinematics.local_transform");
    // Compares pointers: the model's transform takes over the position and rotation objects of the
    // one passed in, so the two share them after the call.
    EXPECT_EQ(model->position(), moved->position());
    EXPECT_EQ(model->rotation(), moved->rotation());
    // The line names the owner of the transform, then gives the position and the quaternion as x,
    // y, z, w.
    EXPECT_EQ(capture.texts(spdlog::level::trace),
              std::vector<std::string>{
                  "Updating transform of Test.mech.b.kinematics: 1 -2 0.5 0 0 0.6 0.8"});
}

// One mechanism and the stand of a's connector expected after constraining. The strings are put
// into the model text unchanged, and angle and slide are the values meeting measures.
struct StartCase {
    std::string name;
    std::string joint;
    std::string charges;
    // Lines for the joint's own members, such as the starting values.
    std::string jointLines;
    // A range member made by rangeLines, or empty for a joint without limits.
    std::string range;
    double angle;
    double slide;
    // The resolved flags of a's degrees of freedom, in order.
    std::vector<bool> resolved;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

// Constrain already brings the test base class, so only the parameter interface is added here.
class StartingValues : public Constrain, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartingValues, TurnAndSlideTheJoint)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(constrainedMechanism(c.joint, c.charges, c.jointLines, c.range)));
    ASSERT_NO_FATAL_FAILURE(gather());
    log::LogCapture capture;
    constrainA();
    const auto m = meeting();
    EXPECT_LT(m.positionGap, 1e-9);
    EXPECT_LT(m.axisGap, 1e-12);
    // The angle is checked more tightly than the slide, whose limit is the one used for positions.
    EXPECT_NEAR(m.angle, c.angle, 1e-12);
    EXPECT_NEAR(m.slide, c.slide, 1e-9);
    std::vector<bool> resolved;
    for (const auto& dof : frame("mech.a")->dofs) {
        resolved.push_back(dof->resolved);
    }
    EXPECT_EQ(resolved, c.resolved);
    // The model has placed b, so its side of the mate is settled and the joint's freedom goes to a
    // alone.
    EXPECT_TRUE(frame("mech.b")->dofs.empty());
    const auto lines = capture.texts(spdlog::level::trace);
    const bool rotated = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Rotating Test.mech.a.kinematics.local_transform degrees ", 0) == 0;
    });
    // A turn by zero must not be traced, so the line appears exactly when the expected angle
    // differs from zero.
    EXPECT_EQ(rotated, c.angle != 0.0);
    // None of these cases may report an angle that found no degree of freedom to turn.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.rfind("Initial angle of", 0) == 0; }),
              0);
    EXPECT_GE(at<Math::AffineTransform>("mech.a.kinematics.local_transform")->rotation()->w(), 0.0);
}

// An initial value, even 0, resolves its degree of freedom; a range start does not.
// PrismaticPosition: 0.25 along a's main axis of length 2 is 0.5, negative as a's charge comes
// first. A range holding zero leaves the joint there, otherwise the bound nearer zero is taken:
// -0.3 to -0.1 gives -0.1, a slide of -0.2. Angles wrap first: -4 becomes -4 + 2 pi = 2.283, while
// 3 to 4 ends at -2.283 and, read in reverse, holds zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartingValues,
    ::testing::Values(
        StartCase{"HingeOnlyPlaced", "Hinge", ab, "", "", 0.0, 0.0, {false}},
        StartCase{"HingeAngleFromTheFirstConnector",
                  "Hinge",
                  ab,
                  "            initial_angle: 0.5\n",
                  "",
                  -0.5,
                  0.0,
                  {true}},
        StartCase{"HingeAngleFromTheSecondConnector",
                  "Hinge",
                  ba,
                  "            initial_angle: 0.5\n",
                  "",
                  0.5,
                  0.0,
                  {true}},
        StartCase{"PrismaticPositionZero",
                  "Prismatic",
                  ab,
                  "            initial_position: 0\n",
                  "",
                  0.0,
                  0.0,
                  {true}},
        StartCase{"PrismaticPosition",
                  "Prismatic",
                  ab,
                  "            initial_position: 0.25\n",
                  "",
                  0.0,
                  -0.5,
                  {true}},
        StartCase{"RangeStart",
                  "Hinge",
                  ba,
                  "",
                  rangeLines("RotationalRange", ba, 0.2, 1.0),
                  0.2,
                  0.0,
                  {false}},
        StartCase{"RangeStartFromTheFirstCharge",
                  "Hinge",
                  ab,
                  "",
                  rangeLines("RotationalRange", ab, 0.2, 1.0),
                  -0.2,
                  0.0,
                  {false}},
        StartCase{"WrappedRange",
                  "Hinge",
                  ba,
                  "",
                  rangeLines("RotationalRange", ba, -4, -3.5),
                  2.2831853071795862,
                  0.0,
                  {false}},
        StartCase{"WrappedRangeHoldingZero",
                  "Hinge",
                  ba,
                  "",
                  rangeLines("RotationalRange", ba, 3, 4),
                  0.0,
                  0.0,
                  {false}},
        StartCase{"ReversedRangeHoldingZero",
                  "Hinge",
                  ba,
                  "",
                  rangeLines("RotationalRange", ba, 1, -1),
                  0.0,
                  0.0,
                  {false}},
        StartCase{"LinearRangeBelowZero",
                  "Prismatic",
                  ba,
                  "",
                  rangeLines("LinearRange", ba, -0.3, -0.1),
                  0.0,
                  -0.2,
                  {false}},
        StartCase{"LinearRangeAboveZero",
                  "Prismatic",
                  ba,
                  "",
                  rangeLines("LinearRange", ba, 0.1, 0.3),
                  0.0,
                  0.2,
                  {false}},
        StartCase{"ReversedLinearRange",
                  "Prismatic",
                  ba,
                  "",
                  rangeLines("LinearRange", ba, 0.3, 0.1),
                  0.0,
                  0.2,
                  {false}},
        StartCase{"ReversedLinearRangeHoldingZero",
                  "Prismatic",
                  ba,
                  "",
                  rangeLines("LinearRange", ba, 1, -1),
                  0.0,
                  0.0,
                  {false}},
        StartCase{"Lock", "Lock", ab, "", "", 0.0, 0.0, {}},
        StartCase{"CylindricalBothValues",
                  "Cylindrical",
                  ab,
                  "            initial_angle: 0.5\n            initial_position: 0.25\n",
                  "",
                  -0.5,
                  -0.5,
                  {true, true}},
        StartCase{"CylindricalNeither", "Cylindrical", ab, "", "", 0.0, 0.0, {false, false}}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(Constrain, AnAngleWithoutFreeDegreeOfFreedomIsReported)
{
    ASSERT_NO_FATAL_FAILURE(
        load(constrainedMechanism("Hinge", ab, "            initial_angle: 0.5\n", "")));
    ASSERT_NO_FATAL_FAILURE(gather());
    // An earlier joint across the hinge axis: the hinge's degree of freedom is resolved at once.
    const auto across = SnapDOF::create(SnapDOF::Rotational, at<Charges::MateConnector>("mech.b.c"),
                                        frame("mech.a"), snapMate("mech.joint"));
    // Has to be in the list before constraining, since the hinge's own degree of freedom is judged
    // against those the frame already has.
    frame("mech.a")->dofs.push_back(across);
    log::LogCapture capture;
    constrainA();
    const auto lines = capture.texts(spdlog::level::trace);
    // The report is the last line, as the placement comes first and is kept; what is given up is
    // the turn.
    EXPECT_EQ(lines.back(), "Initial angle of Test.mech.joint could not be satisfied. Could not "
                            "find a DOF to rotate");
    // The connectors stand at angle 0 and not at the 0.5 the model asks for.
    EXPECT_NEAR(meeting().angle, 0.0, 1e-12);
}

TEST_F(Constrain, AnUnsettledSideGetsTheDegreesOfFreedomToo)
{
    ASSERT_NO_FATAL_FAILURE(
        load(constrainedMechanism("Hinge", ba, "", rangeLines("RotationalRange", ba, 0.2, 1.0))));
    // b left at the default: its side of the mate is not settled.
    at<Core::Object>("mech.b.kinematics")
        ->setDynamic("local_transform", Core::Any(Math::AffineTransform::create()));
    // Gathered after b's transform was replaced, so that the frames start from the identity and
    // not from the pose in the model text.
    ASSERT_NO_FATAL_FAILURE(gather());
    // Set by hand, because the transform put in above was made in code and the test needs b to
    // count as not placed.
    frame("mech.b")->defaultTransform = true;
    log::LogCapture capture;
    constrainA();
    // With b placed by the model this list stays empty; here the hinge gives b a degree of freedom
    // as well, and the range start leaves it unresolved.
    ASSERT_EQ(frame("mech.b")->dofs.size(), 1u);
    EXPECT_FALSE(frame("mech.b")->dofs[0]->resolved);
    const auto lines = capture.texts(spdlog::level::trace);
    // The range start is now applied on both sides of the mate, which makes two turns in the
    // trace.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.rfind("Rotating ", 0) == 0; }),
        2);
    // Both turns go about the shared hinge axis, so the connectors must still meet.
    EXPECT_LT(meeting().positionGap, 1e-9);
}

TEST_F(Constrain, ElementaryMoves)
{
    ASSERT_NO_FATAL_FAILURE(load(constrainedMechanism("Hinge", ab, "", "")));
    ASSERT_NO_FATAL_FAILURE(gather());
    // Made directly for b and not added to the frame's list; the two moves take what they need
    // from the object passed in.
    const auto dof = SnapDOF::create(SnapDOF::Rotational, at<Charges::MateConnector>("mech.b.c"),
                                     frame("mech.b"), snapMate("mech.joint"));
    // A copy, because a move writes into the frame's transform and would change the earlier values
    // along with it.
    const auto before = copyOf(*frame("mech.b")->transform);
    // The literal repeats the position of b's connector in the model text and must change with it.
    // In mech's space it is (1.56, 2.1, 3.58).
    const auto centre = before->transform_vec3_point(vec(-0.4, 0.1, 0.7));
    log::LogCapture capture;
    m_snap.rotateFrame(3.0, *dof);
    // The rotation is announced before the transform is updated, so its line comes first.
    EXPECT_EQ(capture.texts(spdlog::level::trace).front(),
              "Rotating Test.mech.b.kinematics.local_transform degrees 3");
    // The connector's point stays where it was; the turn about its axis is the one asked for.
    const auto after = frame("mech.b")->transform;
    EXPECT_TRUE(near(copyOf(*after)->transform_vec3_point(vec(-0.4, 0.1, 0.7)), centre, 1e-12));
    EXPECT_GE(after->rotation()->w(), 0.0);
    // Drops the lines of the turn, so that the count below covers the slide alone.
    capture.clear();
    m_snap.translateFrame(0.5, *dof);
    EXPECT_TRUE(capture.texts(spdlog::level::trace).size() == 1u); // the update line only
    // The slide leaves the rotation alone, so the axis read now is the one it went along. Turning
    // about that axis did not change it either: it is (0.96, 0, 0.28), and half of it takes the
    // connector from (1.56, 2.1, 3.58) to (2.04, 2.1, 3.72).
    const auto axis = copyOf(*after)->transform_vec3_vector(vec(0, 0, 1));
    EXPECT_TRUE(near(copyOf(*frame("mech.b")->transform)->transform_vec3_point(vec(-0.4, 0.1, 0.7)),
                     centre + 0.5 * axis, 1e-12));
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
