// The compliance and damping rules, the row lookup, the direction tables of the five joint kinds
// (checked against the axis each engine row acts on) and the slack parameters, on engine joints
// made in code and model objects loaded from text.

#include "kvovelmora/JointCompliance.h"

#include "Scenes.h"
#include "velmora/Physics/Interactions/Clearance/ConstantDistanceClearance.h"
#include "velmora/Physics/Interactions/Dissipation/DefaultDissipation.h"
#include "velmora/Physics/Interactions/Flexibility/LinearElastic.h"
#include "velmora/Physics3D/Interactions/Ball.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantCylindricalClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantHingeClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantLockClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantPrismaticClearance.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Flexibility/DefaultLockFlexibility.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/Lock.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"

#include "kvo/Defaults.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::Scenes;
using velmora::Core::Any;
using velmora::Core::Object;
namespace Interactions = velmora::Physics3D::Interactions;

// Expected for a stiffness of 0, where dividing would give infinity. The rule answers with a
// finite number, and the test of the rows below shows that such a row then loses its force instead
// of taking this compliance.
constexpr double largestFiniteCompliance = std::numeric_limits<double>::max();
// The compliance of a rigid model: very small but not zero. It is compared for exact equality both
// as the answer of the rule and as the value set on a row, so it must match the library's constant
// to the last bit.
constexpr double rigidRowCompliance = 2.220446049250313e-16;

// One model of each kind the rules tell apart, as members of one system.
const char* const complianceRulesScene = R"(Scene is Physics3D.System:
    rigid is Physics.Interactions.Flexibility.Rigid
    elastic is Physics.Interactions.Flexibility.LinearElastic:
        stiffness: 1e6
    soft is Physics.Interactions.Flexibility.LinearElastic:
        stiffness: 1e4
    free is Physics.Interactions.Flexibility.LinearElastic:
        stiffness: 0
    infinite is Physics.Interactions.Flexibility.LinearElastic:
        stiffness: Math.INF
    negative is Physics.Interactions.Flexibility.LinearElastic:
        stiffness: -1e6
    patch is Physics.Interactions.SurfaceContact.PatchElasticity:
        stiffness: 2e6
    plain is Physics.Interactions.Flexibility.DefaultFlexibility
    relaxation is Physics.Interactions.Dissipation.ConstraintRelaxationTimeDamping:
        relaxation_time: 0.05
    mechanical is Physics.Interactions.Dissipation.MechanicalDamping:
        damping_constant: 100
    infinite_mechanical is Physics.Interactions.Dissipation.MechanicalDamping:
        damping_constant: Math.INF
    annotated_mechanical is Physics.Interactions.Dissipation.MechanicalDamping:
        .kvo_relaxation_time: 0.1
        damping_constant: 100
    annotated is Physics.Interactions.Dissipation.DefaultDissipation:
        .kvo_relaxation_time: 0.1
    annotated_twice is Physics.Interactions.Dissipation.DefaultDissipation:
        .kvo_relaxation_time: 0.1
    annotated_text is Physics.Interactions.Dissipation.DefaultDissipation:
        .kvo_relaxation_time: "0.1"
    annotated_huge is Physics.Interactions.Dissipation.DefaultDissipation:
        .kvo_relaxation_time: 1e999
    viscous is Physics.Interactions.Dissipation.ConstantViscousSurfaceFriction:
        .kvo_relaxation_time: 0.3
        viscosity: 2
)";

// GoogleTest makes a new fixture for each test, so the scene is loaded afresh each time. A test
// may therefore change a model, as the damping test does when it adds an annotation, without
// disturbing the others.
class JointComplianceTest : public ::testing::Test {
protected:
    template <typename Model>
    std::shared_ptr<Model> member(const std::string& path) const
    {
        // An empty path stands for having no model, so a table row can ask for the null case in
        // the same way as it names a member of the scene.
        if (path.empty()) {
            return nullptr;
        }
        auto model = std::dynamic_pointer_cast<Model>(scene->resolveObjectPath(path));
        // A path that is misspelt or leads to another kind gives null, which the rules take for an
        // absent model. The expectation reports the path, so such a slip is not mistaken for a row
        // that wants no model. It cannot be an ASSERT, because those return without a value and
        // this function returns one.
        EXPECT_TRUE(model) << path;
        return model;
    }

    // Asks for the common base, so the same call fetches the rigid, elastic, patch and plain
    // models. The rule under test has to find out the actual kind by itself.
    FlexibilityPtr flexibility(const std::string& path) const
    {
        return member<velmora::Physics::Interactions::Flexibility::DefaultFlexibility>(path);
    }

    DissipationPtr dissipation(const std::string& path) const
    {
        return member<velmora::Physics::Interactions::Dissipation::DefaultDissipation>(path);
    }

    // Must stay declared before the scene: members are initialized in the order of their
    // declaration, and the scene's initializer already calls this loader.
    Scenes scenes;
    std::shared_ptr<Object> scene = scenes.load(complianceRulesScene);
};

// For an elastic model the compliance is 1 divided by the stiffness: 1e6 gives 1e-6, the patch's
// 2e6 gives 5e-7, and a negative stiffness keeps its sign. A default model, like no model, gives
// no number at all, which is not the same as a compliance of 0.
TEST_F(JointComplianceTest, TheComplianceRule)
{
    struct Case {
        const char* flexibility;
        std::optional<double> compliance;
    };
    const Case cases[]{
        {"", std::nullopt}, {"plain", std::nullopt},           {"rigid", rigidRowCompliance},
        {"elastic", 1e-6},  {"free", largestFiniteCompliance}, {"negative", -1e-6},
        {"patch", 5e-7},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.flexibility);
        EXPECT_EQ(complianceFromFlexibility(flexibility(row.flexibility)), row.compliance);
    }
    // NaN is tested apart from the table because it is unequal even to itself, so the comparison
    // in the loop would fail on a correct answer.
    auto unknown = std::make_shared<velmora::Physics::Interactions::Flexibility::LinearElastic>();
    unknown->setDynamic("stiffness", Any(std::nan("")));
    const auto compliance = complianceFromFlexibility(unknown);
    // Stops the test before the empty optional would be read. The rule is expected to pass NaN on
    // as a value, not to answer that there is none; what becomes of it is decided where the row is
    // set.
    ASSERT_TRUE(compliance);
    EXPECT_TRUE(std::isnan(*compliance));
}

// Three sources of damping, in order. A relaxation time is taken as it is, whatever the
// flexibility. A mechanical damping constant is divided by the stiffness. For other kinds the
// annotation kvo_relaxation_time counts, but the rigid model and the one of stiffness 0 get
// nothing from it.
TEST_F(JointComplianceTest, TheDampingRule)
{
    struct Case {
        const char* dissipation;
        const char* flexibility;
        std::optional<double> damping;
    };
    // Worked through: 100 over 1e4 gives 0.01, 100 over -1e6 gives -1e-4 and 100 over infinity
    // gives 0, while infinity over infinity is NaN and yields no damping. The annotated mechanical
    // model gives 0.01 and not 0.1, so the model's own constant wins over the annotation. An
    // annotation holding text, or 1e999, which is beyond the range of a double, is ignored.
    const Case cases[]{
        {"relaxation", "rigid", 0.05},
        {"relaxation", "", 0.05},
        {"relaxation", "free", 0.05},
        {"mechanical", "soft", 0.01},
        {"mechanical", "negative", -1e-4},
        {"mechanical", "rigid", std::nullopt},
        {"mechanical", "free", std::nullopt},
        {"mechanical", "plain", std::nullopt},
        {"mechanical", "", std::nullopt},
        {"mechanical", "infinite", 0.0},
        // What the export writes for a rigid row with damping: the quotient is no number.
        {"infinite_mechanical", "infinite", std::nullopt},
        {"annotated_mechanical", "soft", 0.01},
        {"annotated", "soft", 0.1},
        {"annotated", "patch", 0.1},
        {"viscous", "soft", 0.3},
        {"annotated", "rigid", std::nullopt},
        {"annotated", "free", std::nullopt},
        {"annotated_twice", "soft", std::nullopt},
        {"annotated_text", "soft", std::nullopt},
        {"annotated_huge", "soft", std::nullopt},
        {"", "soft", std::nullopt},
        {"", "", std::nullopt},
    };
    // Model text keeps one annotation of a key per object; a second one comes only from code.
    const auto twice = dissipation("annotated_twice");
    // Adds the annotation already present once more, so the key is there twice with the same
    // value. The rule then gives nothing even though the two agree. The scene and the table share
    // this object, so the change must be made before the loop looks it up.
    twice->addAnnotation(twice->findAnnotations("kvo_relaxation_time").front());
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.dissipation) + " with " + row.flexibility);
        EXPECT_EQ(
            dampingFromDissipation(dissipation(row.dissipation), flexibility(row.flexibility)),
            row.damping);
    }
}

// A degree of freedom is a running number over the rows of all elementary constraints, taken in
// order. The lookup turns it into one elementary constraint and the row within it.
TEST_F(JointComplianceTest, DegreesOfFreedomCountRowsOverTheElementaryConstraints)
{
    kvo::HingeRef hinge = new kvo::Hinge(nullptr, nullptr, nullptr, nullptr);
    // The table below relies on this split, so the test stops here if the engine builds its hinge
    // otherwise. The first constraint holds three rows and the second holds two, five in all.
    ASSERT_EQ(hinge->getNumElementaryConstraints(), 2u);
    struct Case {
        std::size_t dof;
        std::size_t elementary;
        std::size_t row;
    };
    // Numbers 0 to 2 fall in the first constraint. For 3 its three rows are taken off, leaving row
    // 0 of the second, and 4 leaves row 1. The values 2 and 3 sit on either side of the border,
    // where a count that is off by one would show.
    const Case cases[]{{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {4, 1, 1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.dof);
        const auto found = findElementaryConstraintForDof(*hinge, row.dof);
        ASSERT_TRUE(found);
        // Compares the objects themselves, not their contents, so the lookup must return the
        // hinge's own constraint. Otherwise values set through the result would not reach the
        // hinge.
        EXPECT_EQ(found->elementary, hinge->getElementaryConstraint(row.elementary));
        EXPECT_EQ(found->row, row.row);
    }
    // With five rows the last number is 4, so 5 is the first one outside; 500 shows that a number
    // far outside ends the search as well.
    EXPECT_FALSE(findElementaryConstraintForDof(*hinge, 5));
    EXPECT_FALSE(findElementaryConstraintForDof(*hinge, 500));

    // Beyond the rows nothing is set and nothing fails.
    applyDofFlexibility(*hinge, 5, flexibility("elastic"));
    // A relaxation time needs no flexibility, as the damping table shows, so the null passed here
    // is not what keeps the damping away. Only the row number can be the reason that nothing is
    // set.
    applyDofDissipation(*hinge, 5, dissipation("relaxation"), nullptr);
    for (std::size_t row = 0; row < hinge->getNumRows(); ++row) {
        EXPECT_EQ(hinge->getCompliance(row), kvo::defaults::rowCompliance);
        EXPECT_EQ(hinge->getDamping(row), kvo::defaults::rowDamping);
    }
}

// A compliance the engine can hold is set; an infinitely soft row transmits no force instead.
TEST_F(JointComplianceTest, RowsTakeTheComplianceOrLoseTheirForce)
{
    // Made in code, since the scene text has no member with a stiffness that is not a number.
    auto unknown = std::make_shared<velmora::Physics::Interactions::Flexibility::LinearElastic>();
    unknown->setDynamic("stiffness", Any(std::nan("")));
    auto tiny = std::make_shared<velmora::Physics::Interactions::Flexibility::LinearElastic>();
    // A stiffness that is not zero but so small that its inverse, about 1e320, is beyond the
    // largest double of about 1.8e308. The quotient becomes infinite, so this case reaches the
    // same end as stiffness 0 by another way.
    tiny->setDynamic("stiffness", Any(1e-320));
    // The force range the engine gives a new row. Finding it again after the call shows that the
    // row still transmits force.
    const kvo::RangeReal unlimited(kvo::defaults::forceRangeLower, kvo::defaults::forceRangeUpper);
    struct Case {
        const char* title;
        FlexibilityPtr flexibility;
        double compliance;
        kvo::RangeReal forceRange;
    };
    // There are three outcomes. A usable compliance is set and the range stays. A compliance too
    // large or not a number leaves the engine's own compliance and sets the range to 0 to 0, so
    // the row carries no force. A model without a number, or no model, changes neither.
    const Case cases[]{
        {"rigid", flexibility("rigid"), rigidRowCompliance, unlimited},
        {"elastic", flexibility("elastic"), 1e-6, unlimited},
        {"negative", flexibility("negative"), -1e-6, unlimited},
        {"stiffness 0", flexibility("free"), kvo::defaults::rowCompliance, {0.0, 0.0}},
        {"stiffness NaN", unknown, kvo::defaults::rowCompliance, {0.0, 0.0}},
        {"infinite compliance", tiny, kvo::defaults::rowCompliance, {0.0, 0.0}},
        {"no number", flexibility("plain"), kvo::defaults::rowCompliance, unlimited},
        {"no model", nullptr, kvo::defaults::rowCompliance, unlimited},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // Two rows, of which the second is the one changed. A function that ignored its row
        // argument and wrote to the first would fail both on the row it missed and on the one it
        // touched.
        kvo::ElementaryConstraintRef elementary =
            new kvo::ElementaryConstraint({kvo::Dof{kvo::Dof::TRANSLATIONAL, kvo::Dof::NORMAL},
                                           kvo::Dof{kvo::Dof::TRANSLATIONAL, kvo::Dof::CROSS}});
        // The function takes a plain pointer, which is null in the row without a model.
        applyRowFlexibility(*elementary, 1, row.flexibility.get());
        EXPECT_EQ(elementary->getCompliance(1), row.compliance);
        EXPECT_EQ(elementary->getForceRange(1), row.forceRange);
        // The other row keeps the engine's values.
        EXPECT_EQ(elementary->getCompliance(0), kvo::defaults::rowCompliance);
        EXPECT_EQ(elementary->getForceRange(0), unlimited);
    }
}

// The direction of a row, as the model names it, from the axis the engine row acts on.
std::string rowDirectionName(const kvo::Dof& dof)
{
    // The place in this list is the engine's axis value, so the order must follow that of the
    // engine's axis constants. A translational row on the cross axis gives "along_cross" and a row
    // of the other kind on the same axis gives "around_cross".
    static const char* const axes[]{"normal", "cross", "main"};
    return std::string(dof.kind == kvo::Dof::TRANSLATIONAL ? "along_" : "around_") + axes[dof.axis];
}

// Each direction a stiffness and a damping constant of its own.
const std::map<std::string, double> directionStiffnesses{
    {"along_normal", 1e3},  {"along_cross", 2e3},   {"along_main", 4e3},
    {"around_normal", 8e3}, {"around_cross", 16e3}, {"around_main", 32e3}};
const std::map<std::string, double> directionDampingConstants{
    {"along_normal", 1},  {"along_cross", 3},   {"along_main", 5},
    {"around_normal", 7}, {"around_cross", 11}, {"around_main", 13}};

// A mate of `kind` whose every direction is elastic and mechanically damped.
std::string softenedMateText(const std::string& kind, const std::vector<std::string>& directions)
{
    // The spaces at the start of the lines carry the nesting of the model text: the mate at 4, its
    // two models at 8, their directions at 12 and the numbers at 16. A line moved by a level would
    // belong to another object.
    std::string flexibility =
        "        flexibility becomes Physics3D.Interactions.Flexibility.Default" + kind +
        "Flexibility:\n";
    std::string dissipation =
        "        dissipation becomes Physics3D.Interactions.Dissipation.Default" + kind +
        "Dissipation:\n";
    // Gives each listed direction an entry in both models. The lookup with at() throws for a name
    // missing from the maps, so a mistyped direction stops the test instead of writing a zero.
    // std::to_string keeps six decimals, which loses nothing for these whole numbers.
    for (const auto& direction : directions) {
        flexibility +=
            "            " + direction +
            " becomes Physics.Interactions.Flexibility.LinearElastic:\n" +
            "                stiffness: " + std::to_string(directionStiffnesses.at(direction)) +
            "\n";
        dissipation += "            " + direction +
                       " becomes Physics.Interactions.Dissipation.MechanicalDamping:\n" +
                       "                damping_constant: " +
                       std::to_string(directionDampingConstants.at(direction)) + "\n";
    }
    return "    mate is Physics3D.Interactions." + kind + ":\n" + flexibility + dissipation;
}

// Makes an engine joint in code and applies the model mate's flexibility and dissipation to it.
template <typename Joint, typename Mate>
kvo::ConstraintRef jointSoftenedBy(const std::shared_ptr<Object>& model)
{
    // The four nulls make a joint without bodies or frames, which is enough here because the test
    // reads the parameters of the rows and never steps a simulation.
    kvo::ref_ptr<Joint> joint = new Joint(nullptr, nullptr, nullptr, nullptr);
    // The model must really be a Mate, since the result of the cast is used at once. That holds as
    // long as a table row names the same kind in its text and in its template arguments. Joint is
    // the static type here, so the call is resolved separately for each joint kind.
    applyFlexibilityAndDissipation(*joint, *std::dynamic_pointer_cast<Mate>(model));
    return joint;
}

// Every named direction lands on the engine row that acts on that direction, for each kind and
// its slack kind alike.
TEST(JointDirections, EachDirectionLandsOnTheRowOfItsAxis)
{
    using Apply = kvo::ConstraintRef (*)(const std::shared_ptr<Object>&);
    // The two function pointers have one common signature, which lets a single table hold
    // instances of the template for different joint and mate types.
    struct Case {
        std::string kind;
        std::vector<std::string> directions;
        Apply plain;
        Apply slack;
    };
    // The directions are listed in the order of the engine's rows, which differs between kinds:
    // the hinge starts with its "along" rows, the cylindrical joint with its "around" rows.
    // Directions in which a joint moves freely are absent, such as "around_main" for the hinge and
    // "along_main" for the prismatic joint. The ball has no slack joint here, so its row names the
    // same function twice.
    const Case cases[]{
        {"Ball",
         {"along_normal", "along_cross", "along_main"},
         &jointSoftenedBy<kvo::BallJoint, Interactions::Ball>,
         &jointSoftenedBy<kvo::BallJoint, Interactions::Ball>},
        {"Cylindrical",
         {"around_normal", "around_cross", "along_normal", "along_cross"},
         &jointSoftenedBy<kvo::CylindricalJoint, Interactions::Cylindrical>,
         &jointSoftenedBy<kvo::SlackCylindricalJoint, Interactions::Cylindrical>},
        {"Hinge",
         {"along_normal", "along_cross", "along_main", "around_normal", "around_cross"},
         &jointSoftenedBy<kvo::Hinge, Interactions::Hinge>,
         &jointSoftenedBy<kvo::SlackHingeJoint, Interactions::Hinge>},
        {"Lock",
         {"along_normal", "along_cross", "along_main", "around_normal", "around_cross",
          "around_main"},
         &jointSoftenedBy<kvo::LockJoint, Interactions::Lock>,
         &jointSoftenedBy<kvo::SlackLockJoint, Interactions::Lock>},
        {"Prismatic",
         {"around_normal", "around_cross", "around_main", "along_normal", "along_cross"},
         &jointSoftenedBy<kvo::Prismatic, Interactions::Prismatic>,
         &jointSoftenedBy<kvo::SlackPrismaticJoint, Interactions::Prismatic>},
    };
    Scenes scenes;
    for (const auto& row : cases) {
        const auto scene = scenes.load("Scene is Physics3D.System:\n" +
                                       softenedMateText(row.kind, row.directions));
        // The plain and the slack joint are both softened by this one model, so a difference
        // between them can only come from the joint.
        const auto model = scene->resolveObjectPath("mate");
        for (const bool slack : {false, true}) {
            SCOPED_TRACE(row.kind + (slack ? " (slack)" : ""));
            const kvo::ConstraintRef joint = (slack ? row.slack : row.plain)(model);
            // Stops the test when the counts differ, because the loop below uses the row number as
            // an index into the list of directions.
            ASSERT_EQ(joint->getNumRows(), row.directions.size());
            for (std::size_t dof = 0; dof < joint->getNumRows(); ++dof) {
                // The direction is read from the engine's own description of the row and only then
                // compared with the table. The expected numbers are looked up by that name, so
                // they belong to the axis the row truly acts on even if the table's order is
                // wrong.
                const auto found = findElementaryConstraintForDof(*joint, dof);
                ASSERT_TRUE(found);
                const std::string direction =
                    rowDirectionName(found->elementary->getDof(found->row));
                SCOPED_TRACE(direction);
                EXPECT_EQ(direction, row.directions[dof]);
                // The compliance is the inverse of the stiffness, 0.0005 for "along_cross". The
                // scene text and the division may round, so a difference of a few units in the
                // last place is allowed.
                EXPECT_DOUBLE_EQ(joint->getCompliance(dof),
                                 1.0 / directionStiffnesses.at(direction));
                // The damping is the constant over the stiffness of the same direction, 3/2000 =
                // 0.0015 for "along_cross". A constant paired with the stiffness of another
                // direction would give a different quotient.
                EXPECT_DOUBLE_EQ(joint->getDamping(dof), directionDampingConstants.at(direction) /
                                                             directionStiffnesses.at(direction));
            }
        }
    }
}

// A mate made in code has no models at all, and a model of another joint kind carries no
// direction for this one: nothing is set and nothing fails.
TEST(JointDirections, AbsentModelsAndModelsOfAnotherKindSetNothing)
{
    auto elastic = std::make_shared<velmora::Physics::Interactions::Flexibility::LinearElastic>();
    elastic->setDynamic("stiffness", Any(1e3));
    auto lockFlexibility = std::make_shared<Interactions::Flexibility::DefaultLockFlexibility>();
    // The name "along_normal" is one a hinge has as well. The model is thus refused for being a
    // lock's, not for lacking a direction that fits.
    lockFlexibility->setDynamic("along_normal", Any(std::shared_ptr<Object>(elastic)));
    Interactions::Hinge otherKind;
    otherKind.setDynamic("flexibility", Any(std::shared_ptr<Object>(lockFlexibility)));
    const Interactions::Hinge noModels;
    for (const Interactions::Hinge* mate :
         std::array<const Interactions::Hinge*, 2>{&otherKind, &noModels}) {
        // A new hinge for each mate, so that a value set through the first mate could not be
        // blamed on the second.
        kvo::HingeRef hinge = new kvo::Hinge(nullptr, nullptr, nullptr, nullptr);
        applyFlexibilityAndDissipation(*hinge, *mate);
        for (std::size_t row = 0; row < hinge->getNumRows(); ++row) {
            // Both values must still be the engine's defaults, so neither a rigid compliance nor a
            // zero may be written in place of a missing model.
            EXPECT_EQ(hinge->getCompliance(row), kvo::defaults::rowCompliance);
            EXPECT_EQ(hinge->getDamping(row), kvo::defaults::rowDamping);
        }
    }
}

// The distances go into the joint's vector in the order normal, cross, main, and the angle is a
// single number for all axes. The four kinds are checked in turn, then a clearance without fields
// and one that is refused.
TEST(JointClearance, SlackJointsTakeTheirPlayFromTheConstantClearance)
{
    Scenes scenes;
    const auto scene = scenes.load(R"(Scene is Physics3D.System:
    prismatic is Physics3D.Interactions.Clearance.ConstantPrismaticClearance:
        along_normal.distance: 0.001
        along_cross.distance: 0.002
        around_all_axes.angle: 0.01
    cylindrical is Physics3D.Interactions.Clearance.ConstantCylindricalClearance:
        along_cross.distance: 0.5
    hinge is Physics3D.Interactions.Clearance.ConstantHingeClearance:
        along_normal.distance: 0.1
        along_cross.distance: 0.2
        along_main.distance: 0.3
        around_all_axes.angle: 0.04
    lock is Physics3D.Interactions.Clearance.ConstantLockClearance:
        along_main.distance: 0.7
        around_all_axes.angle: 0.02
)");
    namespace C = Interactions::Clearance;
    // Returns the plain object, so each use casts it to the clearance kind it needs. The cast
    // result is used at once, which requires that the name in the scene and the type in the call
    // agree.
    const auto clearance = [&](const std::string& path) { return scene->resolveObjectPath(path); };

    kvo::SlackPrismaticJointRef prismatic =
        new kvo::SlackPrismaticJoint(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(applySlackParameters(
        *prismatic,
        *std::dynamic_pointer_cast<C::ConstantPrismaticClearance>(clearance("prismatic"))));
    // Two distances only, normal then cross, because a prismatic joint slides along its main axis
    // and has no play to limit there.
    EXPECT_EQ(prismatic->getSlackDistances(), kvo::Vec2(0.001, 0.002));
    EXPECT_EQ(prismatic->getSlackAngle(), 0.01);

    kvo::SlackCylindricalJointRef cylindrical =
        new kvo::SlackCylindricalJoint(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(applySlackParameters(
        *cylindrical,
        *std::dynamic_pointer_cast<C::ConstantCylindricalClearance>(clearance("cylindrical"))));
    // The text gives the cross distance alone. The normal distance and the angle are missing and
    // count as 0, and 0.5 must stay in the second place rather than move up to the first.
    EXPECT_EQ(cylindrical->getSlackDistances(), kvo::Vec2(0.0, 0.5));
    EXPECT_EQ(cylindrical->getSlackAngle(), 0.0);

    kvo::SlackHingeJointRef hinge = new kvo::SlackHingeJoint(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(applySlackParameters(
        *hinge, *std::dynamic_pointer_cast<C::ConstantHingeClearance>(clearance("hinge"))));
    EXPECT_EQ(hinge->getSlackDistances(), kvo::Vec3(0.1, 0.2, 0.3));
    EXPECT_EQ(hinge->getSlackAngle(), 0.04);

    kvo::SlackLockJointRef lock = new kvo::SlackLockJoint(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(applySlackParameters(
        *lock, *std::dynamic_pointer_cast<C::ConstantLockClearance>(clearance("lock"))));
    // Only the main distance is given, so it has to land in the third place with zeros before it.
    EXPECT_EQ(lock->getSlackDistances(), kvo::Vec3(0.0, 0.0, 0.7));
    EXPECT_EQ(lock->getSlackAngle(), 0.02);

    // A clearance made in code has no fields at all: no play. A negative distance is refused
    // and changes nothing.
    kvo::SlackHingeJointRef empty = new kvo::SlackHingeJoint(nullptr, nullptr, nullptr, nullptr);
    // Having no fields is not a failure: the call answers true and the joint is left with zero
    // distances.
    EXPECT_TRUE(applySlackParameters(*empty, C::ConstantHingeClearance()));
    EXPECT_EQ(empty->getSlackDistances(), kvo::Vec3());
    auto negative =
        std::make_shared<velmora::Physics::Interactions::Clearance::ConstantDistanceClearance>();
    negative->setDynamic("distance", Any(-0.1));
    C::ConstantHingeClearance refused;
    // Only the main direction is set, so the normal and cross distances of this clearance are
    // missing and would count as 0.
    refused.setDynamic("along_main", Any(std::shared_ptr<Object>(negative)));
    // Applied to the hinge that already holds 0.1, 0.2 and 0.3, not to a new one. Had the function
    // written the other distances before meeting the negative one, the first two would now be 0,
    // so the comparison below shows that the values are checked before any is set.
    EXPECT_FALSE(applySlackParameters(*hinge, refused));
    EXPECT_EQ(hinge->getSlackDistances(), kvo::Vec3(0.1, 0.2, 0.3));
}

} // namespace
} // namespace kvovelmora
