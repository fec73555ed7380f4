// Joints: the engine joint of each mate kind, its bodies in order, solve types, friction
// controllers, a mate held twice, mates made in code and slack joints.

#include "MapJointsFixture.h"
#include "velmora/LogCapture.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Hinge.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace kvovelmora::test {
namespace {

// The second connector's side comes first, so that the joint reads the first connector's turn
// to the second whichever is on a body; a side without a body is the world, attached at its
// connector's frame in world terms. A mate of one connector has its body first.
TEST_F(MapJointsTest, BodiesInOrderAndTheWorldSides)
{
    struct Case {
        const char* member;
        const char* charges;
        const char* sides;
    };
    const Case cases[]{
        {"both", "arm.top, base.bottom", "base at 0 0 -0.5 | arm at 0 0 0.5"},
        {"second_on_system", "arm.top, rig.anchor", "world at 12 0 0 | arm at 0 0 0.5"},
        {"first_on_system", "rig.anchor, base.bottom", "base at 0 0 -0.5 | world at 12 0 0"},
        {"single", "arm.top", "arm at 0 0 0.5 | world at 0 0 0"},
        {"to_the_world", "arm.top, Physics3D.Charges.World", "world at 0 0 0 | arm at 0 0 0.5"},
        {"redirected", "arm.held, rig.anchor", "world at 12 0 0 | base at 0 3 0"},
    };
    std::string members;
    for (const auto& row : cases) {
        members += mateMember(row.member, "Hinge", row.charges);
    }
    const auto assembly = mapScene(members);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    for (const auto& row : cases) {
        SCOPED_TRACE(row.member);
        EXPECT_EQ(jointSides(joint(*assembly, row.member)), row.sides);
    }
}

TEST_F(MapJointsTest, SolveTypesAndEnabling)
{
    struct Case {
        const char* member;
        const char* annotation;
        int solveType;
    };
    const int engineDefault = kvo::defaults::solveType;
    const Case cases[]{
        {"direct", "\"DIRECT\"", 1},
        {"both_ways", "\"DIRECT_AND_ITERATIVE\"", 5},
        {"iterative", "\"ITERATIVE\"", 4},
        {"other_case", "\"iterative\"", engineDefault},
        {"a_number", "4", engineDefault},
        {"unannotated", "", engineDefault},
        {"twice", "\"ITERATIVE\"", engineDefault},
    };
    std::string members;
    for (const auto& row : cases) {
        members += mateMember(
            row.member, "Hinge", "arm.top, base.bottom",
            *row.annotation ? fmt::format("        .kvo_solve_type: {}\n", row.annotation) : "");
    }
    members +=
        mateMember("disabled", "Prismatic", "arm.top, base.bottom", "        enabled: false\n");
    const auto root = scenes.load(jointTestBodies +
                                  "Scene is Physics3D.System:\n    arm is Arm\n    base "
                                  "is Base\n" +
                                  members);
    // Model text keeps one annotation of a key per object; a second one comes only from code.
    const auto twice = root->resolveObjectPath("twice");
    twice->addAnnotation(twice->findAnnotations("kvo_solve_type").front());
    const auto assembly = mapper.mapObject(root);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.member);
        EXPECT_EQ(joint(*assembly, row.member).getSolveType(), row.solveType);
        EXPECT_TRUE(joint(*assembly, row.member).getEnable());
    }
    EXPECT_FALSE(joint(*assembly, "disabled").getEnable());
}

// "<enabled> <coefficient> [<lower>, <upper>]" of a friction controller.
std::string frictionControllerText(const kvo::FrictionController* controller)
{
    if (!controller) {
        return "none";
    }
    const kvo::RangeReal& range = controller->getMinimumStaticFrictionForceRange();
    return fmt::format("{} {:g} [{:g}, {:g}]", controller->getEnable() ? "on" : "off",
                       controller->getFrictionCoefficient(), range.lower, range.upper);
}

TEST_F(MapJointsTest, FrictionControllers)
{
    const std::string members =
        mateMember("dry", "Hinge", "arm.top, base.bottom",
                   "        friction becomes Physics.Interactions.Dissipation.DryConeFriction:\n"
                   "            coefficient: 0.3\n") +
        mateMember(
            "limited", "Prismatic", "arm.top, base.bottom",
            "        friction becomes Physics.Interactions.Dissipation.ConstantLimitFriction:\n"
            "            limit: -3\n") +
        mateMember("viscous", "Hinge", "arm.top, base.bottom",
                   "        friction becomes "
                   "Physics.Interactions.Dissipation.ConstantViscousSurfaceFriction:\n"
                   "            viscosity: 2\n") +
        mateMember("unset", "Prismatic", "arm.top, base.bottom") +
        mateMember("sliding", "Cylindrical", "arm.top, base.bottom",
                   "        friction_translational becomes "
                   "Physics.Interactions.Dissipation.AsymmetricLimitFriction:\n"
                   "            negative_limit: 1\n            positive_limit: 4\n"
                   "        friction_rotational becomes "
                   "Physics.Interactions.Dissipation.AsymmetricLimitFriction:\n"
                   "            negative_limit: 5\n            positive_limit: -2\n") +
        mateMember(
            "loose", "Hinge", "arm.top, base.bottom",
            "        clearance becomes Physics3D.Interactions.Clearance.ConstantHingeClearance\n"
            "        friction becomes Physics.Interactions.Dissipation.DryConeFriction:\n"
            "            coefficient: 0.3\n");
    const auto assembly = mapScene(members);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto oneDof = [&](const char* name) {
        return frictionControllerText(
            dynamic_cast<kvo::Constraint1DOF&>(joint(*assembly, name)).getFrictionController());
    };
    const auto twoDof = [&](const char* name, std::size_t dof) {
        return frictionControllerText(
            dynamic_cast<kvo::Constraint2DOF&>(joint(*assembly, name)).getFrictionController(dof));
    };
    EXPECT_EQ(oneDof("dry"), "on 0.3 [0, 0]");
    EXPECT_EQ(oneDof("limited"), "on 0 [-3, 3]");
    EXPECT_EQ(oneDof("viscous"), "off 0 [0, 0]");
    EXPECT_EQ(oneDof("unset"), "off 0 [0, 0]");
    EXPECT_EQ(twoDof("sliding", 0), "on 0 [1, 4]");
    EXPECT_EQ(twoDof("sliding", 1), "on 0 [-2, 5]");
    EXPECT_EQ(oneDof("loose"), "off 0 [0, 0]");
}

// Every kind between bodies and systems, nested systems too: the engine class the mate and its
// clearance choose, named after the member, in the assembly of the system that holds it.
TEST_F(MapJointsTest, EveryKindBecomesItsEngineJoint)
{
    const auto play = [](const std::string& kind) {
        return "        clearance becomes Physics3D.Interactions.Clearance.Constant" + kind +
               "Clearance:\n            along_normal.distance: 0.001\n"
               "            around_all_axes.angle: 0.01\n";
    };
    const std::string members =
        mateMember("hinge", "Hinge", "arm.top, base.bottom") +
        mateMember("slack_hinge", "Hinge", "arm.top, rig.anchor", play("Hinge")) +
        mateMember("cylindrical", "Cylindrical", "rig.anchor, base.bottom") +
        mateMember("slack_cylindrical", "Cylindrical", "arm.top, base.bottom",
                   play("Cylindrical")) +
        mateMember("prismatic", "Prismatic", "arm.top, base.bottom") +
        mateMember("slack_prismatic", "Prismatic", "arm.held, base.bottom", play("Prismatic")) +
        mateMember("ball", "Ball", "arm.top, base.bottom") +
        mateMember("lock", "Lock", "arm.top, base.bottom") +
        mateMember("slack_lock", "Lock", "base.bottom, arm.top", play("Lock")) +
        "    inner is Inner\n";
    const auto assembly = mapScene(members);
    // The slack prismatic joint's redirected connector sits on the body of its other one.
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "<no file>:52:9 Joint slack_prismatic has both its connectors on one "
                            "body"});
    struct Case {
        const char* member;
        const std::type_info& type;
    };
    const Case cases[]{
        {"hinge", typeid(kvo::Hinge)},
        {"slack_hinge", typeid(kvo::SlackHingeJoint)},
        {"cylindrical", typeid(kvo::CylindricalJoint)},
        {"slack_cylindrical", typeid(kvo::SlackCylindricalJoint)},
        {"prismatic", typeid(kvo::Prismatic)},
        {"slack_prismatic", typeid(kvo::SlackPrismaticJoint)},
        {"ball", typeid(kvo::BallJoint)},
        {"lock", typeid(kvo::LockJoint)},
        {"slack_lock", typeid(kvo::SlackLockJoint)},
    };
    std::vector<std::string> names;
    for (const auto& constraint : assembly->getConstraints()) {
        names.push_back(constraint->getName().str());
    }
    // Pass order: hinges, cylindrical, prismatic, ball and lock mates.
    EXPECT_EQ(names, (std::vector<std::string>{"hinge", "slack_hinge", "cylindrical",
                                               "slack_cylindrical", "prismatic", "slack_prismatic",
                                               "ball", "lock", "slack_lock"}));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.member);
        const kvo::Constraint& made = joint(*assembly, row.member);
        EXPECT_EQ(typeid(made), row.type);
    }
    const auto* inner = assembly->getAssembly(kvo::Name("inner"));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->getConstraints().size(), 1u);
    EXPECT_EQ(inner->getConstraints().front()->getName().str(), "axle");
    EXPECT_EQ(jointSides(*inner->getConstraints().front()), "world at 0 0 0 | wheel at 0 0 -0.5");

    const auto& hinge = dynamic_cast<const kvo::SlackHingeJoint&>(joint(*assembly, "slack_hinge"));
    EXPECT_EQ(hinge.getSlackDistances(), kvo::Vec3(0.001, 0, 0));
    EXPECT_EQ(hinge.getSlackAngle(), 0.01);
    const auto& lock = dynamic_cast<const kvo::SlackLockJoint&>(joint(*assembly, "slack_lock"));
    EXPECT_EQ(lock.getSlackDistances(), kvo::Vec3(0.001, 0, 0));
    const auto& prismatic =
        dynamic_cast<const kvo::SlackPrismaticJoint&>(joint(*assembly, "slack_prismatic"));
    EXPECT_EQ(prismatic.getSlackDistances(), kvo::Vec2(0.001, 0));
    EXPECT_EQ(jointSides(prismatic), "base at 0 0 -0.5 | base at 0 3 0");
}

// A mate that a system holds and another one refers to is one joint, made in the system that
// holds it (its sub-systems come first).
TEST_F(MapJointsTest, AMateHeldTwiceIsOneJoint)
{
    const auto assembly =
        mapper.mapObject(scenes.load(jointTestBodies + R"(Pair is Physics3D.System:
    arm is Arm
    base is Base
    hinge is Physics3D.Interactions.Hinge:
        enable_snap: false
        charges: [arm.top, base.bottom]

Scene is Physics3D.System:
    pair is Pair
    hinge is Physics3D.Interactions.Hinge: pair.hinge
)"));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_TRUE(assembly->getConstraints().empty());
    const auto* pair = assembly->getAssembly(kvo::Name("pair"));
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->getConstraints().size(), 1u);
    EXPECT_EQ(jointSides(*pair->getConstraints().front()), "base at 0 0 -0.5 | arm at 0 0 0.5");
}

// Objects made in code have no declaration and may leave fields empty: empty vectors of a
// connector read as the bundle's defaults, and errors stand at 0:0 of the mapper's source.
TEST_F(MapJointsTest, MatesMadeInCodeWithEmptyFields)
{
    using velmora::Core::Any;
    auto system = std::make_shared<velmora::Physics3D::System>();
    system->setName("Made");
    auto empty = std::make_shared<velmora::Physics3D::Charges::MateConnector>();
    empty->setName("empty");
    auto along = std::make_shared<velmora::Physics3D::Charges::MateConnector>();
    along->setName("along");
    along->setDynamic("main_axis", Any(velmora::Math::Vec3::from_xyz(0, 0, 1)));
    along->setDynamic("normal", Any(velmora::Math::Vec3::from_xyz(0, 0, 2)));
    auto hinge = std::make_shared<velmora::Physics3D::Interactions::Hinge>();
    hinge->setName("hinge");
    hinge->setDynamic("charges",
                      Any(std::vector<Any>{Any(std::shared_ptr<velmora::Core::Object>(empty)),
                                           Any(std::shared_ptr<velmora::Core::Object>(along))}));
    system->setDynamic("hinge", Any(std::shared_ptr<velmora::Core::Object>(hinge)));
    velmora::log::LogCapture capture(spdlog::level::err);
    const auto assembly = mapper.mapObject(system);
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "model.velmora:0:0 main_axis and normal in MateConnector must not be "
                            "parallel"});
    // Error 2 has no member to stand at in a system without a declaration.
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Invalid key hinge for "});
    const kvo::Constraint& made = joint(*assembly, "hinge");
    EXPECT_EQ(jointSides(made), "world at 0 0 0 | world at 0 0 0");
    const kvo::AffineMatrix4x4 frame =
        made.getAttachmentPair()->getAttachment(1)->getFrame()->getMatrix();
    EXPECT_EQ(vectorText(frame.transformVector(kvo::Vec3(1, 0, 0))), "1 0 0");
}

// Joints take the flexibility and dissipation of their mates, slack joints those of their base
// kind; a clearance the engine refuses leaves no play, with a warning.
TEST_F(MapJointsTest, SlackJointsAreSoftenedAndRefusedPlayIsReported)
{
    const std::string members = mateMember(
        "loose", "Lock", "arm.top, base.bottom",
        "        clearance becomes Physics3D.Interactions.Clearance.ConstantLockClearance:\n"
        "            along_main.distance: -0.5\n"
        "        flexibility becomes Physics3D.Interactions.Flexibility.DefaultLockFlexibility:\n"
        "            around_main becomes Physics.Interactions.Flexibility.LinearElastic:\n"
        "                stiffness: 100\n");
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto assembly = mapScene(members);
    const auto& lock = dynamic_cast<const kvo::SlackLockJoint&>(joint(*assembly, "loose"));
    EXPECT_EQ(lock.getSlackDistances(), kvo::Vec3());
    EXPECT_EQ(lock.getCompliance(5), 0.01);
    EXPECT_EQ(lock.getCompliance(2), kvo::defaults::rowCompliance);
    // The fixture's bodies stand apart, and Snap may not move them.
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              (std::vector<std::string>{"Snap leaves Scene.loose open: its connectors are 1 apart, "
                                        "as its enable_snap is false",
                                        "The clearance of Scene.loose is refused: its distances "
                                        "and angle must be finite and not negative; the joint has "
                                        "no play"}));
}

} // namespace
} // namespace kvovelmora::test
