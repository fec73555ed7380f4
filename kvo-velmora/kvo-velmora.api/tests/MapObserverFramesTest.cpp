#include "MapperFixture.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

class MapObserverFramesTest : public test::MapperFixture {
protected:
    // "name on body at x y z" for each observer frame of the assembly ("static" without a body).
    static std::vector<std::string> frames(const kvoSDK::Assembly& assembly)
    {
        std::vector<std::string> texts;
        for (const auto& frame : assembly.getObserverFrames()) {
            const auto* body = frame->getRigidBody();
            const kvo::Vec3 at = frame->getLocalTransform().getTranslate();
            texts.push_back(frame->getName().str() + " on " +
                            (body ? body->getName().str() : std::string("static")) + " at " +
                            fmt::format("{} {} {}", at.x, at.y, at.z));
        }
        return texts;
    }
};

// Only the presence of an annotation counts; a redirected connector's frame follows the body
// it names, and one that names no mapped rigid body is static, with a warning.
TEST_F(MapObserverFramesTest, ConnectorsAskForFramesByAnnotation)
{
    const auto root = scenes.load(R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    plain is Physics3D.Charges.MateConnector
    observed is Physics3D.Charges.MateConnector:
        .kvo_observer_frame: false
        position: Math.Vec3.from_xyz(1, 0, 0)
    drawn is Physics3D.Charges.MateConnector:
        .kvo_debug_render_frame: true
    both is Physics3D.Charges.MateConnector:
        .kvo_observer_frame: true
        .kvo_debug_render_frame: true
    held is Physics3D.Charges.RedirectedMateConnector:
        .kvo_observer_frame: true
        position: Math.Vec3.from_xyz(0, 2, 0)
    loose is Physics3D.Charges.RedirectedMateConnector:
        .kvo_observer_frame: true

Scene is Physics3D.System:
    arm is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
    cart is Cart
    cart.held.redirected_parent: arm
)");
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(frames(*assembly),
              (std::vector<std::string>{"observed on cart at 1 0 0", "drawn on cart at 0 0 0",
                                        "both on cart at 0 0 0", "held on arm at 0 2 0",
                                        "loose on static at 0 0 0"}));
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{"Could not find KVO rigid body for mate connector "
                                       "Scene.cart.loose, creating a static ObserverFrame"});
}

TEST_F(MapObserverFramesTest, AFrameTurnsWithItsConnectorsAxes)
{
    const auto assembly = mapper.mapObject(scenes.load(R"(Scene is Physics3D.System:
    cart is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
        side is Physics3D.Charges.MateConnector:
            .kvo_observer_frame: true
            main_axis: Math.Vec3.from_xyz(1, 0, 0)
            normal: Math.Vec3.from_xyz(0, 1, 0)
)"));
    ASSERT_EQ(assembly->getObserverFrames().size(), 1u);
    // The connector's main axis is the frame's z axis, its normal the x axis.
    const kvo::AffineMatrix4x4 matrix = assembly->getObserverFrames().front()->getLocalTransform();
    const kvo::Vec3 z = matrix.transformVector(kvo::Vec3(0, 0, 1));
    const kvo::Vec3 x = matrix.transformVector(kvo::Vec3(1, 0, 0));
    EXPECT_NEAR(z.x, 1.0, 1e-12);
    EXPECT_NEAR(x.y, 1.0, 1e-12);
}

// A connector gets one frame however many outputs report it, two connectors of one name on two
// bodies get a frame each (under that name, on their own bodies), and an output left on the
// world gets the world's static frame.
TEST_F(MapObserverFramesTest, MateConnectorOutputsGetOneFramePerConnector)
{
    const auto root = scenes.load(R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    tip is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(0, 0, 1)
    base is Physics3D.Charges.MateConnector

Scene is Physics3D.System:
    cart is Cart
    trailer is Cart
    tip_position is Physics3D.Signals.MateConnector.PositionOutput:
        source: cart.tip
    trailer_tip is Physics3D.Signals.MateConnector.PositionOutput:
        source: trailer.tip
    tip_turn is Physics3D.Signals.MateConnector.RPYOutput:
        source: cart.tip
        relative_to: cart.base
    world_position is Physics3D.Signals.MateConnector.PositionOutput
)");
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(frames(*assembly),
              (std::vector<std::string>{"tip on cart at 0 0 1", "tip on trailer at 0 0 1",
                                        "base on cart at 0 0 0",
                                        "Physics3D.Charges.World on static at 0 0 0"}));
    EXPECT_NE(assembly->getObserverFrame(kvo::Name("Physics3D.Charges.World")), nullptr);
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{"Could not find KVO rigid body for mate connector "
                                       "Physics3D.Charges.World, creating a static ObserverFrame"});
}

} // namespace
} // namespace kvovelmora
