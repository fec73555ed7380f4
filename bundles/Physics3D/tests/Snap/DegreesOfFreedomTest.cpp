// The degrees of freedom joints leave to the frame they placed, and how later ones resolve
// earlier ones.

#include "SnapFixture.h"

#include "velmora/LogCapture.h"

namespace velmora::Physics3D::Snap::test {
namespace {

// The moving body m carries one connector per line: c and f on the z axis through the origin,
// d on a parallel line through (1, 0, 0), e on the x axis.
const std::string dofMechanism = R"(Test:
    mech is Physics3D.System:
        m is Physics3D.Bodies.RigidBody:
            c is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz(0, 0, 1)
            d is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz(1, 0, 0)
                main_axis: Math.Vec3.from_xyz(0, 0, 2)
            e is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz(1, 0, 0)
                normal: Math.Vec3.from_xyz(0, 1, 0)
            f is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz(0, 0, 1)
        g is Physics3D.Bodies.RigidBody:
            c is Physics3D.Charges.MateConnector
        cylindrical is Physics3D.Interactions.Cylindrical:
            charges: [mech.m.c, mech.g.c]
        hinge is Physics3D.Interactions.Hinge:
            charges: [mech.m.c, mech.g.c]
        hingeBeside is Physics3D.Interactions.Hinge:
            charges: [mech.m.d, mech.g.c]
        hingeAcross is Physics3D.Interactions.Hinge:
            charges: [mech.m.e, mech.g.c]
        prismatic is Physics3D.Interactions.Prismatic:
            charges: [mech.m.f, mech.g.c]
        lock is Physics3D.Interactions.Lock:
            charges: [mech.m.c, mech.g.c]
)";

// One updateDOFs call of a case. Both names are relative: the test prepends "mech." to the mate
// and "mech.m." to the connector, so a step can only name connectors of the moving body.
struct Step {
    std::string mate;
    std::string connector;
};

// kinds and resolved run in parallel: entry i of both describes moving->dofs[i] once the last step
// has run. A mate that leaves no freedom adds no entry to either.
struct DOFCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<int> kinds;
    std::vector<bool> resolved;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const DOFCase& c, std::ostream* out)
{
    *out << c.name;
}

class UpdateDOFs : public SnapFixture, public ::testing::WithParamInterface<DOFCase> {};

TEST_P(UpdateDOFs, AddsAndResolves)
{
    const auto& c = GetParam();
    // A fatal assertion inside a helper only returns from that helper, so the wrapper is what ends
    // the test when loading or gathering fails.
    ASSERT_NO_FATAL_FAILURE(load(dofMechanism));
    ASSERT_NO_FATAL_FAILURE(gather());
    // All steps share this one frame, so the degrees of freedom of earlier steps are still on it
    // when a later step is applied.
    const auto moving = frame("mech.m");
    // Capturing starts after gathering, because the trace is compared as a whole at the end and
    // lines from loading or gathering would break the match.
    log::LogCapture capture;
    std::vector<std::string> expectedLines;
    for (const auto& step : c.steps) {
        const auto made =
            m_snap.updateDOFs(snapMate("mech." + step.mate),
                              at<Charges::MateConnector>("mech.m." + step.connector), moving);
        for (const auto& dof : made) {
            EXPECT_EQ(dof->frame, moving);
            EXPECT_EQ(dof->connector->getName(), "Test.mech.m." + step.connector);
            // One line is expected per degree of freedom, not per mate: the cylindrical joint
            // yields the same line twice and the lock none.
            expectedLines.push_back("Mate Test.mech." + step.mate + " add dof");
        }
    }
    std::vector<int> kinds;
    std::vector<bool> resolved;
    // The flags are read after the last step, since a later joint can resolve an entry that an
    // earlier one left open.
    for (const auto& dof : moving->dofs) {
        kinds.push_back(dof->kind);
        resolved.push_back(dof->resolved);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(resolved, c.resolved);
    EXPECT_EQ(capture.texts(spdlog::level::trace), expectedLines);
}

constexpr int R = SnapDOF::Rotational;
constexpr int T = SnapDOF::Translational;

// The first case leaves a slide and a turn open. Adding hingeBeside, parallel but through (1, 0,
// 0), resolves the slide and its own turn while the first turn stays open. Its main axis is (0, 0,
// 2), so the comparison of directions must not depend on length. hingeAcross, about x, leaves
// nothing open. The prismatic joint on the hinge's own line keeps the turn and resolves its own
// slide.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateDOFs,
    ::testing::Values(DOFCase{"CylindricalAlone", {{"cylindrical", "c"}}, {T, R}, {false, false}},
                      DOFCase{"HingeOfThatDirectionOnAnotherLine",
                              {{"cylindrical", "c"}, {"hingeBeside", "d"}},
                              {T, R, R},
                              {true, false, true}},
                      DOFCase{"HingeOfAnotherDirection",
                              {{"cylindrical", "c"}, {"hingeAcross", "e"}},
                              {T, R, R},
                              {true, true, true}},
                      DOFCase{"PrismaticOnTheRotationalLine",
                              {{"hinge", "c"}, {"prismatic", "f"}},
                              {R, T},
                              {false, true}},
                      DOFCase{"LockLeavesNone", {{"lock", "c"}}, {}, {}}),
    [](const auto& testInfo) { return testInfo.param.name; });

// Weak pointers watch the records without prolonging their lives, so expired() shows whether
// anything else still owns them.
TEST(SnapRecords, LiveUntilTheRunEnds)
{
    std::weak_ptr<SnapFrame> frame;
    std::weak_ptr<SnapDOF> dof;
    std::weak_ptr<SnapMate> mate;
    {
        // Deriving from the fixture locally ties the solver's lifetime to the inner block.
        // GoogleTest declares TestBody pure virtual, so an empty override is needed to create the
        // object by hand.
        struct Run : SnapFixture {
            void TestBody() override {}
            void go(std::weak_ptr<SnapFrame>& f, std::weak_ptr<SnapDOF>& d,
                    std::weak_ptr<SnapMate>& m)
            {
                load(dofMechanism);
                gather();
                const auto moving = this->frame("mech.m");
                const auto made = m_snap.updateDOFs(snapMate("mech.hinge"),
                                                    at<Charges::MateConnector>("mech.m.c"), moving);
                // This adds a link from the mate to the degree of freedom, which itself refers to
                // its frame. If such links closed a ring of owning pointers, the records would
                // survive the solver and the last three checks would fail.
                snapMate("mech.hinge")->pendingDOF = made.front();
                f = moving;
                d = made.front();
                m = snapMate("mech.hinge");
            }
        } run;
        run.go(frame, dof, mate);
        // The local shared pointers of go are gone by now, so whatever keeps these records alive
        // belongs to run.
        EXPECT_FALSE(frame.expired());
        EXPECT_FALSE(dof.expired());
    }
    EXPECT_TRUE(frame.expired());
    EXPECT_TRUE(dof.expired());
    EXPECT_TRUE(mate.expired());
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
