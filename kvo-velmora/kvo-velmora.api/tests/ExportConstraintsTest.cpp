// What the exporter writes of constraints, their built-in controllers and observer frames.

#include "ExportSupport.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/AutoInit.h"
#include "kvo/BallJoint.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Hinge.h"
#include "kvo/LockJoint.h"
#include "kvo/ObserverFrame.h"
#include "kvo/Prismatic.h"
#include "kvo/SlackHingeJoint.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::memberTexts;
using test::model;
using test::modelNames;
using test::printed;
using test::rigidBody;

// Bodies a and b in the assembly Root.
class ExportConstraints : public ::testing::Test {
protected:
    // The two bodies become the eighth and ninth members of the root system, which is what
    // rootMembers relies on when it cuts them off.
    ExportConstraints()
    {
        assembly->add(a.get());
        assembly->add(b.get());
    }

    // A frame turned by 90 degrees about x and placed at (1, 2, 3).
    static kvo::Frame* turnedFrame()
    {
        auto* frame = new kvo::Frame();
        frame->setLocalTranslate(kvo::Vec3(1, 2, 3));
        // The turn takes the z axis to (0, -1, 0) and leaves the x axis alone. These are the
        // main_axis and normal expected of the connector at this frame.
        frame->setLocalRotate(kvo::Quat::fromAxisAngle(kvo::Vec3(1, 0, 0), M_PI / 2));
        return frame;
    }

    // Joins body a, at the turned frame, to the second body at an untouched frame; a null second
    // body ties a to the world. The different frames show which side a connector was written from.
    // The returned pointer is for setting up the joint further while the assembly holds it.
    template <typename Joint>
    Joint* add(const std::string& name, kvo::RigidBody* second)
    {
        auto* joint = new Joint(a.get(), turnedFrame(), second, new kvo::Frame());
        joint->setName(kvo::Name(name));
        assembly->add(joint);
        return joint;
    }

    // Uses a new mapper each time, so no names or constants carry over between exports. Three
    // decimals keep the expected texts short, and the null simulation means that no disabled
    // collision pairs come into it.
    velmora::DocPtr exportScene()
    {
        KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE, 3);
        return exporter.assemblyToDocument(assembly);
    }

    // The members of the root system after its transform and body members.
    std::vector<std::string> rootMembers(const velmora::DocPtr& document)
    {
        auto texts = memberTexts(model(document, "Root"));
        // Seven transform members and the bodies a and b make nine. What is left are connectors
        // placed in the root, joints and controllers. A test that adds other bodies or geometries
        // cannot use this count.
        texts.erase(texts.begin(), texts.begin() + 9);
        return texts;
    }

    // Declared first so that it is constructed before the assembly and the bodies and destroyed
    // after them.
    kvo::AutoInit init;
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("Root"));
    kvo::RigidBodyRef a = rigidBody("a");
    kvo::RigidBodyRef b = rigidBody("b");
};

// What body a gets from turnedFrame: the frame's position, its z axis as main_axis and its x axis
// as normal.
const std::string connectorAtTurnedFrame =
    "H_mc is Physics3D.Charges.MateConnector:\n"
    "    position.x: 1.000\n    position.y: 2.000\n    position.z: 3.000\n"
    "    main_axis.x: 0.000\n    main_axis.y: -1.000\n    main_axis.z: 0.000\n"
    "    normal.x: 1.000\n    normal.y: 0.000\n    normal.z: 0.000";
// What the second side gets from an untouched frame: z as main_axis and x as normal.
const std::string connectorAtOrigin =
    "H_mc is Physics3D.Charges.MateConnector:\n"
    "    position.x: 0.000\n    position.y: 0.000\n    position.z: 0.000\n"
    "    main_axis.x: 0.000\n    main_axis.y: 0.000\n    main_axis.z: 1.000\n"
    "    normal.x: 1.000\n    normal.y: 0.000\n    normal.z: 0.000";

// Models come out in the order bodies, joint, root, so each is defined before the root uses it.
// The connector is the last member of its body. The charges list names the second body's connector
// first and then that of a, the reverse of the joint's constructor.
TEST_F(ExportConstraints, AJointIsAModelConnectorsInItsBodiesAndARootMemberChargingThem)
{
    add<kvo::Hinge>("H", b.get())->setSolveType(kvo::Constraint::ITERATIVE);
    const auto document = exportScene();
    EXPECT_EQ(modelNames(document), (std::vector<std::string>{"a", "b", "H", "Root"}));
    EXPECT_EQ(memberTexts(model(document, "a")).back(), connectorAtTurnedFrame);
    EXPECT_EQ(memberTexts(model(document, "b")).back(), connectorAtOrigin);
    EXPECT_EQ(rootMembers(document),
              (std::vector<std::string>{"H is H:\n    charges: [b.H_mc, a.H_mc]"}));
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the text begins with the given string. The rest of the model is not compared.
    EXPECT_EQ(
        printed(model(document, "H"))
            .rfind("H is Physics3D.Interactions.Hinge:\n    .kvo_solve_type: \"ITERATIVE\"\n", 0),
        0U);
}

// With no second body there is no body model to hold that side's connector, so it becomes a member
// of the root, ahead of the joint, and the charges name it through this.
TEST_F(ExportConstraints, AJointToTheWorldPutsItsConnectorInTheRootSystem)
{
    add<kvo::Hinge>("H", nullptr);
    const auto members = rootMembers(exportScene());
    EXPECT_EQ(members, (std::vector<std::string>{connectorAtOrigin,
                                                 "H is H:\n    charges: [this.H_mc, a.H_mc]"}));
}

// Both connectors would be called H_mc within the same model, so the later one gets the suffix _2.
// In the charges the second side still comes first.
TEST_F(ExportConstraints, TwoSidesInOneModelGetTwoConnectorNames)
{
    auto* joint = new kvo::Hinge(a.get(), new kvo::Frame(), a.get(), new kvo::Frame());
    joint->setName(kvo::Name("H"));
    assembly->add(joint);
    const auto document = exportScene();
    const auto texts = memberTexts(model(document, "a"));
    EXPECT_EQ(texts[texts.size() - 2].substr(0, 5), "H_mc ");
    EXPECT_EQ(texts.back().substr(0, 7), "H_mc_2 ");
    EXPECT_EQ(rootMembers(document),
              (std::vector<std::string>{"H is H:\n    charges: [a.H_mc_2, a.H_mc]"}));
}

// The index of a direction in each list is the solver row it is read from, and the order differs
// by joint: a prismatic joint starts with its rotations, a hinge with its translations. A slack
// hinge is written with the same kind and rows as a hinge.
TEST_F(ExportConstraints, EachKindWritesItsDirectionsFromItsRows)
{
    const struct {
        std::string kind;
        // Captures by reference, so the joint goes into the assembly that is current when the
        // function is called, not the one that was there when the table was built.
        std::function<kvo::Constraint*()> make;
        std::vector<std::string> directions;
    } cases[] = {
        {"Hinge",
         [&] { return add<kvo::Hinge>("J", b.get()); },
         {"along_normal", "along_cross", "along_main", "around_normal", "around_cross"}},
        {"Hinge",
         [&] { return add<kvo::SlackHingeJoint>("J", b.get()); },
         {"along_normal", "along_cross", "along_main", "around_normal", "around_cross"}},
        {"Prismatic",
         [&] { return add<kvo::Prismatic>("J", b.get()); },
         {"around_normal", "around_cross", "around_main", "along_normal", "along_cross"}},
        {"Lock",
         [&] { return add<kvo::LockJoint>("J", b.get()); },
         {"along_normal", "along_cross", "along_main", "around_normal", "around_cross",
          "around_main"}},
        {"Ball",
         [&] { return add<kvo::BallJoint>("J", b.get()); },
         {"along_normal", "along_cross", "along_main"}},
        {"Cylindrical",
         [&] { return add<kvo::CylindricalJoint>("J", b.get()); },
         {"around_normal", "around_cross", "along_normal", "along_cross"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A fresh assembly for each case leaves only one joint named J in the scene. It must be
        // replaced before make is called, which adds the joint to it.
        assembly = new kvoSDK::Assembly(kvo::Name("Root"));
        assembly->add(a.get());
        assembly->add(b.get());
        auto* joint = c.make();
        // Row r gets compliance (r + 1) / 1000 and damping (r + 1) / 100, so that each
        // direction shows its row; the directions are listed by row.
        for (std::size_t row = 0; row < c.directions.size(); ++row) {
            joint->setCompliance((row + 1) / 1000.0, row);
            joint->setDamping((row + 1) / 100.0, row);
        }
        const auto texts = memberTexts(model(exportScene(), "J"));
        // Exactly two members, dissipation first and flexibility second; the indices below depend
        // on it.
        ASSERT_EQ(texts.size(), 2U);
        EXPECT_EQ(texts[0].rfind("dissipation becomes Physics3D.Interactions.Dissipation." +
                                     c.kind + "MechanicalDamping:\n",
                                 0),
                  0U);
        EXPECT_EQ(texts[1].rfind("flexibility becomes Physics3D.Interactions.Flexibility."
                                 "LinearElastic" +
                                     c.kind + "Flexibility:\n",
                                 0),
                  0U);
        for (std::size_t row = 0; row < c.directions.size(); ++row) {
            const auto& direction = c.directions[row];
            // The damping constant is damping divided by compliance. For row 2 that is 0.03 /
            // 0.003 = 10, and the ratio is the same for every row, so this line shows that the
            // direction is there and the stiffness below shows which row it came from.
            EXPECT_NE(texts[0].find("    " + direction + ".damping_constant: 10.000"),
                      std::string::npos);
            // Stiffness is the inverse of compliance, 1000 / (row + 1). The integer division gives
            // the digits before the point: row 2 has 333.333 and is looked for as "333.". The
            // final point keeps a longer number from matching.
            const auto stiffness =
                "    " + direction + ".stiffness: " + std::to_string(1000 / (row + 1)) + ".";
            EXPECT_NE(texts[1].find(stiffness), std::string::npos) << stiffness;
        }
    }
}

// Zero compliance makes both divisions special. Stiffness 1 / 0 is written as Math.INF. Damping 0
// / 0 would be NaN, which the exporter refuses to write, so it must become 0, while 0.5 / 0 is
// written as Math.INF.
TEST_F(ExportConstraints, ARigidRowHasInfiniteStiffnessAndNoNaNDamping)
{
    auto* joint = add<kvo::BallJoint>("J", b.get());
    // Row 0 of a ball joint is along_normal and row 1 is along_cross.
    joint->setCompliance(0, 0);
    joint->setDamping(0, 0);
    joint->setCompliance(0, 1);
    joint->setDamping(0.5, 1);
    const auto texts = memberTexts(model(exportScene(), "J"));
    EXPECT_NE(texts[0].find("along_normal.damping_constant: 0.000\n"), std::string::npos);
    EXPECT_NE(texts[0].find("along_cross.damping_constant: Math.INF\n"), std::string::npos);
    EXPECT_NE(texts[1].find("along_normal.stiffness: Math.INF\n"), std::string::npos);
}

// A controller whose dissipation or flexibility must be chosen gets a model of its own, written
// just before the model of its joint; H_motor needs none and uses the library's type directly. In
// the root each joint is followed by its controllers, which take their charges from it.
TEST_F(ExportConstraints, EnabledControllersAreWrittenMotorsThenLocksThenRanges)
{
    auto* hinge = add<kvo::Hinge>("H", b.get());
    auto* motor = hinge->getMotor1D();
    motor->setEnable(true);
    motor->setSpeed(2);
    // Compliance 0.5 is written as its inverse, a gain of 2.
    motor->setCompliance(0.5);
    motor->setForceRange(-4, 4);
    auto* range = hinge->getRange1D();
    range->setEnable(true);
    range->setRange(-1, 1);
    // Gives stiffness 1 / 0.25 = 4 and damping constant 0.5 / 0.25 = 2, both written in the model
    // H_range and not in the root member.
    range->setCompliance(0.25);
    range->setDamping(0.5);
    auto* lock = add<kvo::Prismatic>("P", b.get())->getLock1D();
    lock->setEnable(true);
    lock->setPosition(0.5);
    // Gives stiffness 1 / 0.1 = 10. Unlike that of a range, it is written on the root member, so
    // the model P_spring holds only the dissipation.
    lock->setCompliance(0.1);
    lock->setDamping(0);
    auto* zeroSpeed = add<kvo::Prismatic>("Z", b.get())->getMotor1D();
    zeroSpeed->setEnable(true);
    // Makes the motor hold its position at zero speed, which is written as zero_speed_as_spring
    // together with a dissipation of 1 / 0.5 = 2.
    zeroSpeed->setLockedAtZeroSpeed(true);
    zeroSpeed->setCompliance(0.5);
    zeroSpeed->setDamping(1);
    const auto document = exportScene();
    EXPECT_EQ(modelNames(document), (std::vector<std::string>{"a", "b", "H_range", "H", "P_spring",
                                                              "P", "Z_motor", "Z", "Root"}));
    EXPECT_EQ(printed(model(document, "H_range")),
              "H_range is Physics3D.Interactions.RotationalRange:\n"
              "    dissipation becomes Physics.Interactions.Dissipation.MechanicalDamping:\n"
              "        damping_constant: 2.000\n\n"
              "    flexibility becomes Physics.Interactions.Flexibility.LinearElastic:\n"
              "        stiffness: 4.000\n\n\n");
    EXPECT_EQ(printed(model(document, "P_spring")),
              "P_spring is Physics3D.Interactions.LinearSpring:\n"
              "    dissipation becomes Physics.Interactions.Dissipation.MechanicalDamping:\n"
              "        damping_constant: 0.000\n\n\n");
    EXPECT_EQ(printed(model(document, "Z_motor")),
              "Z_motor is Physics3D.Interactions.LinearVelocityMotor:\n"
              "    zero_speed_as_spring: true\n"
              "    zero_speed_spring_dissipation becomes "
              "Physics.Interactions.Dissipation.MechanicalDamping:\n"
              "        damping_constant: 2.000\n\n\n");
    const auto members = rootMembers(document);
    // Three joints and four controllers: H, H_motor, H_range, P, P_spring, Z and Z_motor. The
    // indices below follow this order.
    ASSERT_EQ(members.size(), 7U);
    EXPECT_EQ(members[1], "H_motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
                          "    gain: 2.000\n    target_speed: 2.000\n    min_effort: -4.000\n"
                          "    max_effort: 4.000\n    charges: H.charges");
    EXPECT_EQ(members[2], "H_range is H_range:\n    start: -1.000\n    end: 1.000\n"
                          "    min_effort: Math.NEG_INF\n    max_effort: Math.INF\n"
                          "    charges: H.charges");
    EXPECT_EQ(members[4], "P_spring is P_spring:\n    position: 0.500\n"
                          "    min_effort: Math.NEG_INF\n    max_effort: Math.INF\n"
                          "    flexibility.stiffness: 10.000\n    charges: P.charges");
    // The first 35 characters end right after the gain, so the members that follow it are not
    // compared.
    EXPECT_EQ(members[6].substr(0, 35), "Z_motor is Z_motor:\n    gain: 2.000");
}

// The controllers are grouped by kind and not by degree of freedom: both motors, then both locks,
// written as springs, then both ranges. Within each kind the linear one, degree of freedom 0,
// comes before the rotational one.
TEST_F(ExportConstraints, ACylindricalJointWritesItsSixControllersInOrder)
{
    auto* joint = add<kvo::CylindricalJoint>("J", b.get());
    for (std::size_t dof = 0; dof < 2; ++dof) {
        joint->getMotor1D(dof)->setEnable(true);
        joint->getLock1D(dof)->setEnable(true);
        joint->getRange1D(dof)->setEnable(true);
    }
    std::vector<std::string> names;
    for (const auto& text : rootMembers(exportScene())) {
        // The text before the first space is the member's name, since a member starts with "name
        // is type".
        names.push_back(text.substr(0, text.find(' ')));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"J", "J_linear_motor", "J_rotational_motor",
                                               "J_linear_spring", "J_torsion_spring",
                                               "J_linear_range", "J_rotational_range"}));
}

// Body c sits in a nested assembly and gets no name in the export, so the joint's connector has no
// model to go to. The export raises with the body's UUID instead of writing a reference that leads
// nowhere.
TEST_F(ExportConstraints, AJointOnABodyNotWrittenEndsTheExport)
{
    const kvoSDK::AssemblyRef sub = new kvoSDK::Assembly(kvo::Name("sub"));
    const auto c = rigidBody("c");
    sub->add(c.get());
    assembly->add(sub.get());
    add<kvo::Hinge>("H", c.get());
    // Catches by hand and not with a throw macro, because the message is compared in full. FAIL
    // leaves the test when nothing is thrown.
    try {
        exportScene();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "UUID " + c->getUuid().str() + " not found in names map");
    }
}

// The text is printed while the document is built, each model as it is complete: connectors
// that come to bodies, and to the root system, after those were printed still stand in place.
TEST_F(ExportConstraints, TheTextPrintedAsTheExportGoesIsTheDocumentsText)
{
    // A mixed scene, so that connectors reach their models in different ways: joints between two
    // bodies and to the world, an unnamed lock joint with both sides on b, and observer frames
    // with and without a body.
    const kvoCollide::GeometryRef free = test::geometry("free", test::box(1, 2, 3));
    assembly->add(free.get());
    add<kvo::Hinge>("H", b.get());
    add<kvo::Prismatic>("P", nullptr);
    assembly->add(new kvo::LockJoint(b.get(), new kvo::Frame(), b.get(), turnedFrame()));
    assembly->add(new kvo::ObserverFrame(a.get()));
    assembly->add(new kvo::ObserverFrame());
    add<kvo::BallJoint>("B", b.get());
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE, 3);
    // The same exporter makes the text first and the document afterwards, so this also shows that
    // names taken in the first run do not alter those of the second.
    const std::string text = exporter.assemblyToVelmora(assembly);
    EXPECT_EQ(text, printed(exporter.assemblyToDocument(assembly)));
    // Equal texts alone would not show that a late connector was written at all, so the one for B,
    // the last joint added, is looked for by name.
    EXPECT_NE(text.find("    B_mc is Physics3D.Charges.MateConnector:\n"), std::string::npos)
        << text;
}

// The observer shares the name a with a body, so it gets its own UUID as a suffix and a warning
// gives the new name. In model text that name stands in backquotes, in the warning without them.
TEST_F(ExportConstraints, AnObserverFrameIsAConnectorMarkedAsObserverAndRenamedWhenTaken)
{
    const kvo::ObserverFrameRef observer = new kvo::ObserverFrame(b.get());
    observer->setName(kvo::Name("a"));
    assembly->add(observer.get());
    // Starts before the export, because the renaming and its warning happen while the document is
    // built.
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto document = exportScene();
    const auto name = "a_" + observer->getUuid().str();
    const auto printedName = "`" + name + "`";
    // The connector belongs to b, the body the observer is attached to, even though the observer
    // is called a.
    EXPECT_EQ(memberTexts(model(document, "b"))
                  .back()
                  .rfind(printedName +
                             " is Physics3D.Charges.MateConnector:\n    .kvo_observer_frame: true\n"
                             "    position.x: 0.000\n    position.y: 0.000",
                         0),
              0U);
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Observer frame a renamed to " + name}));
}

} // namespace
} // namespace kvovelmora
