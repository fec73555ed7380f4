// What the exporter writes of the simulation's materials and contact materials.

#include "ExportSupport.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/AutoInit.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvoSDK/Simulation.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::memberTexts;
using test::model;
using test::modelNames;
using test::printed;

// Gives each test a simulation with two materials and an assembly that starts empty. No geometry
// uses the materials, so the tests show that the exporter takes them from the material manager and
// not from the bodies. The tests look at the exported document itself, without loading it again.
class ExportMaterials : public ::testing::Test {
protected:
    ExportMaterials()
    {
        // Steel gets fixed values so that its members can be compared as text; rubber keeps the
        // engine's defaults. The order of the two add calls matters, because the models are
        // expected in the order steel, rubber.
        steel->getBulkMaterial()->setDensity(7800);
        steel->getBulkMaterial()->setYoungsModulus(2e11);
        simulation->getMaterialManager()->add(steel.get());
        simulation->getMaterialManager()->add(rubber.get());
    }

    // The contact material of steel and rubber, added to the simulation.
    kvo::ContactMaterial* addContact()
    {
        // Replaces the contact held by the fixture, so contactName gives the uuid of the newest
        // one. The material goes to whichever simulation the fixture holds at that moment, which
        // lets a test swap the simulation before it calls this.
        contact = new kvo::ContactMaterial(steel.get(), rubber.get());
        simulation->getMaterialManager()->add(contact.get());
        return contact.get();
    }

    velmora::DocPtr
    exportScene(KvoToVelmoraMaterialNamingRule rule = KvoToVelmoraMaterialNamingRule::KVO_NAME)
    {
        // A new exporter for each call, so a test can export several times, with another rule or
        // another simulation, and each document is built from the start.
        KvoToVelmoraMapper exporter(simulation.get(), KvoToVelmoraTrimeshMode::INLINE, 6, false,
                                    false, rule);
        return exporter.assemblyToDocument(assembly);
    }

    // A contact material's model is named by its uuid. Call addContact first: until then contact
    // is an empty reference and there is no uuid to ask for.
    std::string contactName() const { return contact->getUuid().str(); }
    // A name holding "-" printed: between backquotes.
    static std::string quoted(const std::string& name) { return "`" + name + "`"; }

    // Declared first so that it is built before the engine objects below and destroyed after them.
    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("Root"));
    kvo::MaterialRef steel = new kvo::Material(kvo::Name("steel.hard"));
    kvo::MaterialRef rubber = new kvo::Material(kvo::Name("rubber"));
    // Empty until addContact is called, so the tests about materials alone export none.
    kvo::ContactMaterialRef contact;
};

TEST_F(ExportMaterials, EachMaterialIsAConstantModelWhoseUniqueNameFollowsTheRule)
{
    // The expected unique names include the quotation marks of the printed string. The uuid is
    // known only at run time, so the table is built inside the test, from the fixture's own steel.
    const struct {
        KvoToVelmoraMaterialNamingRule rule;
        std::string uniqueName;
    } cases[] = {
        {KvoToVelmoraMaterialNamingRule::KVO_NAME, "\"steel.hard\""},
        {KvoToVelmoraMaterialNamingRule::KVO_UUID, "\"" + steel->getUuid().str() + "\""},
        {KvoToVelmoraMaterialNamingRule::VELMORA_NAME, "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uniqueName);
        const auto document = exportScene(c.rule);
        // The model is found as steel_hard under all three rules: the rule changes the unique_name
        // member, not the name of the model.
        const auto material = model(document, "steel_hard");
        ASSERT_TRUE(material);
        // 49 is the length of the expected text, "const steel_hard is " with 20 characters and the
        // type name with 29. Cutting there leaves out the members, which are compared next.
        EXPECT_EQ(printed(material).substr(0, 49),
                  "const steel_hard is Physics.Charges.LinearElastic");
        EXPECT_EQ(
            memberTexts(material),
            (std::vector<std::string>{"density: 7800.000000", "youngs_modulus: 200000000000.000000",
                                      "unique_name: " + c.uniqueName}));
    }
}

TEST_F(ExportMaterials, ATakenMaterialNameFallsBackToTheNameWithTheUuid)
{
    // Added after the fixture's rubber, so the first one keeps the plain name and this one has to
    // take the longer name with its uuid.
    const kvo::MaterialRef second = new kvo::Material(kvo::Name("rubber"));
    simulation->getMaterialManager()->add(second.get());
    // The capture has to exist before the export, since the warning is logged while the names are
    // given out.
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto document = exportScene();
    const auto fallback = "rubber_" + second->getUuid().str();
    // The materials come in the order they were added and the root system comes last. The exact
    // list also shows that the clash drops neither of the two rubbers.
    EXPECT_EQ(modelNames(document),
              (std::vector<std::string>{"steel_hard", "rubber", fallback, "Root"}));
    EXPECT_TRUE(
        capture.contains("Duplicate model name detected for rubber, falling back to " + fallback));
}

TEST_F(ExportMaterials, AContactMaterialIsAContactModelAFrictionModelAndARootMember)
{
    auto* c = addContact();
    c->setRestitution(0.25);
    c->setTangentialRestitution(0.5);
    c->setYoungsModulus(1e8);
    // The exported damping constant is this value times the Young's modulus: 0.05 * 1e8 = 5e6,
    // printed as 5000000.000000 below.
    c->setDamping(0.05);
    c->setFrictionCoefficient(0.4);
    // The force is zero and the distance is not, so the expected members hold a clearance of 0.001
    // but no adhesion.
    c->setAdhesion(0, 0.001);
    c->setUseContactAreaApproach(true);
    const auto document = exportScene();
    const auto name = contactName();
    const auto names = modelNames(document);
    // An assertion and not an expectation, because the lines below index into the list: two
    // materials, the friction model, the contact model and the root system.
    ASSERT_EQ(names.size(), 5U);
    EXPECT_EQ(names[2], "DefaultDryFriction" + name);
    EXPECT_EQ(names[3], name);
    EXPECT_EQ(printed(model(document, names[2])),
              quoted("DefaultDryFriction" + name) +
                  " is Physics.Interactions.Dissipation.DefaultDryFriction:\n"
                  "    .kvo_friction_solve_type: \"DIRECT\"\n\n");
    // The whole list is compared, so an additional member or another order fails as well. The
    // contact area approach set above is what makes the flexibility a PatchElasticity.
    EXPECT_EQ(
        memberTexts(model(document, name)),
        (std::vector<std::string>{
            "material_1: steel_hard", "material_2: rubber", "tangential_restitution: 0.500000",
            "normal_restitution: 0.250000",
            "clearance becomes Physics.Interactions.Clearance.ConstantDistanceClearance:\n"
            "    distance: 0.001000",
            "normal_flexibility becomes Physics.Interactions.SurfaceContact.PatchElasticity:\n"
            "    stiffness: 100000000.000000",
            "dissipation becomes Physics.Interactions.Dissipation.MechanicalDamping:\n"
            "    damping_constant: 5000000.000000",
            "friction becomes " + quoted("DefaultDryFriction" + name) +
                ":\n    coefficient: 0.400000"}));
    EXPECT_EQ(memberTexts(model(document, names[4])).back(), quoted(name) + " is " + quoted(name));
}

TEST_F(ExportMaterials, AdhesionOnlyWithAPositiveForceAndNoNaNDampingOfARigidContact)
{
    // The reverse of the adhesion in the test above: a force of 3 without a distance gives an
    // adhesion member, at index 4 where the clearance stood there, so the flexibility and the
    // dissipation keep the indexes 5 and 6.
    auto* c = addContact();
    c->setAdhesion(3, 0);
    // Infinity times a damping of 0 would be NaN in floating point, so the product used for
    // ordinary contacts cannot be written here. The stiffness is expected as Math.INF and the
    // damping constant as a plain zero.
    c->setYoungsModulus(std::numeric_limits<double>::infinity());
    c->setDamping(0);
    // Without the contact area approach the flexibility is a PointwiseElasticity instead of a
    // PatchElasticity.
    c->setUseContactAreaApproach(false);
    const auto texts = memberTexts(model(exportScene(), contactName()));
    EXPECT_EQ(texts[4], "adhesion becomes Physics.Interactions.Adhesion.ConstantForceAdhesion:\n"
                        "    force: 3.000000");
    EXPECT_EQ(
        texts[5],
        "normal_flexibility becomes Physics.Interactions.SurfaceContact.PointwiseElasticity:\n"
        "    stiffness: Math.INF");
    EXPECT_EQ(texts[6], "dissipation becomes Physics.Interactions.Dissipation.MechanicalDamping:\n"
                        "    damping_constant: 0.000000");
}

TEST_F(ExportMaterials, EachFrictionModelClassGivesItsTypeSolveTypeAndAnnotations)
{
    // The frame of a body b of the assembly, which each oriented friction model shares.
    const auto body = test::rigidBody("b");
    // The body must be part of the exported assembly, because the root system refers to it by its
    // name b as the reference body. The assembly stays the same for all rows, while the simulation
    // is replaced in each.
    assembly->add(body.get());
    kvo::Frame* const frame = body->getFrame();
    const kvo::Vec3 direction(0, 0.6, 0.8);
    // The projection matters for the type expected below: the exact cone gives DryConeFriction,
    // while the approximated split cone gives DefaultDryFriction with an annotation for the
    // approximation.
    const auto cone = [](kvo::FrictionModel::SolveType solveType, bool exact) {
        auto* model = new kvo::IterativeProjectedConeFriction(solveType);
        model->setEnableDirectExactConeProjection(exact);
        return model;
    };
    // Each row holds a function and not a finished model, so a friction model is made just when
    // its row runs and goes straight to that row's contact material. The functions refer to frame,
    // direction and cone, which live until the test ends.
    const struct {
        std::string row;
        std::function<kvo::FrictionModel*()> make;
        std::string type;
        std::string annotations;
        bool oriented;
    } cases[] = {
        {"none", [] { return nullptr; }, "DefaultDryFriction",
         ".kvo_friction_solve_type: \"DIRECT\"\n", false},
        {"cone split approximated", [&] { return cone(kvo::FrictionModel::SPLIT, false); },
         "DefaultDryFriction",
         ".kvo_friction_solve_type: \"SPLIT\"\n    .kvo_approximate_cone_friction: true\n", false},
        {"cone direct exact", [&] { return cone(kvo::FrictionModel::DIRECT, true); },
         "DryConeFriction", ".kvo_friction_solve_type: \"DIRECT\"\n", false},
        {"box iterative", [] { return new kvo::BoxFrictionModel(kvo::FrictionModel::ITERATIVE); },
         "DryBoxFriction", ".kvo_friction_solve_type: \"ITERATIVE\"\n", false},
        {"scale box",
         [] { return new kvo::ScaleBoxFrictionModel(kvo::FrictionModel::DIRECT_AND_ITERATIVE); },
         "DryScaleBoxFriction", ".kvo_friction_solve_type: \"DIRECT_AND_ITERATIVE\"\n", false},
        {"oriented box", [&] { return new kvo::OrientedBoxFrictionModel(frame, direction); },
         "DryBoxFriction", ".kvo_friction_solve_type: \"DIRECT\"\n", true},
        {"oriented scale box",
         [&] { return new kvo::OrientedScaleBoxFrictionModel(frame, direction); },
         "DryScaleBoxFriction", ".kvo_friction_solve_type: \"DIRECT\"\n", true},
        {"oriented cone exact",
         [&] {
             // No solve type is passed, so the SPLIT expected for this row is what the constructor
             // chooses by itself.
             auto* model = new kvo::OrientedIterativeProjectedConeFrictionModel(frame, direction);
             model->setEnableDirectExactConeProjection(true);
             return model;
         },
         "DryConeFriction", ".kvo_friction_solve_type: \"SPLIT\"\n", true},
        {"constant normal force",
         [&] {
             return new kvo::ConstantNormalForceOrientedBoxFrictionModel(10, frame, direction,
                                                                         false);
         },
         "DryConstantNormalForceFriction", ".kvo_friction_solve_type: \"DIRECT\"\n", true},
        {"depth scaled constant normal force without frame",
         [&] {
             // A direction is passed but no frame. The row therefore counts as not oriented: no
             // trait, no secondary coefficient, no direction and no reference body are expected.
             return new kvo::ConstantNormalForceOrientedBoxFrictionModel(10, nullptr, direction,
                                                                         true);
         },
         "DryDepthScaledConstantNormalForceFriction", ".kvo_friction_solve_type: \"DIRECT\"\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A new simulation keeps the contact material of the row before out of this export, as
        // both are for the same pair. Steel and rubber are used again, so they have to be added
        // once more.
        simulation = new kvoSDK::Simulation();
        simulation->getMaterialManager()->add(steel.get());
        simulation->getMaterialManager()->add(rubber.get());
        addContact()->setFrictionModel(c.make());
        // The two directions get different coefficients, so the text shows which one is written:
        // 0.3 in every row, and 0.2 only for an oriented model.
        contact->setFrictionCoefficient(0.3, kvo::ContactMaterial::PRIMARY_DIRECTION);
        contact->setFrictionCoefficient(0.2, kvo::ContactMaterial::SECONDARY_DIRECTION);
        const auto document = exportScene();
        // The name joins the friction type and the contact's uuid, so it has to be read after
        // addContact has made this row's contact. A wrong type would already show here as a model
        // that is not found.
        const auto frictionName = c.type + contactName();
        const auto friction = model(document, frictionName);
        // Ends the whole test and not just the row when the model is missing, since the text below
        // is printed from it.
        ASSERT_TRUE(friction);
        const std::string trait =
            c.oriented
                ? "with Physics3D.Interactions.SurfaceContact.BodyOrientedFrictionTrait\n    "
                : "";
        EXPECT_EQ(printed(friction), quoted(frictionName) +
                                         " is Physics.Interactions.Dissipation." + c.type +
                                         ":\n    " + trait + c.annotations + "\n");
        // The friction is the contact's last member. For an oriented model the direction is
        // written component by component, so 0, 0.6 and 0.8 follow the two coefficients.
        EXPECT_EQ(memberTexts(model(document, contactName())).back(),
                  "friction becomes " + quoted(frictionName) + ":\n    coefficient: 0.300000" +
                      (c.oriented ? "\n    secondary_coefficient: 0.200000"
                                    "\n    primary_direction.x: 0.000000"
                                    "\n    primary_direction.y: 0.600000"
                                    "\n    primary_direction.z: 0.800000"
                                  : ""));
        // The reference, from the root system.
        EXPECT_EQ(memberTexts(model(document, "Root")).back(),
                  quoted(contactName()) + " is " + quoted(contactName()) +
                      (c.oriented ? ":\n    friction.reference_body: b" : ""));
    }
}

} // namespace
} // namespace kvovelmora
