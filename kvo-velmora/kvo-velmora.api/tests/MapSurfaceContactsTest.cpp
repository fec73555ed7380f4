// Surface contact definitions: what the contact material of a pair gets from a contact model
// (elasticity, damping, friction model and its orientation, coefficients, solve type, adhesion,
// restitution), the errors at the model, and the engine materials of materials on no geometry.

#include "MapperFixture.h"
#include "kvo/BoxFrictionModel.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvoSDK/MaterialManager.h"
#include "velmora/LogCapture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// Friction models of the scenes below: the oriented traits on a box friction, and a cone
// friction with a direction but no reference.
const std::string contactFrictionModels =
    R"(BodyOrientedBox is Physics.Interactions.Dissipation.DryBoxFriction:
    with Physics3D.Interactions.SurfaceContact.BodyOrientedFrictionTrait

GeometryOrientedScaleBox is Physics.Interactions.Dissipation.DryScaleBoxFriction:
    with Physics3D.Interactions.SurfaceContact.GeometryOrientedFrictionTrait

BodyOrientedCone is Physics.Interactions.Dissipation.DryConeFriction:
    with Physics3D.Interactions.SurfaceContact.BodyOrientedFrictionTrait

BodyOrientedNormalForce is Physics.Interactions.Dissipation.DryDepthScaledConstantNormalForceFriction:
    with Physics3D.Interactions.SurfaceContact.BodyOrientedFrictionTrait

DirectedCone is Physics.Interactions.Dissipation.DryConeFriction:
    primary_direction is Math.Vec3:
        y: 1.0

)";

// Steel and rubber on the geometries of two bodies, glass and ice on none, the models given
// before the scene and the members given in it.
std::string contactScene(const std::string& members, const std::string& models = "")
{
    return contactFrictionModels + models + R"(const Steel is Physics.Charges.Material:
    unique_name: "steel"

const Rubber is Physics.Charges.Material:
    unique_name: "rubber"

const Glass is Physics.Charges.Material:
    unique_name: "glass"

const Ice is Physics.Charges.Material:
    unique_name: "ice"

Scene is Physics3D.System:
    chassis is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box:
            material: Steel
    wheel is Physics3D.Bodies.RigidBody:
        tyre is Physics3D.Charges.Box:
            material: Rubber
)" + members;
}

// A contact model of the scene between two materials, with the member lines given.
std::string contactModel(const std::string& member, const std::string& lines,
                         const std::string& first = "Steel", const std::string& second = "Rubber")
{
    // The member sits at four spaces, inside the Scene block, and its own lines at eight. The
    // lines passed in must bring that indentation and end with a line break, since another model
    // may be appended directly after them.
    return "    " + member + " is Physics.Interactions.SurfaceContact.Model:\n" +
           "        material_1: " + first + "\n        material_2: " + second + "\n" + lines;
}

// Writes the friction member of a contact model. Lines for the friction's own block need twelve
// spaces, one level below the member.
std::string frictionOf(const std::string& kind, const std::string& lines = "")
{
    // The colon opens a block, so it is written only when there are lines to put in it.
    return "        friction becomes " + kind + (lines.empty() ? "\n" : ":\n" + lines);
}

std::string dryFriction(const std::string& kind)
{
    return "Physics.Interactions.Dissipation." + kind;
}

// Loads model text through the fixture's scenes, maps it with the fixture's mapper and reads the
// result back from the simulation's material manager. Tests that replace the simulation must
// replace the mapper too, since the mapper is built on the simulation's pointer.
class MapSurfaceContactsTest : public test::MapperFixture {
protected:
    // Keeps the mapped assembly in the member, because frameName looks up the chassis there. A
    // test that calls the mapper directly has to assign the member itself before it describes an
    // oriented friction.
    kvoSDK::AssemblyRef map(const std::string& members)
    {
        assembly = mapper.mapObject(scenes.load(contactScene(members)));
        return assembly;
    }

    // Read from the simulation on each call, so it follows a test that puts a new simulation in
    // place.
    kvoSDK::MaterialManager& manager() const { return *simulation->getMaterialManager(); }

    // The one contact material of the simulation.
    kvo::ContactMaterial* onlyContact() const
    {
        // A method that returns a value can't use ASSERT, which returns nothing. So a wrong count
        // is recorded as a failure and null is returned, and the callers stop on null with an
        // ASSERT of their own.
        const auto& contacts = manager().getContactMaterialVector();
        EXPECT_EQ(contacts.size(), 1u);
        return contacts.size() == 1 ? contacts.front().get() : nullptr;
    }

    // Turns a reference frame into a word by comparing pointers with the frames of the chassis and
    // its hull. It tells apart no frame, the body's frame, the geometry's frame and a frame that
    // belongs to neither, which shows whether an orientation follows the body or the geometry.
    std::string frameName(const kvo::Frame* frame) const
    {
        // The assembly is used even when the frame is null, so it must have been set before this
        // call.
        const auto* chassis = assembly->getRigidBody(kvo::Name("chassis"), true);
        if (frame == nullptr) {
            return "none";
        }
        if (chassis && frame == chassis->getFrame()) {
            return "chassis";
        }
        const auto* hull = chassis ? chassis->getGeometry(kvo::Name("hull")) : nullptr;
        return hull && frame == hull->getFrame() ? "hull" : "another";
    }

    // The friction model's class, solve type, cone projection and orientation, as one line.
    std::string describe(const kvo::FrictionModel* model) const
    {
        if (model == nullptr) {
            return "none";
        }
        std::string text = "another";
        // A cast to a base class also succeeds for the classes derived from it, so the more
        // specific models are tried before the more general ones. With the cone tried before the
        // oriented cone, an oriented cone would be described as a plain one.
        if (const auto* constant =
                dynamic_cast<const kvo::ConstantNormalForceOrientedBoxFrictionModel*>(model)) {
            text = fmt::format("constant normal force {} scaled {}",
                               constant->getNormalForceMagnitude(),
                               constant->getEnableScaleWithDepth());
        } else if (dynamic_cast<const kvo::OrientedIterativeProjectedConeFrictionModel*>(model)) {
            text = "oriented cone";
        } else if (dynamic_cast<const kvo::IterativeProjectedConeFriction*>(model)) {
            text = "cone";
        } else if (dynamic_cast<const kvo::OrientedScaleBoxFrictionModel*>(model)) {
            text = "oriented scale box";
        } else if (dynamic_cast<const kvo::OrientedBoxFrictionModel*>(model)) {
            text = "oriented box";
        } else if (dynamic_cast<const kvo::ScaleBoxFrictionModel*>(model)) {
            text = "scale box";
        } else if (dynamic_cast<const kvo::BoxFrictionModel*>(model)) {
            text = "box";
        }
        // Separate from the chain above because it holds for the plain and the oriented cone
        // alike: both get the word for their projection.
        if (const auto* cone = dynamic_cast<const kvo::IterativeProjectedConeFriction*>(model)) {
            text += cone->getEnableDirectExactConeProjection() ? ", exact" : ", approximate";
        }
        // The number is the engine's enum value. The cases below pin 1 for DIRECT, 2 for
        // ITERATIVE, 3 for SPLIT and 4 for DIRECT_AND_ITERATIVE.
        text += fmt::format(", solve {}", static_cast<int>(model->getSolveType()));
        // Orientation is a base class beside the friction model, reached by a cross cast. A model
        // without it gets no frame or direction in its text, so "box, solve 1" also states that
        // the box isn't oriented.
        if (const auto* oriented = dynamic_cast<const kvo::FrictionOrientation*>(model)) {
            const kvo::Vec3& direction = oriented->getPrimaryDirection();
            text += fmt::format(", frame {}, direction ({}, {}, {})",
                                frameName(oriented->getReferenceFrame()), direction.x, direction.y,
                                direction.z);
        }
        return text;
    }

    // Result of the last mapping, needed by frameName to recognise the frames of the scene's
    // bodies.
    kvoSDK::AssemblyRef assembly;
};

// Every value a contact material takes from its model; a value the model leaves alone keeps
// the engine's.
struct ContactCase {
    // The cases name their fields with designated initializers, which must follow the order of
    // declaration. A new field needs a default here that fits the cases that don't name it.
    const char* title;
    std::string lines;
    // In the wording of describe. A case that leaves it out expects an exact cone solved directly.
    std::string friction = "cone, exact, solve 1";
    // The coefficients expected when a model gives none. A model's single coefficient applies to
    // both directions, so a case with 0.3 states it twice; only an oriented friction with a
    // secondary_coefficient has them differ.
    double primary = 0.5;
    double secondary = 0.5;
    double youngsModulus = kvo::defaults::contactYoungsModulus;
    // A time, not the model's damping constant: a mechanical damping is divided by the stiffness,
    // while a relaxation time is taken as it is.
    double damping = kvo::defaults::contactDamping;
    // True only for patch elasticity; the point-wise, linear elastic and rigid flexibilities leave
    // it off.
    bool contactArea = false;
    // Force and overlap are set together or not at all. If either is above 0 the other is written
    // as 0; if both are 0 the engine's defaults stay.
    double adhesion = kvo::defaults::adhesionForce;
    double overlap = kvo::defaults::adhesiveOverlap;
    // The log warnings that this case alone adds; they are compared in the order of the cases.
    std::vector<std::string> warnings = {};
};

// Defined before the cases because they join it into their text: objects of one file are
// initialised in the order of their definition, so a later definition would be read before it
// exists.
const std::string rigidContact =
    "        normal_flexibility becomes Physics.Interactions.Flexibility.Rigid\n";
// Indented for the block of a friction, one level deeper than the lines of the contact model.
const std::string yDirection = "            primary_direction: Math.Vec3.from_xyz(0, 1, 0)\n";

// Values worked out by the mapping: a damping constant of 5e6 over a stiffness of 1e8 gives 0.05;
// a rigid contact at a time step of 0.01 gives 2 * 0.01 = 0.02; a normal force of 20 with a depth
// factor of 0.5 gives 10, and one of 8 with a factor of 2 gives 16. The force without a depth
// factor stays 20 and is marked unscaled.
const ContactCase contactCases[]{
    {.title = "a plain dry friction: the iterative cone, solved directly",
     .lines = frictionOf(dryFriction("DefaultDryFriction"))},
    {.title = "coefficients and restitutions",
     .lines = frictionOf(dryFriction("DryBoxFriction"), "            coefficient: 0.3\n") +
              "        tangential_restitution: 0.25\n        normal_restitution: 0.75\n",
     .friction = "box, solve 1",
     .primary = 0.3,
     .secondary = 0.3},
    {.title = "point-wise elasticity with mechanical damping",
     .lines = frictionOf(dryFriction("DryScaleBoxFriction")) +
              "        normal_flexibility becomes "
              "Physics.Interactions.SurfaceContact.PointwiseElasticity:\n"
              "            stiffness: 1e8\n"
              "        dissipation becomes Physics.Interactions.Dissipation.MechanicalDamping:\n"
              "            damping_constant: 5e6\n",
     .friction = "scale box, solve 1",
     .youngsModulus = 1e8,
     .damping = 0.05},
    {.title = "patch elasticity with a relaxation time",
     .lines = frictionOf(dryFriction("DryConeFriction")) +
              "        normal_flexibility becomes "
              "Physics.Interactions.SurfaceContact.PatchElasticity:\n"
              "            stiffness: 2e7\n"
              "        dissipation becomes "
              "Physics.Interactions.Dissipation.ConstraintRelaxationTimeDamping:\n"
              "            relaxation_time: 0.125\n",
     .youngsModulus = 2e7,
     .damping = 0.125,
     .contactArea = true},
    {.title = "a linear elastic flexibility without damping keeps the engine's damping",
     .lines = frictionOf(dryFriction("DryConeFriction")) +
              "        normal_flexibility becomes Physics.Interactions.Flexibility.LinearElastic:\n"
              "            stiffness: 3e6\n",
     .youngsModulus = 3e6},
    {.title = "a rigidContact contact: damping twice the time step of 0.01",
     .lines = frictionOf(dryFriction("DryConeFriction")) + rigidContact,
     .youngsModulus = 1e16,
     .damping = 0.02},
    {.title = "solve type SPLIT",
     .lines = frictionOf(dryFriction("DryConeFriction"),
                         "            .kvo_friction_solve_type: \"SPLIT\"\n"),
     .friction = "cone, exact, solve 3"},
    {.title = "solve type ITERATIVE",
     .lines = frictionOf(dryFriction("DryBoxFriction"),
                         "            .kvo_friction_solve_type: \"ITERATIVE\"\n"),
     .friction = "box, solve 2"},
    {.title = "solve type DIRECT_AND_ITERATIVE on a plain dry friction",
     .lines = frictionOf(dryFriction("DefaultDryFriction"),
                         "            .kvo_friction_solve_type: \"DIRECT_AND_ITERATIVE\"\n"),
     .friction = "cone, exact, solve 4"},
    {.title = "an unknown solve type: DIRECT with a warning",
     .lines = frictionOf(dryFriction("DryConeFriction"),
                         "            .kvo_friction_solve_type: \"FAST\"\n"),
     .warnings = {"KVO friction solve type annotation defaults to DIRECT, FAST is not supported"}},
    {.title = "an approximate cone",
     .lines = frictionOf(dryFriction("DryConeFriction"),
                         "            .kvo_approximate_cone_friction: true\n"),
     .friction = "cone, approximate, solve 1"},
    {.title = "an approximate plain dry friction, as the export writes a cone solved by SPLIT",
     .lines = frictionOf(dryFriction("DefaultDryFriction"),
                         "            .kvo_friction_solve_type: \"SPLIT\"\n"
                         "            .kvo_approximate_cone_friction: true\n"),
     .friction = "cone, approximate, solve 3"},
    {.title = "a cone with a direction but no reference is not oriented",
     .lines = frictionOf("DirectedCone")},
    {.title = "a constant normal force without orientation, unscaled",
     .lines = frictionOf(dryFriction("DryConstantNormalForceFriction"),
                         "            normal_force: 20\n"),
     .friction = "constant normal force 20 scaled false, solve 1, frame none, direction (1, 0, 0)"},
    {.title = "a depth-scaled constant normal force without orientation",
     .lines = frictionOf(dryFriction("DryDepthScaledConstantNormalForceFriction"),
                         "            normal_force: 20\n            depth_factor: 0.5\n"),
     .friction = "constant normal force 10 scaled true, solve 1, frame none, direction (1, 0, 0)"},
    {.title = "a box oriented by a body, with a secondary coefficient",
     .lines = frictionOf("BodyOrientedBox", "            reference_body: chassis\n" + yDirection +
                                                "            secondary_coefficient: 0.2\n"),
     .friction = "oriented box, solve 1, frame chassis, direction (0, 1, 0)",
     .secondary = 0.2},
    {.title = "a scale box oriented by a geometry, its secondary coefficient its coefficient",
     .lines =
         frictionOf("GeometryOrientedScaleBox", "            reference_geometry: chassis.hull\n"
                                                "            coefficient: 0.7\n"),
     .friction = "oriented scale box, solve 1, frame hull, direction (1, 0, 0)",
     .primary = 0.7,
     .secondary = 0.7},
    {.title = "an oriented cone keeps the annotations",
     .lines = frictionOf("BodyOrientedCone", "            reference_body: chassis\n"
                                             "            .kvo_friction_solve_type: \"SPLIT\"\n"
                                             "            .kvo_approximate_cone_friction: true\n"),
     .friction = "oriented cone, approximate, solve 3, frame chassis, direction (1, 0, 0)"},
    {.title = "an oriented depth-scaled constant normal force",
     .lines = frictionOf("BodyOrientedNormalForce", "            reference_body: chassis\n" +
                                                        yDirection +
                                                        "            normal_force: 8\n"
                                                        "            depth_factor: 2\n"),
     .friction =
         "constant normal force 16 scaled true, solve 1, frame chassis, direction (0, 1, 0)"},
    {.title = "neither adhesion force nor overlap: adhesion untouched",
     .lines =
         frictionOf(dryFriction("DryConeFriction")) +
         "        adhesion becomes Physics.Interactions.Adhesion.ConstantForceAdhesion:\n"
         "            force: 0\n"
         "        clearance becomes Physics.Interactions.Clearance.ConstantDistanceClearance:\n"
         "            distance: 0\n"},
    {.title = "an overlap alone sets the adhesion",
     .lines =
         frictionOf(dryFriction("DryConeFriction")) +
         "        clearance becomes Physics.Interactions.Clearance.ConstantDistanceClearance:\n"
         "            distance: 0.001\n",
     .adhesion = 0.0,
     .overlap = 0.001},
    {.title = "an adhesion force alone sets the adhesion",
     .lines = frictionOf(dryFriction("DryConeFriction")) +
              "        adhesion becomes Physics.Interactions.Adhesion.ConstantForceAdhesion:\n"
              "            force: 5\n",
     .adhesion = 5.0,
     .overlap = 0.0},
};

// One scene holds every case, each a contact model between two materials of its own.
TEST_F(MapSurfaceContactsTest, TheContactMaterialOfThePairTakesTheModelsValues)
{
    std::string models;
    std::string members;
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < std::size(contactCases); ++i) {
        // Materials of its own for each case keep the pairs distinct; two cases on one pair would
        // be reported and share a contact material. The index in the name ties an engine material
        // back to its case.
        const std::string first = "First" + std::to_string(i);
        const std::string second = "Second" + std::to_string(i);
        // The materials go before the scene as constants, while the contact models go into the
        // Scene block, so the two texts are gathered separately.
        models += "const " + first + " is Physics.Charges.Material\n\nconst " + second +
                  " is Physics.Charges.Material\n\n";
        members +=
            contactModel("contact" + std::to_string(i), contactCases[i].lines, first, second);
        // Gathered in the order of the cases, which is the order in which the mapping is expected
        // to log them.
        warnings.insert(warnings.end(), contactCases[i].warnings.begin(),
                        contactCases[i].warnings.end());
    }
    // Must come before the mapping, which reads the time step for the damping of a rigid contact.
    simulation->setTimeStep(0.01);
    // Has to exist before the mapping starts, as it collects what is logged from then on.
    const velmora::log::LogCapture capture(spdlog::level::warn);
    assembly = mapper.mapObject(scenes.load(contactScene(members, models)));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    // The whole log is compared, so a case that should be silent fails the test if it warns.
    EXPECT_EQ(capture.texts(spdlog::level::warn), warnings);
    const auto& contacts = manager().getContactMaterialVector();
    // Stops the test on a wrong count, because the loop uses the contact's index to read the case.
    ASSERT_EQ(contacts.size(), std::size(contactCases));
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const ContactCase& row = contactCases[i];
        SCOPED_TRACE(row.title);
        const kvo::ContactMaterial* material = contacts[i].get();
        // Checks that the contact materials come in the order of the models, on which the pairing
        // of rows and contacts rests. These materials set no unique_name, and the engine material
        // has the name of the constant.
        EXPECT_EQ(material->getMaterial1()->getName().str(), "First" + std::to_string(i));
        EXPECT_EQ(material->getMaterial2()->getName().str(), "Second" + std::to_string(i));
        EXPECT_EQ(describe(material->getFrictionModel()), row.friction);
        EXPECT_EQ(material->getFrictionCoefficient(kvo::ContactMaterial::PRIMARY_DIRECTION),
                  row.primary);
        EXPECT_EQ(material->getFrictionCoefficient(kvo::ContactMaterial::SECONDARY_DIRECTION),
                  row.secondary);
        EXPECT_EQ(material->getYoungsModulus(), row.youngsModulus);
        // Compared with a tolerance of a few units in the last place, since some of the dampings
        // are results of a division or a multiplication. The other values are passed on unchanged
        // and compared exactly.
        EXPECT_DOUBLE_EQ(material->getDamping(), row.damping);
        EXPECT_EQ(material->getUseContactAreaApproach(), row.contactArea);
        EXPECT_EQ(material->getAdhesion(), row.adhesion);
        EXPECT_EQ(material->getAdhesiveOverlap(), row.overlap);
    }
}

// Model text keeps one annotation of a key per object; a second one comes only from code. Two
// of a key count as none: the defaults, without a warning.
TEST_F(MapSurfaceContactsTest, TwoAnnotationsOfAKeyCountAsNone)
{
    // Both annotations are chosen to leave a trace if read: FAST would log a warning, and the
    // other would make the cone approximate.
    const auto root = scenes.load(contactScene(
        contactModel("contact", frictionOf(dryFriction("DryConeFriction"),
                                           "            .kvo_friction_solve_type: \"FAST\"\n"
                                           "            .kvo_approximate_cone_friction: true\n"))));
    // The path starts at the scene and leads to the friction object of this contact model, the one
    // that carries the annotations.
    const auto friction = root->resolveObjectPath("contact.friction");
    ASSERT_TRUE(friction);
    for (const char* key : {"kvo_friction_solve_type", "kvo_approximate_cone_friction"}) {
        // Adds the annotation already there a second time. Even two equal values count as none, so
        // the number decides and not a conflict between them.
        friction->addAnnotation(friction->findAnnotations(key).front());
    }
    const velmora::log::LogCapture capture(spdlog::level::warn);
    assembly = mapper.mapObject(root);
    EXPECT_EQ(capture.texts(spdlog::level::warn), std::vector<std::string>{});
    const kvo::ContactMaterial* material = onlyContact();
    ASSERT_NE(material, nullptr);
    // The exact cone solved directly is what a DryConeFriction without annotations gives.
    EXPECT_EQ(describe(material->getFrictionModel()), "cone, exact, solve 1");
}

TEST_F(MapSurfaceContactsTest, ARigidContactWithoutADynamicsSystemHasNoDamping)
{
    // Made without a dynamics system, so there is no time step from which to take the damping of
    // the rigid contact.
    simulation = new kvoSDK::Simulation(false);
    // The fixture's mapper was built on the earlier simulation and would go on mapping into that
    // one.
    mapper = VelmoraToKvoMapper(simulation.get(), "model.velmora");
    map(contactModel("contact", frictionOf(dryFriction("DryConeFriction")) + rigidContact));
    const kvo::ContactMaterial* material = onlyContact();
    ASSERT_NE(material, nullptr);
    // The stiffness of a rigid contact doesn't depend on the time step, so it is the same as with
    // a dynamics system.
    EXPECT_EQ(material->getYoungsModulus(), 1e16);
    EXPECT_EQ(material->getDamping(), 0.0);
}

TEST_F(MapSurfaceContactsTest, AFrictionThatIsNotDryIsReportedAtTheFrictionMember)
{
    struct Case {
        const char* title;
        std::string lines;
        std::string error;
    };
    const Case cases[]{
        // Where the user set the friction; else where the bundle's contact model declares it.
        {"a limit friction",
         "        friction becomes Physics.Interactions.Dissipation.ConstantLimitFriction\n",
         "<no file>:39:9 Invalid friction model"},
        {"the model's default friction", "", "Model.velmora:6:5 Invalid friction model"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // A new simulation for each row, so that its material manager holds the contact material
        // of this row alone.
        simulation = new kvoSDK::Simulation();
        mapper = VelmoraToKvoMapper(simulation.get(), "model.velmora");
        const velmora::log::LogCapture capture(spdlog::level::err);
        // The elasticity and the restitution surround the rejected friction on purpose: one has to
        // arrive and the other must not, which shows how far the mapping goes for such a model.
        map(contactModel("contact", row.lines + "        normal_flexibility becomes "
                                                "Physics.Interactions.Flexibility.LinearElastic:\n"
                                                "            stiffness: 3e6\n"
                                                "        normal_restitution: 0.1\n"));
        const auto reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        // Searched for as part of the message, so text in front of the position, such as a folder,
        // doesn't matter.
        EXPECT_NE(reported.front().find(row.error), std::string::npos) << reported.front();
        // The failure shows up twice, as an error of the mapper with a position and as a log line
        // without one.
        EXPECT_EQ(capture.texts(spdlog::level::err),
                  std::vector<std::string>{"kvo-velmora only supports DryFriction."});
        const kvo::ContactMaterial* material = onlyContact();
        ASSERT_NE(material, nullptr);
        // The elasticity stays set; friction and restitution are left alone.
        EXPECT_EQ(material->getYoungsModulus(), 3e6);
        // No friction model is put in place of the rejected one; the contact material itself is
        // still created.
        EXPECT_EQ(material->getFrictionModel(), nullptr);
        EXPECT_EQ(material->getRestitution(), kvo::defaults::restitution);
    }
}

TEST_F(MapSurfaceContactsTest, AReferenceWithoutAnEngineCounterpartLeavesTheFrictionUnoriented)
{
    // The described text has to lack a frame and a direction: the mapping falls back to the plain
    // class of the same friction, rather than to an oriented one without a frame.
    struct Case {
        const char* title;
        std::string friction;
        std::string error;
        std::string described;
    };
    const Case cases[]{
        {"a body outside the scene", "BodyOrientedBox",
         "Model.velmora:6:5 Interaction must have at least one mateconnector belonging to a "
         "RigidBody",
         "box, solve 1"},
        {"a geometry outside the scene", "GeometryOrientedScaleBox",
         "Model.velmora:6:5 Instance must be associated with a valid geometry",
         "scale box, solve 1"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        simulation = new kvoSDK::Simulation();
        mapper = VelmoraToKvoMapper(simulation.get(), "model.velmora");
        // Only the direction is given, no reference body or geometry from the scene. The direction
        // is lost with the orientation, as it has no frame to be expressed in.
        map(contactModel("contact", frictionOf(row.friction, yDirection)));
        // At the friction member of the contact model's declaration, the bundle's Model.
        const auto reported = errors();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported.front().find(row.error), std::string::npos) << reported.front();
        const kvo::ContactMaterial* material = onlyContact();
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(describe(material->getFrictionModel()), row.described);
    }
}

TEST_F(MapSurfaceContactsTest, ASecondModelOfAPairIsReportedAndItsValuesWin)
{
    // The second model names the materials the other way round, so the test also shows that a pair
    // has no order: Rubber with Steel is the same pair as Steel with Rubber.
    map(contactModel("first",
                     frictionOf(dryFriction("DryBoxFriction"), "            coefficient: 0.3\n")) +
        contactModel("second",
                     frictionOf(dryFriction("DryConeFriction"), "            coefficient: 0.6\n"),
                     "Rubber", "Steel"));
    EXPECT_EQ(errors(), std::vector<std::string>{"<no file>:41:5 Two surface contact models "
                                                 "have the same material pair referenced"});
    const kvo::ContactMaterial* material = onlyContact();
    ASSERT_NE(material, nullptr);
    // The box of the first model is replaced as a whole; neither its class nor its 0.3 remains.
    EXPECT_EQ(describe(material->getFrictionModel()), "cone, exact, solve 1");
    EXPECT_EQ(material->getFrictionCoefficient(), 0.6);
}

// A material that no geometry uses becomes one engine material, however many contact models
// name it; a pair of such materials gets its contact material all the same.
TEST_F(MapSurfaceContactsTest, AMaterialOnNoGeometryIsOneEngineMaterialForEveryModel)
{
    // The first pair has no material on a geometry; the second mixes Glass with Rubber, which the
    // tyre uses and which therefore has an engine material already.
    map(contactModel("glassOnIce", frictionOf(dryFriction("DryConeFriction")), "Glass", "Ice") +
        contactModel("glassOnRubber", frictionOf(dryFriction("DryConeFriction")), "Glass",
                     "Rubber"));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto& contacts = manager().getContactMaterialVector();
    ASSERT_EQ(contacts.size(), 2u);
    kvo::Material* glass = contacts[0]->getMaterial1();
    EXPECT_EQ(glass->getName().str(), "glass");
    // Compares pointers: two engine materials of the same name would pass a check by name but not
    // this one.
    EXPECT_EQ(contacts[1]->getMaterial1(), glass);
    EXPECT_EQ(contacts[0]->getMaterial2()->getName().str(), "ice");
    EXPECT_EQ(contacts[1]->getMaterial2()->getName().str(), "rubber");
    std::vector<std::string> names;
    for (const auto& material : manager().getMaterialVector()) {
        names.push_back(material->getName().str());
    }
    // The order shows when each is created: steel and rubber with the geometries, then glass and
    // ice as the first model names them. The second model adds nothing, so glass appears once.
    EXPECT_EQ(names, (std::vector<std::string>{"steel", "rubber", "glass", "ice"}));
}

TEST_F(MapSurfaceContactsTest, AModelWithoutTwoMaterialsOfItsOwnGetsNoContactMaterial)
{
    const velmora::log::LogCapture capture(spdlog::level::warn);
    // Written out here because contactModel gives both materials, and this model must lack
    // material_2.
    map("    contact is Physics.Interactions.SurfaceContact.Model:\n"
        "        material_1: Steel\n" +
        frictionOf(dryFriction("DryConeFriction")));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(manager().getContactMaterialVector().size(), 0u);
    // Only a warning, so the mapper's list of errors stays empty. The model is named by its path
    // from the scene.
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              std::vector<std::string>{"Surface contact model Scene.contact has no material_1 or "
                                       "material_2 of its own and gets no contact material"});
}

// Objects made without model text leave every field of a contact model empty: nothing is read
// through an empty field.
TEST_F(MapSurfaceContactsTest, EmptyFieldsAreNeverReadThrough)
{
    using velmora::Core::Any;
    // Fields are set by name one at a time, so a field that isn't set here stays empty, where
    // loaded model text would have filled in the declared default.
    const auto steel = std::make_shared<velmora::Physics::Charges::Material>();
    steel->setDynamic("unique_name", Any("steel"));
    const auto bare = std::make_shared<velmora::Physics::Interactions::SurfaceContact::Model>();
    // The name is set by hand because the warning below has to tell which model it means.
    bare->setName("bare");
    bare->setDynamic("enabled", Any(true));
    // Gets past the check for materials that stops the other model, so the mapping goes on to the
    // friction, elasticity and other fields, all of them empty.
    const auto paired = std::make_shared<velmora::Physics::Interactions::SurfaceContact::Model>();
    paired->setDynamic("enabled", Any(true));
    paired->setDynamic("material_1", Any(steel));
    // The same material on both sides is a valid pair: a contact of steel with steel.
    paired->setDynamic("material_2", Any(steel));
    auto system = std::make_shared<velmora::Physics3D::System>();
    system->setDynamic("bare", Any(bare));
    system->setDynamic("paired", Any(paired));
    const velmora::log::LogCapture capture(spdlog::level::warn);
    assembly = mapper.mapObject(system);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              std::vector<std::string>{"Surface contact model bare has no material_1 or "
                                       "material_2 of its own and gets no contact material"});
    const kvo::ContactMaterial* material = onlyContact();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getMaterial1()->getName().str(), "steel");
    // An empty friction is not an error here, unlike a friction that isn't dry: the contact
    // material is left without a model and nothing is reported.
    EXPECT_EQ(material->getFrictionModel(), nullptr);
    EXPECT_EQ(material->getYoungsModulus(), kvo::defaults::contactYoungsModulus);
}

} // namespace
} // namespace kvovelmora
