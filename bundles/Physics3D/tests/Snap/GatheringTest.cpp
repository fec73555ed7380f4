// Gathering (mates, ranges, frames, fixed bodies), the frame hierarchy and the questions asked
// of it, on one mechanism.

#include "SnapFixture.h"

#include "velmora/LogCapture.h"

namespace velmora::Physics3D::Snap::test {
namespace {

// Builds one mechanism from model text and checks what gathering takes from it: which mates and
// ranges pair up, which objects get a frame, which bodies are fixed, and how the frames answer
// questions about ancestors, settled chains and transforms. For the main fixture the model is
// loaded, adjusted and gathered before the test body runs, so tests look objects up by their path
// below Test and compare them with the gathered result. A second, parameterised fixture loads a
// smaller model, clears one member before gathering and checks that the affected object stays out
// together with its contents.
const std::string gatheringMechanism = R"(Holder:
    inner is Physics3D.Bodies.RigidBody:
        c is Physics3D.Charges.MateConnector

Test:
    mech is Physics3D.System:
        a is Physics3D.Bodies.RigidBody:
            c is Physics3D.Charges.MateConnector
            d is Physics3D.Charges.MateConnector
            e is Physics3D.Charges.MateConnector
        fixedBody is Physics3D.Bodies.RigidBody:
            is_dynamic: false
            c is Physics3D.Charges.MateConnector
        plain is Physics3D.Bodies.Body
        holder is Holder
        listed is Physics3D.Bodies.RigidBody[]: [mech.holder.inner]
        hinge is Physics3D.Interactions.Hinge:
            charges: [mech.a.c, mech.fixedBody.c]
        three is Physics3D.Interactions.Lock:
            charges: [mech.a.c, mech.fixedBody.c, mech.a.d]
        single is Physics3D.Interactions.Lock:
            charges: [mech.a.c]
        incomplete is Physics3D.Interactions.Lock:
            charges: [mech.a.c, mech.a.e]
        toHolder is Physics3D.Interactions.Lock:
            charges: [mech.a.d, mech.holder.inner.c]
        range is Physics3D.Interactions.RotationalRange:
            charges: [mech.a.c, mech.fixedBody.c]
        reversed is Physics3D.Interactions.RotationalRange:
            charges: [mech.fixedBody.c, mech.a.c]
        threeRange is Physics3D.Interactions.LinearRange:
            charges: [mech.a.c, mech.fixedBody.c, mech.a.d]
        subRange is Physics3D.Interactions.LinearRange:
            charges: [mech.sub.b.c, mech.sub.b.d]
        sub is Physics3D.System:
            b is Physics3D.Bodies.RigidBody:
                c is Physics3D.Charges.MateConnector
                d is Physics3D.Charges.MateConnector
                redirected is Physics3D.Charges.RedirectedMateConnector
                nowhere is Physics3D.Charges.RedirectedMateConnector
            slide is Physics3D.Interactions.Prismatic:
                charges: [mech.sub.b.c, mech.sub.b.d]
            reference_body: mech.sub.b
        kinematically_controlled: [mech.a]
        reference_body: mech.a
)";

// The model sets near misses beside the valid entries: single has one connector, reversed lists
// the connectors of hinge the other way round, and mech.holder.inner is a rigid body that mech
// reaches through holder and listed but does not hold as a body field of its own. Changing the
// model text can therefore shift the expected lists of several tests at once.
class Gathering : public SnapFixture {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper leaves just that helper. The wrapper makes SetUp
        // return as well, so the lookups below do not run on a model that failed to load, and
        // GoogleTest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(load(gatheringMechanism));
        // A connector without normal makes its mate incomplete; redirected connectors point
        // at a body with a frame and at one without.
        clearField(*at<Core::Object>("mech.a.e"), "normal");
        at<Core::Object>("mech.sub.b.redirected")
            ->setDynamic("redirected_parent", Core::Any(at<Bodies::Body>("mech.a")));
        at<Core::Object>("mech.sub.b.nowhere")
            ->setDynamic("redirected_parent", Core::Any(at<Bodies::Body>("mech.holder.inner")));
        // Gathering comes last because it collects the mates from the model as it stands: the
        // normal of mech.a.e must already be gone for the mate incomplete to be left out.
        ASSERT_NO_FATAL_FAILURE(gather());
    }

    // Keeps the order in which m_snap lists its mates, so comparing the result with a vector
    // checks order as well as content.
    std::vector<std::string> mateNames() const
    {
        std::vector<std::string> names;
        for (const auto& [mate, snapMate] : m_snap.mates()) {
            names.push_back(mate->getName());
        }
        return names;
    }

    // Names the objects that own a frame, in the order of m_snap.frames(). These are the bodies
    // and systems themselves, not the kinematics object that may hold the transform.
    std::vector<std::string> frameHolders() const
    {
        std::vector<std::string> names;
        for (const auto& [object, frame] : m_snap.frames()) {
            names.push_back(object->getName());
        }
        return names;
    }
};

TEST_F(Gathering, CompleteMatesOfEverySystemInListingOrder)
{
    // Two mates drop out: single has one connector, and incomplete uses mech.a.e, whose normal was
    // cleared. toHolder stays although mech.holder.inner has no frame, so a complete mate does not
    // depend on frames. The mate of the sub-system follows those of the outer system.
    EXPECT_EQ(mateNames(), (std::vector<std::string>{"Test.mech.hinge", "Test.mech.three",
                                                     "Test.mech.toHolder", "Test.mech.sub.slide"}));
}

TEST_F(Gathering, RangesMatchTheSameConnectorsInTheSameOrder)
{
    const auto hinge = snapMate("mech.hinge");
    ASSERT_TRUE(hinge);
    // Size 1 shows that reversed was not matched: it has the same two connectors as hinge, but
    // fixedBody.c comes first.
    ASSERT_EQ(hinge->rotationalRanges.size(), 1u);
    EXPECT_EQ(hinge->rotationalRanges[0], at<Interactions::RotationalRange>("mech.range"));
    EXPECT_TRUE(hinge->linearRanges.empty());

    const auto three = snapMate("mech.three");
    ASSERT_TRUE(three);
    // range shares the first two connectors of three but lacks the third, mech.a.d, so a partial
    // match does not count. threeRange lists all three in order and does match.
    EXPECT_TRUE(three->rotationalRanges.empty());
    ASSERT_EQ(three->linearRanges.size(), 1u);
    EXPECT_EQ(three->linearRanges[0], at<Interactions::LinearRange>("mech.threeRange"));

    // A range of the outer system matches a mate of the sub-system.
    const auto slide = snapMate("mech.sub.slide");
    ASSERT_TRUE(slide);
    ASSERT_EQ(slide->linearRanges.size(), 1u);
    EXPECT_EQ(slide->linearRanges[0], at<Interactions::LinearRange>("mech.subRange"));
}

TEST_F(Gathering, FramesForBodyFieldsOfSystemsAndForTheSystems)
{
    // The bodies of a system come before the system itself, and the outer system is finished
    // before mech.sub begins. plain is listed too, so a frame does not require a rigid body.
    EXPECT_EQ(frameHolders(),
              (std::vector<std::string>{"Test.mech.a", "Test.mech.fixedBody", "Test.mech.plain",
                                        "Test.mech", "Test.mech.sub.b", "Test.mech.sub"}));
    // inner is a field of Holder, which is not a system, and being an entry of the array listed
    // does not earn it a frame either.
    EXPECT_FALSE(frame("mech.holder.inner"));
    // The holder is the object that carries the local transform: the kinematics object for a body,
    // the system itself for a system.
    EXPECT_EQ(frame("mech.a")->holderName, "Test.mech.a.kinematics");
    EXPECT_EQ(frame("mech")->holderName, "Test.mech");
    EXPECT_TRUE(frame("mech.a")->defaultTransform);
}

TEST_F(Gathering, NonDynamicRigidBodiesThenKinematicallyControlledAreFixed)
{
    // The order matters here: fixedBody is fixed through is_dynamic: false and comes first, then
    // mech.a through kinematically_controlled. mech.a is dynamic by its own fields, so the list
    // alone is enough to fix it.
    ASSERT_EQ(m_fixed.size(), 2u);
    EXPECT_EQ(m_fixed[0], at<Core::Object>("mech.fixedBody").get());
    EXPECT_EQ(m_fixed[1], at<Core::Object>("mech.a").get());
    EXPECT_TRUE(frame("mech.fixedBody")->fixed && frame("mech.fixedBody")->placed);
    EXPECT_TRUE(frame("mech.a")->fixed);
    EXPECT_FALSE(frame("mech.plain")->fixed);
    EXPECT_FALSE(frame("mech.sub.b")->fixed);
}

TEST_F(Gathering, ParentsAndDepthsFollowTheEnclosingSystems)
{
    const auto mech = frame("mech");
    const auto sub = frame("mech.sub");
    EXPECT_FALSE(mech->parent);
    EXPECT_EQ(frame("mech.a")->parent, mech);
    EXPECT_EQ(sub->parent, mech);
    EXPECT_EQ(frame("mech.sub.b")->parent, sub);
    // Depth counts the steps up to the root: mech.sub.b goes to mech.sub and then to mech, which
    // gives 2.
    EXPECT_EQ(mech->depth, 0);
    EXPECT_EQ(sub->depth, 1);
    EXPECT_EQ(frame("mech.sub.b")->depth, 2);
    EXPECT_EQ(m_snap.objectOf(sub), at<Core::Object>("mech.sub").get());
}

TEST_F(Gathering, CommonAncestors)
{
    const auto a = frame("mech.a");
    const auto b = frame("mech.sub.b");
    const auto sub = frame("mech.sub");
    // The chains are a, mech and b, sub, mech, so they first meet at mech. A frame counts as its
    // own ancestor, which is why b with b gives b, and b with sub gives sub.
    EXPECT_EQ(commonAncestor(a, b), frame("mech"));
    EXPECT_EQ(commonAncestor(b, b), b);
    EXPECT_EQ(commonAncestor(b, sub), sub);
    EXPECT_FALSE(commonAncestor(b, nullptr));
    // Both connectors of slide sit on mech.sub.b, so the ancestor of the mate is that body's frame
    // and not the frame of a system.
    EXPECT_EQ(snapMate("mech.sub.slide")->ancestor, b);
}

TEST_F(Gathering, ConnectorFramesWithRedirectsAndWithoutFrame)
{
    const auto connector = [&](const std::string& path) {
        return at<Charges::MateConnector>(path);
    };
    EXPECT_EQ(m_snap.frameOf(*connector("mech.a.c")), frame("mech.a"));
    EXPECT_EQ(m_snap.frameOf(*connector("mech.sub.b.redirected")), frame("mech.a"));
    // The second argument asks for the body that holds the connector, ignoring the redirect to
    // mech.a.
    EXPECT_EQ(m_snap.frameOf(*connector("mech.sub.b.redirected"), true), frame("mech.sub.b"));
    EXPECT_FALSE(m_snap.frameOf(*connector("mech.sub.b.nowhere")));
    EXPECT_FALSE(m_snap.frameOf(*connector("mech.holder.inner.c")));
    // With redirected_parent empty the result is no frame at all; there is no fallback to
    // mech.sub.b. The field is read at the time of the call, since gathering has already run.
    clearField(*connector("mech.sub.b.redirected"), "redirected_parent");
    EXPECT_FALSE(m_snap.frameOf(*connector("mech.sub.b.redirected")));
}

TEST_F(Gathering, TopFrameBelowTheAncestor)
{
    const auto connector = [&](const std::string& path) {
        return at<Charges::MateConnector>(path);
    };
    // The answer belongs to the first connector. From mech.sub.b the climb passes mech.sub and
    // stops there, because the next parent, mech, is the common ancestor. Swapping the arguments
    // climbs from mech.a, which is already directly below mech.
    EXPECT_EQ(m_snap.topFrameBelowAncestor(*connector("mech.sub.b.c"), *connector("mech.a.c")),
              frame("mech.sub"));
    EXPECT_EQ(m_snap.topFrameBelowAncestor(*connector("mech.a.c"), *connector("mech.sub.b.c")),
              frame("mech.a"));
    // The first frame is the ancestor itself: the climb ends there, below the root.
    EXPECT_EQ(m_snap.topFrameBelowAncestor(*connector("mech.sub.b.c"), *connector("mech.sub.b.d")),
              frame("mech.sub.b"));
}

TEST_F(Gathering, ReferenceBodyFrames)
{
    // mech names mech.a as its reference_body. The root frame and a null frame are accepted as
    // input and give false.
    EXPECT_TRUE(m_snap.isReferenceBodyFrame(frame("mech.a")));
    EXPECT_FALSE(m_snap.isReferenceBodyFrame(frame("mech.fixedBody")));
    EXPECT_FALSE(m_snap.isReferenceBodyFrame(frame("mech")));
    EXPECT_FALSE(m_snap.isReferenceBodyFrame(nullptr));
}

TEST_F(Gathering, SettledChains)
{
    const auto b = frame("mech.sub.b");
    const auto sub = frame("mech.sub");
    const auto mech = frame("mech");
    // A chain from a frame to itself has nothing to check, so it is settled although b has not
    // been placed yet.
    EXPECT_TRUE(m_snap.isChainSettled(b, b));
    EXPECT_FALSE(m_snap.isChainSettled(b, mech));
    b->placed = true;
    // The ancestor end is not part of the check: sub is still unplaced here, and that matters only
    // once the chain goes on to mech.
    EXPECT_TRUE(m_snap.isChainSettled(b, sub));
    EXPECT_FALSE(m_snap.isChainSettled(b, mech));
    sub->placed = true;
    EXPECT_TRUE(m_snap.isChainSettled(b, mech));
    // The prismatic mate gives b one degree of freedom. While it is unresolved it unsettles the
    // chain again, even though b and sub are both placed.
    const auto dofs = m_snap.updateDOFs(snapMate("mech.sub.slide"),
                                        at<Charges::MateConnector>("mech.sub.b.c"), b);
    ASSERT_EQ(dofs.size(), 1u);
    EXPECT_FALSE(m_snap.isChainSettled(b, mech));
    // The returned object is the one m_snap consults, so marking it resolved here is enough to
    // settle the chain.
    dofs[0]->resolved = true;
    EXPECT_TRUE(m_snap.isChainSettled(b, mech));
}

TEST_F(Gathering, TransformsBetweenAFrameAndAnAncestorReadTheCurrentModel)
{
    const auto b = frame("mech.sub.b");
    const auto sub = frame("mech.sub");
    const auto mech = frame("mech");
    b->updateTransform(
        Math::AffineTransform::from(vec(1, 2, 3), Math::Quat::from_xyzw(0, 0.6, 0, 0.8)));
    sub->updateTransform(
        Math::AffineTransform::from(vec(-1, 0, 4), Math::Quat::from_xyzw(0.6, 0, 0, 0.8)));
    // The product applies b first and sub second, taking coordinates in b to coordinates in mech.
    // The transform of mech itself is left out, because the ancestor is the target space.
    const auto expected = copyOf(*sub->transform) * copyOf(*b->transform);
    EXPECT_TRUE(sameTransform(b->transformToAncestor(mech), expected));
    EXPECT_TRUE(sameTransform(b->transformFromAncestor(mech), expected->inverse()));
    EXPECT_TRUE(sameTransform(b->transformToAncestor(b), Math::AffineTransform::create()));
    EXPECT_TRUE(sameTransform(b->transformFromAncestor(b), Math::AffineTransform::create()));
    // Not on the chain: up to and including the root.
    const auto withRoot = copyOf(*mech->transform) * expected;
    EXPECT_TRUE(sameTransform(b->transformToAncestor(frame("mech.a")), withRoot));
    // Moved again: the next call sees the new placement.
    b->updateTransform(Math::AffineTransform::from(vec(0, 0, 0), nullptr));
    EXPECT_TRUE(sameTransform(b->transformToAncestor(mech), copyOf(*sub->transform)));
}

TEST_F(Gathering, EmptyTransformPartsReadAsZeroAndIdentityAndAreBothWritten)
{
    const auto b = frame("mech.sub.b");
    // Keeps hold of the existing transform object, so the checks at the end show that
    // updateTransform writes into it instead of putting another one in its place.
    const auto transform = b->transform;
    clearField(*transform, "position");
    clearField(*transform, "rotation");
    EXPECT_TRUE(
        sameTransform(b->transformToAncestor(frame("mech.sub")), Math::AffineTransform::create()));
    const auto moved = Math::AffineTransform::from(vec(1, 0, 0), nullptr);
    b->updateTransform(moved);
    EXPECT_EQ(transform->position(), moved->position());
    EXPECT_EQ(transform->rotation(), moved->rotation());
}

TEST_F(Gathering, DegreesOfFreedomOfAConnectorWithoutFrameHaveNoAxisOrPoint)
{
    // The degree of freedom is created directly because its connector sits on mech.holder.inner,
    // which has no frame to express a line in. The query must report false and leave both output
    // pointers null.
    const auto dof =
        SnapDOF::create(SnapDOF::Rotational, at<Charges::MateConnector>("mech.holder.inner.c"),
                        frame("mech.a"), snapMate("mech.hinge"));
    std::shared_ptr<Math::Vec3> axis;
    std::shared_ptr<Math::Vec3> point;
    EXPECT_FALSE(m_snap.dofLineIn(frame("mech"), *dof, axis, point));
    EXPECT_FALSE(axis);
    EXPECT_FALSE(point);
}

// A body without kinematics or local transform, or a system without local transform, gets
// no frame, nor does anything in it; one warning names it. Its entries in
// kinematically_controlled are left out.
struct LeftOutCase {
    // Used as the suffix of the test name, so it has to be unique and made of characters
    // GoogleTest accepts there.
    std::string name;
    // The object that loses the member. For the kinematics case this lies one level below the body
    // that the warning names.
    std::string path;
    std::string member;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LeftOutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LeftOutCase& c, std::ostream* out)
{
    *out << c.name;
}

class LeftOut : public SnapFixture, public ::testing::WithParamInterface<LeftOutCase> {};

TEST_P(LeftOut, WithoutLocalTransform)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(R"(Test:
    mech is Physics3D.System:
        a is Physics3D.Bodies.RigidBody:
            c is Physics3D.Charges.MateConnector
        sub is Physics3D.System:
            b is Physics3D.Bodies.RigidBody:
                c is Physics3D.Charges.MateConnector
            lock is Physics3D.Interactions.Lock:
                charges: [mech.sub.b.c, mech.sub.b.c]
        kinematically_controlled: [mech.a, mech.sub.b]
)"));
    const auto object = at<Core::Object>(c.path);
    clearField(*object, c.member);
    // Capturing starts after loading, so the exact comparison below covers the warnings of
    // gathering alone.
    log::LogCapture capture(spdlog::level::warn);
    ASSERT_NO_FATAL_FAILURE(gather());
    // The warning names the body or system. Both mech.a and mech.a.kinematics as the path lead to
    // Test.mech.a.
    const std::string leftOut = c.path == "mech.sub" ? "Test.mech.sub" : "Test.mech.a";
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              std::vector<std::string>{"Snap leaves " + leftOut +
                                       " where it is: it has no local transform"});
    EXPECT_TRUE(frame("mech"));
    if (c.path == "mech.sub") {
        EXPECT_FALSE(frame("mech.sub"));
        EXPECT_FALSE(frame("mech.sub.b"));
        // lock belongs to mech.sub, so it goes with its system. mech.a remains fixed, which shows
        // that the other entry of kinematically_controlled still counts.
        EXPECT_TRUE(m_snap.mates().empty());
        EXPECT_TRUE(frame("mech.a")->fixed);
    } else {
        EXPECT_FALSE(frame("mech.a"));
        EXPECT_FALSE(m_snap.frameOf(*at<Charges::MateConnector>("mech.a.c")));
        // lock is still gathered here, although it names the same connector twice.
        EXPECT_EQ(m_snap.mates().size(), 1u);
        EXPECT_TRUE(frame("mech.sub.b")->fixed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Objects, LeftOut,
    ::testing::Values(LeftOutCase{"BodyWithoutKinematics", "mech.a", "kinematics"},
                      LeftOutCase{"KinematicsWithoutTransform", "mech.a.kinematics",
                                  "local_transform"},
                      LeftOutCase{"SystemWithoutTransform", "mech.sub", "local_transform"}),
    [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::Physics3D::Snap::test
