// The oriented-friction traits on the dry frictions of the Physics bundle: the members a friction
// gains by carrying one (read by name, as the engine side reads them), their defaults (the
// secondary coefficient is the friction's own coefficient unless the model sets it, so that an
// oriented friction that leaves it unset keeps its coefficient across the primary direction),
// and references to the objects of a scene.

#include "ClassTable.h"
#include "Physics3DTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora::Physics3D {
namespace {

using Core::Any;
using Testing::BundleContext;
using Testing::entriesOf;
using Testing::entryNames;
using Testing::modelPathOf;
using Testing::objectFieldsOf;
using Testing::orientedFrictionTraitRows;

const char* const dryFrictions[] = {
    "DefaultDryFriction",
    "DryBoxFriction",
    "DryConeFriction",
    "DryScaleBoxFriction",
    "DryConstantNormalForceFriction",
    "DryDepthScaledConstantNormalForceFriction",
};

// A friction model of the kind carrying the trait, and a scene with a body holding a box; the
// scene's `friction` member is of that model, with the member lines given.
std::string sceneText(const std::string& kind, const std::string& trait,
                      const std::string& modelLines, const std::string& memberLines)
{
    return "Oriented is Physics.Interactions.Dissipation." + kind + ":\n    with " + trait + "\n" +
           modelLines +
           "\nScene is Physics3D.System:\n"
           "    chassis is Physics3D.Bodies.RigidBody:\n"
           "        hull is Physics3D.Charges.Box\n"
           "    friction is Oriented" +
           (memberLines.empty() ? "\n" : ":\n" + memberLines);
}

TEST(Physics3DOrientedFriction, EveryDryFrictionCarryingATraitGainsItsMembers)
{
    for (const auto& row : orientedFrictionTraitRows()) {
        for (const char* kind : dryFrictions) {
            SCOPED_TRACE(row.key + " on " + kind);
            BundleContext bundles;
            const auto root = bundles.load(sceneText(kind, modelPathOf(row.key), "", ""));
            bundles.expectNoErrors();
            ASSERT_TRUE(root);
            const auto friction = root->resolveObjectPath("friction");
            ASSERT_TRUE(friction);
            EXPECT_EQ(friction->getTypeNames().back(),
                      "velmora::Physics::Interactions::Dissipation::" + std::string(kind));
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
    for (const auto& row : orientedFrictionTraitRows()) {
        for (const auto& test : cases) {
            SCOPED_TRACE(row.key + ": " + test.title);
            BundleContext bundles;
            const auto root = bundles.load(sceneText("DryBoxFriction", modelPathOf(row.key),
                                                     test.modelLines, test.memberLines));
            bundles.expectNoErrors();
            ASSERT_TRUE(root);
            EXPECT_EQ(velmora::Testing::valueAt(*root, "friction.coefficient"),
                      Any(test.coefficient));
            EXPECT_EQ(velmora::Testing::valueAt(*root, "friction.secondary_coefficient"),
                      Any(test.secondary));
        }
    }
}

TEST(Physics3DOrientedFriction, TheReferenceAndDirectionAreTheScenesObjectsAndValues)
{
    struct Case {
        std::string trait;
        std::string reference;
        std::string target;
    };
    const std::string prefix = "Physics3D.Interactions.SurfaceContact.";
    const Case cases[]{
        {prefix + "BodyOrientedFrictionTrait", "reference_body", "chassis"},
        {prefix + "GeometryOrientedFrictionTrait", "reference_geometry", "chassis.hull"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.trait);
        BundleContext bundles;
        const auto root = bundles.load(
            sceneText("DryConeFriction", test.trait, "",
                      "        " + test.reference + ": " + test.target +
                          "\n        primary_direction: Math.Vec3.from_xyz(0, 1, 0)\n"));
        bundles.expectNoErrors();
        ASSERT_TRUE(root);
        const auto target = root->resolveObjectPath(test.target);
        ASSERT_TRUE(target);
        EXPECT_EQ(root->resolveObjectPath("friction." + test.reference), target);
        EXPECT_EQ(velmora::Testing::valueAt(*root, "friction.primary_direction.x"), Any(0.0));
        EXPECT_EQ(velmora::Testing::valueAt(*root, "friction.primary_direction.y"), Any(1.0));
    }
}

} // namespace
} // namespace velmora::Physics3D
