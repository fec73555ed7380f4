// Connectors Snap rewrites: placing one, redirected connectors and adaptive connectors.

#include "SnapFixture.h"

namespace velmora::Physics3D::Snap::test {
namespace {

// The tests check how Snap rewrites the coordinates of mate connectors, in one mechanism whose
// connectors sit in frames at different depths. Since those coordinates are local, inTop carries
// them into the space of mech before anything is compared. SetUp loads the text, links the
// redirected connector to body b and then gathers, and the tests work on the gathered frames. The
// hinge joins a plain and a redirected connector, and the two locks have one and two adaptive
// connectors.
const std::string connectorMechanism = R"(Test:
    mech is Physics3D.System:
        a is Physics3D.Bodies.RigidBody:
            kinematics.local_transform.position: Math.Vec3.from_xyz(1, 0, 0)
            c is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz(0, 1, 0)
                main_axis: Math.Vec3.from_xyz(0, 0, 2)
                normal: Math.Vec3.from_xyz(1, 0, 0)
            adaptive is Physics3D.Charges.AdaptiveMateConnector
        sub is Physics3D.System:
            local_transform.position: Math.Vec3.from_xyz(0, 0, 5)
            b is Physics3D.Bodies.RigidBody:
                kinematics.local_transform.position: Math.Vec3.from_xyz(0, 2, 0)
                kinematics.local_transform.rotation: Math.Quat.from_xyzw(0, 0, 0.6, 0.8)
                adaptive is Physics3D.Charges.AdaptiveMateConnector:
                    position: Math.Vec3.from_xyz(3, 0, 0)
                    main_axis: Math.Vec3.from_xyz(0, 1, 0)
            r is Physics3D.Charges.RedirectedMateConnector:
                position: Math.Vec3.from_xyz(1, 1, 1)
                main_axis: Math.Vec3.from_xyz(1, 0, 0)
                normal: Math.Vec3.from_xyz(0, 1, 0)
        hinge is Physics3D.Interactions.Hinge:
            charges: [mech.a.c, mech.sub.r]
        adaptSecond is Physics3D.Interactions.Lock:
            charges: [mech.a.c, mech.sub.b.adaptive]
        bothAdaptive is Physics3D.Interactions.Lock:
            charges: [mech.a.adaptive, mech.sub.b.adaptive]
)";

class Connectors : public SnapFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(load(connectorMechanism));
        // The redirect is set before gathering, so that the frames are gathered from a model that
        // already has it. The connector itself stays a member of sub, and its coordinates start
        // out in sub's space.
        at<Core::Object>("mech.sub.r")
            ->setDynamic("redirected_parent", Core::Any(at<Bodies::Body>("mech.sub.b")));
        ASSERT_NO_FATAL_FAILURE(gather());
    }

    // The connector's position, main axis and normal carried into the top system's space from
    // its frame's (its owner's, when told to ignore a redirect).
    std::array<std::shared_ptr<Math::Vec3>, 3> inTop(const std::string& path,
                                                     bool ignoreRedirect = false) const
    {
        const auto connector = at<Charges::MateConnector>(path);
        const auto transform =
            m_snap.frameOf(*connector, ignoreRedirect)->transformToAncestor(frame("mech"));
        // The position takes the translation along and the axes do not. The axes are normalised
        // because model lengths differ, the main axis of mech.a.c being two units long.
        return {transform->transform_vec3_point(connector->position()),
                transform->transform_vec3_vector(connector->main_axis())->normal(),
                transform->transform_vec3_vector(connector->normal())->normal()};
    }

    void expectSamePlace(const std::string& first, const std::string& second) const
    {
        const auto a = inTop(first);
        const auto b = inTop(second);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(near(a[i], b[i], 1e-12)) << i;
        }
    }

    std::shared_ptr<Interactions::Mate> mate(const std::string& name) const
    {
        return at<Interactions::Mate>("mech." + name);
    }
};

TEST_F(Connectors, PlacingWritesThePositionObjectAndUnitAxes)
{
    const auto connector = at<Charges::MateConnector>("mech.a.c");
    const auto transform =
        Math::AffineTransform::from(vec(1, 2, 3), Math::Quat::from_xyzw(0, 0, 0.6, 0.8));
    m_snap.placeConnector(*connector, transform, vec(2, 0, 0), vec(0, 0, 3));
    // Compares pointers: the connector takes over the transform's position object itself, not a
    // copy of its values.
    EXPECT_EQ(connector->position(), transform->position());
    // The quaternion (0, 0, 0.6, 0.8) has cosine 0.64 - 0.36 = 0.28 and sine 2 * 0.6 * 0.8 = 0.96,
    // so (2, 0, 0) becomes (0.28, 0.96, 0) once scaled to unit length. The normal lies along the
    // turn's axis and loses nothing but its length.
    EXPECT_TRUE(near(connector->main_axis(), vec(0.28, 0.96, 0), 1e-12));
    EXPECT_TRUE(near(connector->normal(), vec(0, 0, 1), 1e-12));
}

TEST_F(Connectors, ARedirectedConnectorIsReexpressedOnceWhenBothChainsAreSettled)
{
    const auto r = at<Charges::MateConnector>("mech.sub.r");
    // The redirect is ignored here because the coordinates are still those of sub; reading them
    // through b's frame would give a wrong starting place.
    const auto before = inTop("mech.sub.r", true);
    const auto b = frame("mech.sub.b");
    b->defaultTransform = true; // as if the model had not placed b
    EXPECT_TRUE(m_snap.hasUnresolvedRedirect(*mate("hinge")));
    EXPECT_FALSE(m_snap.resolveRedirects(*mate("hinge")));
    // A refused resolution must leave the connector as it was, with x still the 1 from the model
    // text.
    EXPECT_EQ(r->position()->x(), 1.0);

    // Being placed settles b's chain even though its transform is still flagged as default.
    b->placed = true;
    EXPECT_TRUE(m_snap.resolveRedirects(*mate("hinge")));
    EXPECT_FALSE(m_snap.hasUnresolvedRedirect(*mate("hinge")));
    // Now in b's space, the same place as before in the system's.
    const auto after = inTop("mech.sub.r");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(near(after[i], before[i], 1e-12)) << i;
    }
    const auto position = r->position();
    EXPECT_TRUE(m_snap.resolveRedirects(*mate("hinge")));
    // A repeated call reports success but must not convert again, since b's coordinates would then
    // be taken for sub's. The unchanged position object shows that nothing was rewritten.
    EXPECT_EQ(r->position(), position);
}

TEST_F(Connectors, ARedirectWithoutParentFrameStaysUnresolved)
{
    auto r = at<Charges::RedirectedMateConnector>("mech.sub.r");
    // Cleared after gathering, so the connector is still a redirected one but has no body to lead
    // to.
    clearField(*r, "redirected_parent");
    EXPECT_FALSE(m_snap.resolveRedirect(*r));
    EXPECT_FALSE(m_snap.resolveRedirects(*mate("hinge")));
    EXPECT_TRUE(m_snap.hasUnresolvedRedirect(*mate("hinge")));
}

TEST_F(Connectors, AnAdaptiveConnectorTakesItsPartnersPlace)
{
    // Neither connector of the hinge is adaptive, so there is nothing to adapt and the call
    // answers false.
    EXPECT_FALSE(m_snap.hasAdaptiveConnector(*mate("hinge")));
    EXPECT_FALSE(m_snap.adaptConnector(*mate("hinge")));
    EXPECT_TRUE(m_snap.hasAdaptiveConnector(*mate("adaptSecond")));
    EXPECT_TRUE(m_snap.adaptConnector(*mate("adaptSecond")));
    // In mech's space the adaptive connector starts at (0.84, 4.88, 5): (3, 0, 0) turned by b,
    // then shifted by b and sub. It has to end at c's (1, 1, 0), with both axes matching too.
    expectSamePlace("mech.sub.b.adaptive", "mech.a.c");
}

TEST_F(Connectors, OfTwoAdaptiveConnectorsTheFirstAdapts)
{
    const auto second = inTop("mech.sub.b.adaptive");
    EXPECT_TRUE(m_snap.adaptConnector(*mate("bothAdaptive")));
    expectSamePlace("mech.a.adaptive", "mech.sub.b.adaptive");
    const auto after = inTop("mech.sub.b.adaptive");
    for (std::size_t i = 0; i < 3; ++i) {
        // The tolerance is zero: the second connector serves as the target and must not move at
        // all, even by rounding.
        EXPECT_TRUE(near(after[i], second[i], 0.0)) << i;
    }
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
