// Debugging visuals: axes at annotated connectors (each drawn once) and, with debug render frames
// on, at every mate's connectors, and the sectors of rotational ranges.

#include "OsgFixture.h"

#include "kvoCollide/Convex.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <numbers>

namespace kvovelmora {
namespace {

using kvoOSG::test::asOsg;
using kvoOSG::test::childrenNamed;
using test::OsgFixture;

const std::string connectorBodies = R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    top is Physics3D.Charges.MateConnector:
        .kvo_debug_render_frame: true
        position: Math.Vec3.from_xyz(0, 0, 0.5)
    bottom is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(0, 0, -0.5)
    held is Physics3D.Charges.RedirectedMateConnector:
        .kvo_debug_render_frame: true
        position: Math.Vec3.from_xyz(0, 1, 0)

Rig is Physics3D.System:
    cart is Cart
    arm is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
    handle is Physics3D.Charges.MateConnector

)";

using DebugRenderFramesTest = OsgFixture;

TEST_F(DebugRenderFramesTest, AnnotatedConnectorsGetAxesOnceAndMatesOnlyWithDebugFrames)
{
    // The top connector is both a field of the system (handle) and of the body; the held one
    // stands for the arm.
    const std::string text = connectorBodies + R"(Scene is Rig:
    handle: cart.top
    cart.held.redirected_parent: arm
    axle is Physics3D.Interactions.Hinge:
        enable_snap: false
        charges: [cart.bottom, Physics3D.Charges.World]
)";
    const struct {
        bool debug;
        std::size_t cartAxes;
        std::size_t armAxes;
    } cases[] = {{false, 1, 1}, {true, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debug);
        startOver();
        build(text, c.debug);
        const auto cartAxes = childrenNamed(*root, "cart_axes");
        ASSERT_EQ(cartAxes.size(), c.cartAxes);
        ASSERT_EQ(childrenNamed(*root, "arm_axes").size(), c.armAxes);
        // The annotated connector first, at its place on the body.
        const kvo::AffineMatrix4x4 cart = body("cart").getFrame()->getMatrix();
        EXPECT_TRUE(kvoOSG::test::nearlyEqual(
            cartAxes[0]->getMatrix(),
            asOsg(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, 0.5}) * cart)));
        if (c.debug) {
            EXPECT_TRUE(kvoOSG::test::nearlyEqual(
                cartAxes[1]->getMatrix(),
                asOsg(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, -0.5}) * cart)));
        }
    }
}

// The sectors a range of the scene below gets on the cart, as the point counts of their fans.
class RangeSectorsTest : public OsgFixture {
protected:
    std::vector<const kvoCollide::Convex*> sectors(const std::string& start, const std::string& end)
    {
        startOver();
        build(connectorBodies + fmt::format(R"(Scene is Rig:
    axle is Physics3D.Interactions.Hinge:
        enable_snap: false
        charges: [cart.bottom, Physics3D.Charges.World]
    limit is Physics3D.Interactions.RotationalRange:
        charges: [cart.bottom, Physics3D.Charges.World]
        start: {}
        end: {}
)",
                                            start, end),
              true);
        std::vector<const kvoCollide::Convex*> found;
        for (const auto& geometry : body("cart").getGeometries()) {
            if (const auto* fan = dynamic_cast<const kvoCollide::Convex*>(geometry->getShape())) {
                // A drawing aid: in the bottom connector's frame, without collisions.
                EXPECT_EQ(geometry->getLocalTransform(),
                          kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, -0.5}));
                EXPECT_FALSE(geometry->getEnableCollisions());
                EXPECT_FALSE(geometry->getEnableMassProperties());
                found.push_back(fan);
            }
        }
        // Each sector has its node, beside the markers of the cart and the arm.
        EXPECT_EQ(childrenNamed(*root, "").size(), found.size() + 2);
        return found;
    }
};

TEST_F(RangeSectorsTest, RangeIsCutIntoPiecesOfAtMostPi)
{
    const auto fans = sectors("-4", "4");
    ASSERT_EQ(fans.size(), 3u);
    const double pi = std::numbers::pi;
    const double slope = 0.05 / 30.0;
    const struct {
        double lo;
        double hi;
        std::size_t points;
    } pieces[] = {{-4, -4 + pi, 13}, {-4 + pi, -4 + 2 * pi, 13}, {-4 + 2 * pi, 4, 21}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& points = fans[i]->getVertices();
        ASSERT_EQ(points.size(), pieces[i].points);
        // The centre points at the heights of the bounds; the arc from lo, one step ahead in
        // height.
        EXPECT_NEAR(points.front().z, pieces[i].lo * slope, 1e-15);
        EXPECT_NEAR(points.back().z, pieces[i].hi * slope, 1e-15);
        EXPECT_NEAR(points[1].x, 0.05 * std::cos(pieces[i].lo), 1e-15);
        EXPECT_NEAR(points[1].y, 0.05 * std::sin(pieces[i].lo), 1e-15);
        const double step =
            (pieces[i].hi - pieces[i].lo) / static_cast<double>(pieces[i].points - 3);
        EXPECT_NEAR(points[1].z, (pieces[i].lo + step) * slope, 1e-15);
    }
}

TEST_F(RangeSectorsTest, RangesWithoutASpanOrWithoutBoundsDrawLittleOrNothing)
{
    const struct {
        const char* start;
        const char* end;
        std::size_t sectors;
    } cases[] = {
        {"0.5", "-0.5", 1},
        {"1", "1", 0},
        // 30 / 0.01 + 1 points and more: no fan.
        {"0", "0.01", 0},
        {"0", "Math.INF", 0},
        {"Math.NEG_INF", "0", 0},
        // 2000 / pi pieces, of which 64 from the lower bound are drawn.
        {"-1000", "1000", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        const auto fans = sectors(c.start, c.end);
        EXPECT_EQ(fans.size(), c.sectors);
        if (!fans.empty()) {
            EXPECT_NEAR(fans.front()->getVertices().front().z,
                        std::min(std::stod(c.start), std::stod(c.end)) * 0.05 / 30.0, 1e-12);
        }
    }
}

} // namespace
} // namespace kvovelmora
