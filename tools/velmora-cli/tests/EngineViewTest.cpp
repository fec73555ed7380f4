// The engine view: nesting by indentation, bodies with their mass properties (marked where
// generated) and their geometries' shape kinds, joints by kind (a slack joint not mistaken for
// its base kind), an unnamed object by its kind alone and the power line's size.

#include "EngineView.h"

#include "kvo/Frame.h"
#include "kvo/Hinge.h"
#include "kvo/MergedBody.h"
#include "kvo/RigidBody.h"
#include "kvo/SlackHingeJoint.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/Sphere.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoPowerLine/RotationalUnit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::cli {
namespace {

// A body with a box of half extents 1: with the mask, the engine generates what it asks for.
kvo::RigidBodyRef boxedBody(const std::string& name, std::uint32_t generate = 0)
{
    kvo::RigidBodyRef body = new kvo::RigidBody(kvo::Name(name));
    body->getMassProperties()->setAutoGenerateMask(generate);
    kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(new kvoCollide::Box({1, 1, 1}));
    geometry->setName(kvo::Name(name + "_g_0"));
    body->add(geometry.get());
    return body;
}

TEST(EngineViewTest, NestedAssemblyWithBodiesJointsAndPowerLine)
{
    kvoSDK::AssemblyRef root = new kvoSDK::Assembly(kvo::Name("Scene"));
    // The base's mass is its own; the arm's mass properties all come from its box.
    kvo::RigidBodyRef base = new kvo::RigidBody(kvo::Name("base"));
    base->getMassProperties()->setMass(2.0);
    base->getMassProperties()->setAutoGenerateMask(kvo::MassProperties::CM_OFFSET |
                                                   kvo::MassProperties::INERTIA);
    kvoCollide::GeometryRef plate = new kvoCollide::Geometry(new kvoCollide::Box({1, 1, 1}));
    plate->setName(kvo::Name("base_g_0"));
    plate->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, 0.5}));
    base->add(plate.get());
    const kvo::RigidBodyRef arm = boxedBody("arm", 7);
    kvoCollide::GeometryRef shapeless = new kvoCollide::Geometry();
    shapeless->setName("marker");
    arm->add(shapeless.get());
    root->add(base.get());
    root->add(arm.get());

    kvoCollide::GeometryRef ground = new kvoCollide::Geometry(new kvoCollide::Sphere(2));
    ground->setName("ground");
    root->add(ground.get());

    kvo::ConstraintRef hinge =
        new kvo::Hinge(arm.get(), new kvo::Frame(), base.get(), new kvo::Frame());
    hinge->setName("shoulder");
    kvo::ConstraintRef slack =
        new kvo::SlackHingeJoint(arm.get(), new kvo::Frame(), base.get(), new kvo::Frame());
    slack->setName("elbow");
    root->add(hinge.get());
    root->add(slack.get());
    root->add(new kvo::MergedBody());

    kvoSDK::AssemblyRef sub = new kvoSDK::Assembly(kvo::Name("gripper"));
    sub->add(boxedBody("finger").get());
    root->add(sub.get());

    kvoPowerLine::PowerLineRef powerLine = new kvoPowerLine::PowerLine();
    powerLine->setName("VelmoraPowerLine");
    powerLine->add(new kvoPowerLine::RotationalUnit());
    root->add(powerLine.get());

    std::ostringstream out;
    printEngineView(*root, out);
    EXPECT_EQ(out.str(), "assembly Scene\n"
                         "  body base: mass 2, centre of mass [0, 0, 0.5] (generated), inertia "
                         "diagonal [1.33333, 1.33333, 1.33333] (generated)\n"
                         "    geometry base_g_0: Box\n"
                         "  body arm: mass 8000 (generated), centre of mass [0, 0, 0] (generated), "
                         "inertia diagonal [5333.33, 5333.33, 5333.33] (generated)\n"
                         "    geometry arm_g_0: Box\n"
                         "    geometry marker: no shape\n"
                         "  geometry ground: Sphere\n"
                         "  hinge shoulder\n"
                         "  slack hinge elbow\n"
                         "  merged body\n"
                         "  assembly gripper\n"
                         "    body finger: mass 1, centre of mass [0, 0, 0], inertia diagonal "
                         "[1, 1, 1]\n"
                         "      geometry finger_g_0: Box\n"
                         "  power line VelmoraPowerLine: 1 units, 0 connectors\n");
}

// Names come from the files a user is handed: their control bytes never reach the terminal raw,
// they show escaped as in messages, and every other byte, UTF-8 included, as it is.
TEST(EngineViewTest, ControlBytesOfNamesShowEscaped)
{
    struct Case {
        const char* name;
        std::string raw;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"an escape sequence", "red\x1b[31m", "red\\x1b[31m"},
        {"a NUL", std::string("a\0b", 3), "a\\x00b"},
        {"a line break and a tab", "a\nb\tc", "a\\nb\\tc"},
        {"a carriage return and DEL", "a\rb\x7f", "a\\rb\\x7f"},
        {"UTF-8", "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvoSDK::AssemblyRef root = new kvoSDK::Assembly(kvo::Name(c.raw));
        root->add(boxedBody(c.raw).get());
        std::ostringstream out;
        printEngineView(*root, out);
        EXPECT_EQ(out.str(), "assembly " + c.shown + "\n  body " + c.shown +
                                 ": mass 1, centre of mass [0, 0, 0], inertia diagonal [1, 1, 1]"
                                 "\n    geometry " +
                                 c.shown + "_g_0: Box\n");
    }
}

} // namespace
} // namespace velmora::cli
