// Bodies written by the exporter: the motion flag, the twenty kinematics members, the inertia
// tensor and mass, then the geometries.

#include "ExportSupport.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::box;
using test::geometry;
using test::memberTexts;
using test::model;
using test::printed;
using test::rigidBody;

// Exports an assembly holding a single body and compares the written members of that body's model,
// as whole text or one by one. Each test changes the engine body through OneBody, then calls
// exported, which runs a new exporter and picks model B out of the document. Several checks go by
// position, so they rely on the member order: motion flag if there is one, kinematics unless
// positions are discarded, nine tensor elements, mass, geometries.
constexpr double infinite = std::numeric_limits<double>::infinity();

// Root with one body B, joined in the constructor, so a test only sets what it is about. Changes
// to the body must come before the call to exported.
struct OneBody {
    kvoSDK::AssemblyRef assembly{new kvoSDK::Assembly("Root")};
    kvo::RigidBodyRef body = rigidBody("B");

    OneBody() { assembly->add(body.get()); }

    // Each call builds its own exporter, so no names carry over from an earlier export, and
    // replaces the document kept in the scene. The precision is the number of decimals: 6 writes
    // 1.000000 and 3 writes 1.000.
    velmora::ModelDeclPtr exported(bool discardPositions = false, std::uint32_t precision = 6)
    {
        KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE, precision,
                                    discardPositions);
        document = exporter.assemblyToDocument(assembly);
        return model(document, "B");
    }
    velmora::DocPtr document;
};

TEST(ExportRigidBodies, ADynamicBodyAtRestWithUnitMass)
{
    OneBody scene;
    scene.body->getMassProperties()->setMass(1);
    // The uuid is generated, so it is read from the body and spliced into the expected text.
    const auto uuid = scene.body->getUuid().str();
    EXPECT_EQ(printed(scene.exported()),
              "B is Physics3D.Bodies.RigidBody:\n"
              "    .uuid: \"" +
                  uuid +
                  "\"\n"
                  "    kinematics:\n"
                  "        local_transform.position.x: 0.000000\n"
                  "        local_transform.position.y: 0.000000\n"
                  "        local_transform.position.z: 0.000000\n"
                  "        local_transform.rotation.x: 0.000000\n"
                  "        local_transform.rotation.y: 0.000000\n"
                  "        local_transform.rotation.z: 0.000000\n"
                  "        local_transform.rotation.w: 1.000000\n"
                  "        local_cm_transform.position.x: 0.000000\n"
                  "        local_cm_transform.position.y: 0.000000\n"
                  "        local_cm_transform.position.z: 0.000000\n"
                  "        local_cm_transform.rotation.x: 0.000000\n"
                  "        local_cm_transform.rotation.y: 0.000000\n"
                  "        local_cm_transform.rotation.z: 0.000000\n"
                  "        local_cm_transform.rotation.w: 1.000000\n"
                  "        initial_local_linear_velocity.x: 0.000000\n"
                  "        initial_local_linear_velocity.y: 0.000000\n"
                  "        initial_local_linear_velocity.z: 0.000000\n"
                  "        initial_local_angular_velocity.x: 0.000000\n"
                  "        initial_local_angular_velocity.y: 0.000000\n"
                  "        initial_local_angular_velocity.z: 0.000000\n\n"
                  "    inertia.tensor.e00: 1.000000\n"
                  "    inertia.tensor.e10: 0.000000\n"
                  "    inertia.tensor.e20: 0.000000\n"
                  "    inertia.tensor.e11: 1.000000\n"
                  "    inertia.tensor.e01: 0.000000\n"
                  "    inertia.tensor.e02: 0.000000\n"
                  "    inertia.tensor.e22: 1.000000\n"
                  "    inertia.tensor.e12: 0.000000\n"
                  "    inertia.tensor.e21: 0.000000\n"
                  "    inertia.mass: 1.000000\n\n");
}

TEST(ExportRigidBodies, OnlyDynamicBodiesGoWithoutTheMotionFlag)
{
    const std::vector<std::pair<kvo::RigidBody::MotionControl, bool>> cases{
        {kvo::RigidBody::DYNAMICS, false},
        {kvo::RigidBody::KINEMATICS, true},
        {kvo::RigidBody::STATIC, true},
    };
    for (const auto& [control, flagged] : cases) {
        for (const bool discard : {false, true}) {
            SCOPED_TRACE(control);
            SCOPED_TRACE(discard);
            OneBody scene;
            scene.body->setMotionControl(control);
            const auto members = memberTexts(scene.exported(discard));
            EXPECT_EQ(members.front() == "is_dynamic: false", flagged);
            // Kinematics is one member however many assignments it nests, and the other ten are
            // the nine tensor elements and the mass. A static body with positions thus has 1 + 1 +
            // 10 = 12 members, a dynamic one without them 10. The uuid annotation is not counted.
            EXPECT_EQ(members.size(), (flagged ? 1u : 0u) + (discard ? 0u : 1u) + 10u);
        }
    }
}

TEST(ExportRigidBodies, WithoutPositionsTheTensorMassAndGeometriesFollowTheFlag)
{
    OneBody scene;
    scene.body->setMotionControl(kvo::RigidBody::STATIC);
    kvo::Matrix3x3 tensor = kvo::Matrix3x3::diagonal(1, 2, 3);
    // Only elements above the diagonal are set, and the text is expected to hold them on both
    // sides: 0.5 at (0, 1) appears as e01 and as e10. The three values differ, so swapped elements
    // would show.
    tensor(0, 1) = 0.5;
    tensor(0, 2) = -0.25;
    tensor(1, 2) = 0.125;
    scene.body->getMassProperties()->setInertiaTensor(kvo::SPDMatrix3x3(tensor));
    scene.body->getMassProperties()->setMass(infinite);
    scene.body->add(geometry("g", box(1, 1, 1)).get());
    // An infinite mass is written as a constant, without regard to the 3 decimals asked for. The
    // geometry was added after the mass and tensor were set, and both are expected unchanged.
    EXPECT_EQ(memberTexts(scene.exported(true, 3)),
              (std::vector<std::string>{"is_dynamic: false", "inertia.tensor.e00: 1.000",
                                        "inertia.tensor.e10: 0.500", "inertia.tensor.e20: -0.250",
                                        "inertia.tensor.e11: 2.000", "inertia.tensor.e01: 0.500",
                                        "inertia.tensor.e02: -0.250", "inertia.tensor.e22: 3.000",
                                        "inertia.tensor.e12: 0.125", "inertia.tensor.e21: 0.125",
                                        "inertia.mass: Math.INF", "B_g_0 is B_g_0"}));
}

// Infinite tensor elements are written as infinities too, so the text loads.
TEST(ExportRigidBodies, InfiniteTensorElementsAreTheMathConstants)
{
    OneBody scene;
    scene.body->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(infinite, 1, -infinite)));
    // Without positions and without a motion flag the tensor comes first, so index 0 is e00 and,
    // after e10, e20, e11, e01 and e02, index 6 is e22.
    const auto members = memberTexts(scene.exported(true));
    EXPECT_EQ(members[0], "inertia.tensor.e00: Math.INF");
    EXPECT_EQ(members[6], "inertia.tensor.e22: Math.NEG_INF");
}

TEST(ExportRigidBodies, ANaNEndsTheExportNamingMemberAndModel)
{
    OneBody scene;
    scene.body->getMassProperties()->setMass(std::nan(""));
    try {
        // The error must come out of the export itself; reaching the next line means that NaN was
        // written as text.
        scene.exported();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write NaN as model text: member inertia.mass of model B");
    }
}

// The engine keeps velocities in world terms; the model states them in the body's.
TEST(ExportRigidBodies, VelocitiesAreWrittenInBodyCoordinates)
{
    OneBody scene;
    // acos(0) is a quarter turn. It is set on the assembly, not on the body, so the conversion has
    // to use the body's whole world rotation and not just its local one.
    const auto quarter = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 0, 1), std::acos(0.0));
    scene.assembly->getFrame()->setLocalRotate(quarter);
    scene.body->getFrame()->setLocalTranslate(kvo::Vec3(5, 0, 0));
    scene.body->setVelocity(kvo::Vec3(0, 2, 0));
    scene.body->setAngularVelocity(kvo::Vec3(-3, 0, 1));
    // The body is dynamic and positions are kept, so kinematics is the first member.
    const auto kinematics = scene.exported(false, 3)->getMembers()[0]->asVarAssignment();
    ASSERT_TRUE(kinematics);
    std::vector<std::string> velocities;
    const auto& nested = kinematics->getNestedAssignments();
    // The two transforms take the first 14 of the nested assignments, 7 each, and the velocities
    // the last 6.
    for (auto it = nested.end() - 6; it != nested.end(); ++it) {
        auto text = printed(*it);
        // Drops the line end that the printed assignment carries.
        text.pop_back();
        velocities.push_back(text);
    }
    // Undoing a quarter turn about z takes (x, y) to (y, -x): (0, 2, 0) becomes (2, 0, 0) and (-3,
    // 0, 1) becomes (0, 3, 1). The turn is not exact in floating point, and a tiny negative
    // remainder prints as -0.000.
    EXPECT_EQ(velocities, (std::vector<std::string>{"initial_local_linear_velocity.x: 2.000",
                                                    "initial_local_linear_velocity.y: 0.000",
                                                    "initial_local_linear_velocity.z: 0.000",
                                                    "initial_local_angular_velocity.x: -0.000",
                                                    "initial_local_angular_velocity.y: 3.000",
                                                    "initial_local_angular_velocity.z: 1.000"}));
}

} // namespace
} // namespace kvovelmora
