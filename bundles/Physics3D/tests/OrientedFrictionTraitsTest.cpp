// The oriented-friction traits on the dry frictions of the Physics bundle: the members a friction
// gains by carrying one (read by name, as the engine side reads them), their defaults (the
// secondary coefficient is the friction's own coefficient unless the model sets it, so that an
// oriented friction that leaves it unset keeps its coefficient across the primary direction),
// and references to the objects of a scene.

#include "ClassTable.h"
#include "Physics3DTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace velmora::Physics3D {
namespace {

using Core::Any;
using Testing::BundleContext;
using Testing::entriesOf;
using Testing::entryNames;
using Testing::modelPathOf;
using Testing::objectFieldsOf;
using Testing::orientedFrictionTraitRows;

const std::string dryFrictions[] = {
    "DefaultDryFriction",
    "DryBoxFriction",
    "DryConeFriction",
    "DryScaleBoxFriction",
    "DryConstantNormalForceFriction",
    "DryDepthScaledConstantNormalForceFriction",
};

// One friction model of a scene: a dry friction of the kind carrying the trait, with the model
// lines given, and the scene's member of that model, with the member lines given.
struct FrictionEntry {
    std::string kind;
    std::string trait;
    std::string modelLines;
    std::string memberLines;
};

// The scene of the entries, with a body holding a box; entry i is the model Oriented<i> and the
// member friction<i>.
std::string sceneText(const std::vector<FrictionEntry>& entries)
{
    std::string models;
    std::string members;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        const std::string model = "Oriented" + std::to_string(i);
        models += model + " is Physics.Interactions.Dissipation." + entry.kind + ":\n    with " +
                  entry.trait + "\n" + entry.modelLines + "\n";
        members += "    friction" + std::to_string(i) + " is " + model +
                   (entry.memberLines.empty() ? "\n" : ":\n" + entry.memberLines);
    }
    return models +
           "Scene is Physics3D.System:\n"
           "    chassis is Physics3D.Bodies.RigidBody:\n"
           "        hull is Physics3D.Charges.Box\n" +
           members;
}

std::string frictionMember(std::size_t i, const std::string& path)
{
    return "friction" + std::to_string(i) + "." + path;
}

TEST(Physics3DOrientedFriction, EveryDryFrictionCarryingATraitGainsItsMembers)
{
    std::vector<FrictionEntry> entries;
    for (const auto& row : orientedFrictionTraitRows()) {
        for (const auto& kind : dryFrictions) {
            entries.push_back({kind, modelPathOf(row.key), "", ""});
        }
    }
    BundleContext bundles;
    const auto root = bundles.load(sceneText(entries));
    bundles.expectNoErrors();
    ASSERT_TRUE(root);
    const auto traits = orientedFrictionTraitRows();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& row = traits[i / std::size(dryFrictions)];
        SCOPED_TRACE(row.key + " on " + entries[i].kind);
        const auto friction = root->resolveObjectPath("friction" + std::to_string(i));
        ASSERT_TRUE(friction);
        EXPECT_EQ(friction->getTypeNames().back(),
                  "velmora::Physics::Interactions::Dissipation::" + entries[i].kind);
        const auto listed = entryNames(*friction);
        for (const auto& name : entriesOf(row)) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
        }
        for (const auto& name : objectFieldsOf(row)) {
            EXPECT_TRUE(friction->resolveObjectPath(name)) << name;
        }
        EXPECT_TRUE(friction->getDynamic("secondary_coefficient").isReal());
        // The primary direction is the reference frame's x axis by default.
        EXPECT_EQ(velmora::Testing::valueAt(*friction, "primary_direction.x"), Any(1.0));
        EXPECT_EQ(velmora::Testing::valueAt(*friction, "primary_direction.y"), Any(0.0));
        EXPECT_EQ(velmora::Testing::valueAt(*friction, "primary_direction.z"), Any(0.0));
    }
}

TEST(Physics3DOrientedFriction, TheSecondaryCoefficientIsTheCoefficientUnlessTheModelSetsIt)
{
    struct Case {
        const char* title;
        std::string modelLines;
        std::string memberLines;
        double coefficient;
        double secondary;
    };
    const Case cases[]{
        {"nothing set: the dry friction's default", "", "", 0.5, 0.5},
        {"the model's coefficient", "    coefficient: 0.3\n", "", 0.3, 0.3},
        {"the member's coefficient over the model's", "    coefficient: 0.3\n",
         "        coefficient: 0.8\n", 0.8, 0.8},
        {"a secondary coefficient of the model", "    secondary_coefficient: 0.1\n",
         "        coefficient: 0.8\n", 0.8, 0.1},
        {"a secondary coefficient of the member", "    coefficient: 0.3\n",
         "        secondary_coefficient: 0.0\n", 0.3, 0.0},
    };
    std::vector<FrictionEntry> entries;
    for (const auto& row : orientedFrictionTraitRows()) {
        for (const auto& test : cases) {
            entries.push_back(
                {"DryBoxFriction", modelPathOf(row.key), test.modelLines, test.memberLines});
        }
    }
    BundleContext bundles;
    const auto root = bundles.load(sceneText(entries));
    bundles.expectNoErrors();
    ASSERT_TRUE(root);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Case& test = cases[i % std::size(cases)];
        SCOPED_TRACE(entries[i].trait + ": " + test.title);
        EXPECT_EQ(velmora::Testing::valueAt(*root, frictionMember(i, "coefficient")),
                  Any(test.coefficient));
        EXPECT_EQ(velmora::Testing::valueAt(*root, frictionMember(i, "secondary_coefficient")),
                  Any(test.secondary));
    }
}

TEST(Physics3DOrientedFriction, TheReferenceAndDirectionAreTheScenesObjectsAndValues)
{
    const std::string prefix = "Physics3D.Interactions.SurfaceContact.";
    const std::string direction = "        primary_direction: Math.Vec3.from_xyz(0, 1, 0)\n";
    const std::vector<FrictionEntry> entries{
        {"DryConeFriction", prefix + "BodyOrientedFrictionTrait", "",
         "        reference_body: chassis\n" + direction},
        {"DryConeFriction", prefix + "GeometryOrientedFrictionTrait", "",
         "        reference_geometry: chassis.hull\n" + direction},
    };
    const std::pair<const char*, const char*> references[]{
        {"reference_body", "chassis"},
        {"reference_geometry", "chassis.hull"},
    };
    BundleContext bundles;
    const auto root = bundles.load(sceneText(entries));
    bundles.expectNoErrors();
    ASSERT_TRUE(root);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [reference, target] = references[i];
        SCOPED_TRACE(reference);
        const auto object = root->resolveObjectPath(target);
        ASSERT_TRUE(object);
        EXPECT_EQ(root->resolveObjectPath(frictionMember(i, reference)), object);
        EXPECT_EQ(velmora::Testing::valueAt(*root, frictionMember(i, "primary_direction.x")),
                  Any(0.0));
        EXPECT_EQ(velmora::Testing::valueAt(*root, frictionMember(i, "primary_direction.y")),
                  Any(1.0));
    }
}

} // namespace
} // namespace velmora::Physics3D
