// Joints' connectors: the attachment frames their axes turn, computed as the model objects'
// arithmetic computes them, axes without a direction, a joint on one body and misplaced
// connectors.

#include "MapJointsFixture.h"
#include "velmora/LogCapture.h"
#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Hinge.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kvovelmora::test {
namespace {

// The position "<no file>:line:column " of the first member `name` declared in the text.
std::string memberPosition(const std::string& text, const std::string& name)
{
    const auto at = text.find("    " + name + " is ");
    const auto lineStart = text.rfind('\n', at);
    const auto line = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
    const auto indent = text.find_first_not_of(' ', lineStart + 1) - lineStart;
    return fmt::format("<no file>:{}:{} ", line, indent);
}

// The frame's z axis is the main axis, its x axis the part of the normal across it; only a
// normal along the main axis the same way is error 4, and the frame is made all the same.
TEST_F(MapJointsTest, ConnectorAxesTurnTheAttachmentFrame)
{
    struct Case {
        const char* connector;
        const char* mainAxis;
        const char* normal;
        const char* zAxis;
        const char* xAxis;
        bool parallel;
    };
    const Case cases[]{
        {"upright", "0, 0, 1", "1, 0, 0", "0 0 1", "1 0 0", false},
        {"sideways", "1, 0, 0", "0, 1, 0", "1 0 0", "0 1 0", false},
        {"long_and_slanted", "0, 0, 2", "1, 1, 0", "0 0 1", "0.707106781 0.707106781 0", false},
        {"leaning", "0, 0, 1", "1, 0, 1", "0 0 1", "1 0 0", false},
        {"nearly_along", "1, 0, 0", "1, 0, 1e-3", "1 0 0", "0 0 1", false},
        {"opposite", "0, 0, 1", "0, 0, -1", "0 0 1", "1 0 0", false},
        {"along", "0, 0, 1", "0, 0, 3", "0 0 1", "1 0 0", true},
    };
    std::string turns = "Turns is Physics3D.Bodies.RigidBody:\n    box is Physics3D.Charges.Box\n";
    std::string members = "    turns is Turns\n";
    for (const auto& row : cases) {
        turns += fmt::format("    {} is Physics3D.Charges.MateConnector:\n        main_axis: "
                             "Math.Vec3.from_xyz({})\n        normal: Math.Vec3.from_xyz({})\n",
                             row.connector, row.mainAxis, row.normal);
        members += mateMember(row.connector, "Hinge", std::string("turns.") + row.connector);
    }
    const std::string model = turns + "\nScene is Physics3D.System:\n" + members;
    const auto assembly = mapper.mapObject(scenes.load(model));
    std::vector<std::string> expectedErrors;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.connector);
        const kvo::AffineMatrix4x4 frame = joint(*assembly, row.connector)
                                               .getAttachmentPair()
                                               ->getAttachment(0)
                                               ->getFrame()
                                               ->getMatrix();
        EXPECT_EQ(vectorText(frame.transformVector(kvo::Vec3(0, 0, 1))), row.zAxis);
        EXPECT_EQ(vectorText(frame.transformVector(kvo::Vec3(1, 0, 0))), row.xAxis);
        if (row.parallel) {
            expectedErrors.push_back(memberPosition(model, row.connector) +
                                     "main_axis and normal in MateConnector must not be parallel");
        }
    }
    EXPECT_EQ(errors(), expectedErrors);
}

// The connector frame of the model objects' own arithmetic: the Math kernels on Vec3 and Quat
// objects, a frame under the system's assembly frame, the attachment read through the chain.
kvo::FrameRef modelArithmeticFrame(velmora::Physics3D::Charges::MateConnector& connector,
                                   kvo::Frame* parent)
{
    using velmora::Math::Quat;
    using velmora::Math::Vec3;
    kvo::FrameRef frame = new kvo::Frame();
    if (parent) {
        frame->setParent(parent);
    }
    const auto position = connector.position();
    frame->setLocalTranslate(kvo::Vec3(position->x(), position->y(), position->z()));
    const auto normal = connector.normal();
    const auto mainAxis = connector.main_axis()->normal();
    const auto across = (normal - mainAxis * (normal * mainAxis))->normal();
    const auto toMainAxis = Quat::from_to(Vec3::Z_AXIS(), mainAxis);
    const double angle =
        Vec3::angle_between_vectors(toMainAxis->rotate(Vec3::X_AXIS()), across, mainAxis);
    const auto rotation = Quat::angle_axis(angle, mainAxis) * toMainAxis;
    frame->setLocalRotate(kvo::Quat(rotation->x(), rotation->y(), rotation->z(), rotation->w()));
    kvo::FrameRef attachment = new kvo::Frame();
    attachment->setLocalTranslate(frame->getMatrix().getTranslate());
    attachment->setLocalRotate(frame->getRotate());
    return attachment;
}

std::array<double, 7> frameValues(const kvo::Frame& frame)
{
    const kvo::Vec3& t = frame.getLocalTranslate();
    const kvo::Quat& q = frame.getLocalRotate();
    EXPECT_EQ(frame.getParent(), nullptr);
    return {t.x, t.y, t.z, q.x, q.y, q.z, q.w};
}

// The attachment frames computed on plain values are those of the model objects' arithmetic to
// the last bit, on every branch of it: default axes, a normal not across the main axis, one
// along it either way, a main axis turned onto -z or of length 0, connectors redirected to
// another body, and connectors of systems nested in turned systems (world terms).
TEST_F(MapJointsTest, AttachmentFramesAreTheModelArithmeticBitForBit)
{
    struct Case {
        const char* member;
        const char* charges;
        const char* connector;
        std::size_t attachment;
        const char* parentAssembly;
    };
    const Case cases[]{
        {"defaults", "arm.plain", "arm.plain", 0, ""},
        {"slanted", "arm.slanted", "arm.slanted", 0, ""},
        {"along", "arm.along", "arm.along", 0, ""},
        {"opposite", "arm.opposite", "arm.opposite", 0, ""},
        {"downward", "arm.downward", "arm.downward", 0, ""},
        {"no_axis", "arm.no_axis", "arm.no_axis", 0, ""},
        {"redirected", "arm.held", "arm.held", 0, ""},
        {"planar", "arm.planar", "arm.planar", 0, ""},
        {"on_system", "arm.plain, outer.rig.anchor", "outer.rig.anchor", 0, "rig"},
        {"on_outer_system", "outer.corner, arm.plain", "outer.corner", 1, "outer"},
    };
    std::string members;
    for (const auto& row : cases) {
        members += mateMember(row.member, "Hinge", row.charges);
    }
    const auto root = scenes.load(R"(Turns is Physics3D.Bodies.RigidBody:
    box is Physics3D.Charges.Box
    plain is Physics3D.Charges.MateConnector
    slanted is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(0.1, -0.2, 0.5)
        main_axis: Math.Vec3.from_xyz(0.3, 0.4, 2)
        normal: Math.Vec3.from_xyz(1, 1, 0.2)
    along is Physics3D.Charges.MateConnector:
        main_axis: Math.Vec3.from_xyz(0, 2, 0)
        normal: Math.Vec3.from_xyz(0, 5, 0)
    opposite is Physics3D.Charges.MateConnector:
        main_axis: Math.Vec3.from_xyz(0, 1, 1)
        normal: Math.Vec3.from_xyz(0, -2, -2)
    downward is Physics3D.Charges.MateConnector:
        main_axis: Math.Vec3.from_xyz(0, 0, -1)
        normal: Math.Vec3.from_xyz(0, 1, 0.3)
    no_axis is Physics3D.Charges.MateConnector:
        main_axis: Math.Vec3.from_xyz(0, 0, 0)
    held is Physics3D.Charges.RedirectedMateConnector:
        position: Math.Vec3.from_xyz(0, 3, 0)
        main_axis: Math.Vec3.from_xyz(0.2, -0.7, 0.1)
    planar is Physics3D.Charges.StructuralPlanarConnector:
        x: 0.3
        y: -0.4
        angle: 0.7

Base is Physics3D.Bodies.RigidBody:
    box is Physics3D.Charges.Box

Rig is Physics3D.System:
    anchor is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(2, 0.5, -1)
        main_axis: Math.Vec3.from_xyz(0.5, 0.5, 0.1)
        normal: Math.Vec3.from_xyz(0.1, -0.3, 1)

Outer is Physics3D.System:
    corner is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(-1, 2, 0.25)
        main_axis: Math.Vec3.from_xyz(0, 1, 0)
    rig is Rig:
        local_transform.position: Math.Vec3.from_xyz(10, 0.3, 0)
        local_transform.rotation: Math.Quat.angle_axis(0.7, Math.Vec3.from_xyz(0.2, 1, 0.4))

Scene is Physics3D.System:
    arm is Turns
    base is Base
    outer is Outer:
        local_transform.position: Math.Vec3.from_xyz(0, -4, 1)
        local_transform.rotation: Math.Quat.angle_axis(-1.1, Math.Vec3.from_xyz(1, 0.5, 0))
    arm.held.redirected_parent: base
    arm.planar.redirected_parent: base
)" + members);
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "<no file>:8:5 main_axis and normal in MateConnector must not be "
                            "parallel",
                            "<no file>:18:9 MateConnector axis Scene.arm.no_axis.main_axis has "
                            "no direction: it is zero or not finite"}));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.member);
        const auto connector =
            std::dynamic_pointer_cast<velmora::Physics3D::Charges::MateConnector>(
                root->resolveObjectPath(row.connector));
        ASSERT_NE(connector, nullptr);
        kvo::Frame* parent = nullptr;
        if (*row.parentAssembly) {
            const kvoSDK::Assembly* holder =
                assembly->getAssembly(kvo::Name(row.parentAssembly), true);
            ASSERT_NE(holder, nullptr);
            parent = holder->getFrame();
        }
        const kvo::Frame& mapped = *joint(*assembly, row.member)
                                        .getAttachmentPair()
                                        ->getAttachment(row.attachment)
                                        ->getFrame();
        EXPECT_EQ(frameValues(mapped), frameValues(*modelArithmeticFrame(*connector, parent)));
    }
}

// A main axis or normal that points nowhere (zero, or a component that is not finite) is error
// 22 at the member that set it; the joint is made all the same.
TEST_F(MapJointsTest, ConnectorAxesWithoutADirectionAreErrorsAtTheirMembers)
{
    struct Case {
        const char* connector;
        const char* mainAxis;
        const char* normal;
        std::vector<std::string> pointless;
    };
    const std::string nan = "Math.Functions.sqrt(-1)";
    const std::string infinite = "1e308 * 10";
    const Case cases[]{
        {"sound", "0, 0, 1", "1, 0, 0", {}},
        {"zero_axis", "0, 0, 0", "1, 0, 0", {"main_axis"}},
        {"nan_axis", "0, 0, Math.Functions.sqrt(-1)", "1, 0, 0", {"main_axis"}},
        {"infinite_axis", "1e308 * 10, 0, 1", "1, 0, 0", {"main_axis"}},
        {"zero_normal", "0, 0, 1", "0, 0, 0", {"normal"}},
        {"nan_normal", "0, 0, 1", "Math.Functions.sqrt(-1), 1, 0", {"normal"}},
        {"neither", "0, 0, 0", "0, 0, 0", {"main_axis", "normal"}},
    };
    std::string turns = "Turns is Physics3D.Bodies.RigidBody:\n    box is Physics3D.Charges.Box\n";
    std::vector<std::string> expected;
    int line = 3;
    for (const auto& row : cases) {
        turns += fmt::format("    {} is Physics3D.Charges.MateConnector:\n        main_axis: "
                             "Math.Vec3.from_xyz({})\n        normal: Math.Vec3.from_xyz({})\n",
                             row.connector, row.mainAxis, row.normal);
        for (const auto& member : row.pointless) {
            expected.push_back(fmt::format(
                "<no file>:{}:9 MateConnector axis Scene.turns.{}.{} has no direction: it is "
                "zero or not finite",
                member == "main_axis" ? line + 1 : line + 2, row.connector, member));
        }
        line += 3;
    }
    std::string members = "    turns is Turns\n";
    for (const auto& row : cases) {
        members += mateMember(row.connector, "Hinge", std::string("turns.") + row.connector);
    }
    const auto assembly =
        mapper.mapObject(scenes.load(turns + "\nScene is Physics3D.System:\n" + members));
    EXPECT_EQ(errors(), expected);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.connector);
        EXPECT_EQ(jointSides(joint(*assembly, row.connector)).substr(0, 5), "turns");
    }
}

// A joint whose two connectors sit on one body holds nothing: error 23 at its charges, for a
// mate, for one connector given twice and for a motor that makes a hinge of its own; the joint
// is made all the same.
TEST_F(MapJointsTest, AJointOnOneBodyIsAnErrorAtItsCharges)
{
    const std::string model = R"(Folding is Physics3D.Bodies.RigidBody:
    box is Physics3D.Charges.Box
    top is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(0, 0, 0.5)
    bottom is Physics3D.Charges.MateConnector:
        position: Math.Vec3.from_xyz(0, 0, -0.5)

Scene is Physics3D.System:
    arm is Folding
    base is Folding
    apart is Physics3D.Interactions.Hinge:
        enable_snap: false
        charges: [arm.top, base.bottom]
    folded is Physics3D.Interactions.Hinge:
        enable_snap: false
        charges: [arm.top, arm.bottom]
    doubled is Physics3D.Interactions.Lock:
        enable_snap: false
        charges: [base.top, base.top]
    spun is Physics3D.Interactions.RotationalVelocityMotor:
        charges: [base.bottom, base.top]
)";
    const auto assembly = mapper.mapObject(scenes.load(model));
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "<no file>:16:9 Joint folded has both its connectors on one body",
                            "<no file>:19:9 Joint doubled has both its connectors on one body",
                            "<no file>:21:9 Joint spun has both its connectors on one body"}));
    EXPECT_EQ(jointSides(joint(*assembly, "folded")), "arm at 0 0 -0.5 | arm at 0 0 0.5");
}

// A connector held by neither a body nor a system is error 15; a mate with no connector on a
// mapped body is error 2 at the mate, and is still made, named and added. A redirected
// connector whose parent was left the plain Body attaches to the world with a warning.
TEST_F(MapJointsTest, MisplacedConnectorsAndMatesWithoutBodies)
{
    const std::string model = R"(Holder:
    loose is Physics3D.Charges.MateConnector

Scene is Physics3D.System:
    holder is Holder
    anchor is Physics3D.Charges.MateConnector
    free is Physics3D.Charges.RedirectedMateConnector
    planar is Physics3D.Charges.StructuralPlanarConnector:
        x: 2
    arm is Physics3D.Bodies.RigidBody:
        box is Physics3D.Charges.Box
        top is Physics3D.Charges.MateConnector
)" + mateMember("held", "Hinge", "holder.loose, arm.top") +
                              mateMember("unheld", "Lock", "anchor, anchor") +
                              mateMember("forgotten", "Ball", "free, anchor") +
                              mateMember("forgotten_planar", "Ball", "planar, anchor");
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto assembly = mapper.mapObject(scenes.load(model));
    EXPECT_EQ(
        errors(),
        (std::vector<std::string>{
            "<no file>:2:5 MateConnector Scene.holder.loose must be placed in a RigidBody "
            "or System",
            memberPosition(model, "unheld") +
                "Interaction must have at least one mateconnector belonging to a RigidBody"}));
    EXPECT_EQ(jointSides(joint(*assembly, "held")), "arm at 0 0 0 | world at 0 0 0");
    EXPECT_EQ(jointSides(joint(*assembly, "unheld")), "world at 0 0 0 | world at 0 0 0");
    EXPECT_EQ(jointSides(joint(*assembly, "forgotten")), "world at 0 0 0 | world at 0 0 0");
    EXPECT_EQ(jointSides(joint(*assembly, "forgotten_planar")), "world at 0 0 0 | world at 2 0 0");
    // Snap leaves the mates of misplaced connectors out, with warnings of its own.
    std::vector<std::string> warnings;
    for (const auto& warning : capture.texts(spdlog::level::warn)) {
        if (warning.starts_with("Mate connector")) {
            warnings.push_back(warning);
        }
    }
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Mate connector Scene.free is redirected to a plain Body, not to a rigid body; "
                  "its side of the joint is attached to the world",
                  "Mate connector Scene.planar is redirected to a plain Body, not to a rigid body; "
                  "its side of the joint is attached to the world"}));
}

} // namespace
} // namespace kvovelmora::test
