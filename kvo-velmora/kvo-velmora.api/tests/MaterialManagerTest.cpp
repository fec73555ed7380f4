/*
 * Checks how materials and surface contact models of several scenes are merged into one registry.
 * Small helpers build the model text of a scene; registerAndMergeScene then compares it with what
 * the same manager took from earlier scenes, so the order of the calls matters. Materials are
 * matched by unique_name and contact models by their unordered pair of materials. On success a
 * later scene's geometries refer to the registered materials and duplicate models are disabled; on
 * a conflict the call returns false and logs an error. The closing tests cover oriented frictions
 * and objects with empty fields.
 */
#include "kvovelmora/VelmoraMaterialManager.h"

#include "Scenes.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/Terrain/Terrain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::Scenes;
using velmora::Core::Any;

// Pieces of a scene's model text, each a member of the system.
std::string material(const std::string& member, const std::string& name, double density)
{
    // The member is what the scene's text refers to, the unique_name is what the manager matches
    // by; the two may differ. std::to_string writes a density of 7800 as 7800.000000. The four
    // leading spaces make the piece a member of the system, so pieces can be joined in any order
    // that suits a case.
    return "    " + member + " is Physics.Charges.Material:\n        unique_name: \"" + name +
           "\"\n        density: " + std::to_string(density) + "\n";
}

std::string box(const std::string& member, const std::string& materialMember)
{
    // The material is written without quotes because it is a reference to a member of the scene,
    // not a unique_name.
    return "    " + member + " is Physics3D.Charges.Box:\n        material: " + materialMember +
           "\n";
}

// Both materials are given by member. The coefficient is text that goes into the model as it is,
// so a case can vary the friction alone and leave the pair as it was.
std::string contact(const std::string& member, const std::string& first, const std::string& second,
                    const std::string& coefficient = "0.4")
{
    return "    " + member + " is Physics.Interactions.SurfaceContact.Model:\n" +
           "        material_1: " + first + "\n        material_2: " + second +
           "\n        friction becomes Physics.Interactions.Dissipation.DryConeFriction:\n" +
           "            coefficient: " + coefficient + "\n";
}

std::string terrain(const std::string& member, const std::string& name,
                    const std::string& engineMaterial)
{
    // The material is declared inside the terrain, so no separate member is needed and its path in
    // error messages is Scene.ground.material for a terrain called ground.
    return "    " + member +
           " is Terrain.Terrain:\n        material becomes Terrain.TerrainMaterial:\n" +
           "            .kvo_terrain_material: \"" + engineMaterial + "\"\n" +
           "            unique_name: \"" + name + "\"\n";
}

std::string scene(const std::string& members)
{
    // The colon opens a block, so members must not be empty; the case of an empty scene writes its
    // own line without the colon.
    return "Scene is Physics3D.System:\n" + members;
}

// Must stay above mergeCases: objects at namespace scope in one file are initialised in the order
// they are defined, and the table copies this text while it is being built. The two boxes are
// there so that both materials are used by a geometry.
const std::string steelAndRubber = material("steel", "steel", 7800) +
                                   material("rubber", "rubber", 1100) + box("plate", "steel") +
                                   box("wheel", "rubber");

// scenes and merged run in step, one result for each scene. errorLines holds the errors of the
// whole row, in the order they were logged.
struct MergeCase {
    const char* title;
    std::vector<std::string> scenes;
    // What registerAndMergeScene returns for each scene, in turn.
    std::vector<bool> merged;
    std::vector<std::string> errorLines;
};

// The rows show when a pair may change. A scene that brings a new material may bring models for it
// too, as glass does. Between two materials that are both registered, the set of models is fixed:
// a scene that has both must neither add a model nor lack the registered one. Materials of one
// name have to agree as well, down to a density of 1000 against 1001, and a terrain material never
// matches a plain one here.
const std::vector<MergeCase> mergeCases{
    {"an empty scene", {"Scene is Physics3D.System\n"}, {true}, {}},
    {"two equal models of one pair, written crosswise",
     {scene(steelAndRubber + contact("first", "steel", "rubber") +
            contact("second", "rubber", "steel"))},
     {true},
     {}},
    {"two models of one pair with different friction",
     {scene(steelAndRubber + contact("first", "steel", "rubber") +
            contact("second", "rubber", "steel", "0.5"))},
     {false},
     {"Mismatch in surface contact models between unique_names rubber and steel, unable to "
      "merge: Scene.second and Scene.first"}},
    {"a second scene sharing both materials and their model",
     {scene(steelAndRubber + contact("first", "steel", "rubber")),
      scene(steelAndRubber + contact("first", "rubber", "steel"))},
     {true, true},
     {}},
    {"three scenes, the third adding a material with a model to each registered one",
     {scene(steelAndRubber + contact("first", "steel", "rubber")),
      scene(steelAndRubber + contact("first", "rubber", "steel")),
      scene(steelAndRubber + material("glass", "glass", 2500) + box("pane", "glass") +
            contact("first", "steel", "rubber") + contact("second", "glass", "steel") +
            contact("third", "glass", "rubber"))},
     {true, true, true},
     {}},
    {"three scenes, the third lacking a model the second registered",
     {scene(steelAndRubber + contact("first", "steel", "rubber")),
      scene(steelAndRubber + material("glass", "glass", 2500) + box("pane", "glass") +
            contact("first", "steel", "rubber") + contact("second", "glass", "steel")),
      scene(material("glass", "glass", 2500) + material("steel", "steel", 7800) +
            box("pane", "glass") + box("plate", "steel"))},
     {true, true, false},
     {"Unexpected new surface contact model between glass and steel"}},
    {"materials of one name without a model and of different densities",
     {scene(material("a", "steel", 1000) + box("plate", "a")),
      scene(material("a", "steel", 1001) + box("plate", "a"))},
     {true, false},
     {"Materials with same unique name steel did not match Scene.a Scene.a"}},
    {"a material of the same name but another density in a shared pair",
     {scene(steelAndRubber + contact("first", "steel", "rubber")),
      scene(material("steel", "steel", 7000) + material("rubber", "rubber", 1100) +
            contact("first", "steel", "rubber"))},
     {true, false},
     {"Mismatch in material steel: Scene.steel != Scene.steel, unable to merge: Scene.first "
      "and Scene.first"}},
    {"terrain materials of one name for different engine materials",
     {scene(terrain("ground", "soil", "sand")), scene(terrain("ground", "soil", "gravel"))},
     {true, false},
     {"Materials with same unique name soil did not match Scene.ground.material "
      "Scene.ground.material"}},
    {"a terrain material and a plain material of one name",
     {scene(terrain("ground", "soil", "sand")),
      scene(material("soil", "soil", 1000) + box("plate", "soil"))},
     {true, false},
     {"Materials with same unique name soil did not match Scene.soil Scene.ground.material"}},
    {"a new model between two registered materials",
     {scene(steelAndRubber), scene(steelAndRubber + contact("first", "steel", "rubber"))},
     {true, false},
     {"Missing surface contact model between steel and rubber"}},
    {"a registered model that a new scene with both materials lacks",
     {scene(steelAndRubber + contact("first", "steel", "rubber")), scene(steelAndRubber)},
     {true, false},
     {"Unexpected new surface contact model between steel and rubber"}},
};

TEST(VelmoraMaterialManager, MergesScenesOrLogsWhyNot)
{
    for (const auto& row : mergeCases) {
        SCOPED_TRACE(row.title);
        Scenes scenes;
        // One manager serves the scenes of a row, so the later ones are checked against what the
        // earlier ones registered. A new one for each row keeps the reused names steel and soil
        // from clashing between rows.
        VelmoraMaterialManager manager;
        velmora::log::LogCapture capture(spdlog::level::warn);
        std::vector<bool> merged;
        for (const auto& text : row.scenes) {
            merged.push_back(manager.registerAndMergeScene(*scenes.loadSystem(text)));
        }
        EXPECT_EQ(merged, row.merged);
        // The capture also takes in warnings, but just the errors are compared, so a warning would
        // not fail a row.
        EXPECT_EQ(capture.texts(spdlog::level::err), row.errorLines);
    }
}

TEST(VelmoraMaterialManager, TheSecondModelOfAPairIsDisabled)
{
    Scenes scenes;
    VelmoraMaterialManager manager;
    // Three models for one pair: two in this scene, the second with its materials crosswise, and
    // one in the scene below. They have the same friction, so the merges succeed and just the
    // first stays enabled.
    const auto first =
        scenes.loadSystem(scene(steelAndRubber + contact("first", "steel", "rubber") +
                                contact("second", "rubber", "steel")));
    const auto second =
        scenes.loadSystem(scene(steelAndRubber + contact("third", "steel", "rubber")));
    ASSERT_TRUE(manager.registerAndMergeScene(*first));
    ASSERT_TRUE(manager.registerAndMergeScene(*second));
    EXPECT_EQ(velmora::Testing::valueAt(*first, "first.enabled"), velmora::Core::Any(true));
    EXPECT_EQ(velmora::Testing::valueAt(*first, "second.enabled"), velmora::Core::Any(false));
    EXPECT_EQ(velmora::Testing::valueAt(*second, "third.enabled"), velmora::Core::Any(false));
    ASSERT_EQ(manager.getRegisteredContactModels().size(), 1u);
    // Compares pointers: the registry holds the first scene's own object, not an equal copy of it.
    EXPECT_EQ(manager.getRegisteredContactModels()[0], first->resolveObjectPath("first"));
}

// The path has to lead to a contact geometry, as the result of the cast is read without a check.
// The pointer returned owns nothing and is meant for comparing identity while the scene is alive.
const velmora::Physics::Charges::Material* materialOf(const velmora::Core::Object& root,
                                                      const std::string& path)
{
    return std::dynamic_pointer_cast<velmora::Physics::Charges::ContactGeometry>(
               root.resolveObjectPath(path))
        ->material()
        .get();
}

TEST(VelmoraMaterialManager, ALaterSceneTakesTheRegisteredMaterialOfAName)
{
    Scenes scenes;
    VelmoraMaterialManager manager;
    const auto first =
        scenes.loadSystem(scene(steelAndRubber + contact("first", "steel", "rubber")));
    const auto second = scenes.loadSystem(
        scene(steelAndRubber + contact("first", "steel", "rubber") + box("lid", "steel")));
    ASSERT_TRUE(manager.registerAndMergeScene(*first));
    ASSERT_TRUE(manager.registerAndMergeScene(*second));
    // Each scene has its own steel object with equal values. After the merge both boxes of the
    // second scene, plate and lid, point at the steel of the first, so it is the references that
    // are rewritten and not the values.
    const auto* steel = first->resolveObjectPath("steel").get();
    EXPECT_EQ(materialOf(*second, "plate"), steel);
    EXPECT_EQ(materialOf(*second, "lid"), steel);
    EXPECT_EQ(materialOf(*second, "wheel"), first->resolveObjectPath("rubber").get());
    // Still two and not four: the second scene's steel and rubber were matched to registered ones
    // instead of being added.
    EXPECT_EQ(manager.getRegisteredMaterials().size(), 2u);
}

TEST(VelmoraMaterialManager, AFailedMergeRewritesNoReference)
{
    Scenes scenes;
    VelmoraMaterialManager manager;
    const auto first = scenes.loadSystem(scene(material("a", "steel", 1000) + box("plate", "a")));
    const auto second = scenes.loadSystem(scene(material("a", "steel", 1001) + box("plate", "a")));
    ASSERT_TRUE(manager.registerAndMergeScene(*first));
    ASSERT_FALSE(manager.registerAndMergeScene(*second));
    // The plate still points at its own scene's material, although one of the same unique_name is
    // registered. A scene that cannot be merged has to stay as it was loaded.
    EXPECT_EQ(materialOf(*second, "plate"), second->resolveObjectPath("a").get());
    // The registry is unchanged too: it holds the first scene's material and nothing of the
    // refused scene.
    EXPECT_EQ(manager.getRegisteredMaterials(),
              std::vector<VelmoraMaterialManager::MaterialPtr>{
                  std::dynamic_pointer_cast<velmora::Physics::Charges::Material>(
                      first->resolveObjectPath("a"))});
}

TEST(VelmoraMaterialManager, DefaultMaterialsAreNeitherRegisteredNorRewritten)
{
    Scenes scenes;
    VelmoraMaterialManager manager;
    const auto first = scenes.loadSystem(
        scene("    plate is Physics3D.Charges.Box\n    ground is Terrain.Terrain\n"));
    // Taken before the merge, so that the comparison below can tell whether the reference was
    // replaced. Neither the box nor the terrain sets a material in the text, so both have the
    // default.
    const auto* plateMaterial = materialOf(*first, "plate");
    ASSERT_TRUE(manager.registerAndMergeScene(*first));
    EXPECT_EQ(manager.getRegisteredMaterials().size(), 0u);
    EXPECT_EQ(materialOf(*first, "plate"), plateMaterial);
}

// A model without both materials of its own has no pair to stand for; it is left out and the
// rest of the scene merges.
TEST(VelmoraMaterialManager, AContactModelWithoutBothMaterialsIsLeftOutWithAWarning)
{
    Scenes scenes;
    VelmoraMaterialManager manager;
    // The model half sets material_1 alone, while first is complete, so one scene shows both the
    // model that is left out and the one that is registered.
    const auto root = scenes.loadSystem(scene(
        steelAndRubber + contact("first", "steel", "rubber") +
        "    half is Physics.Interactions.SurfaceContact.Model:\n        material_1: steel\n"));
    velmora::log::LogCapture capture(spdlog::level::warn);
    EXPECT_TRUE(manager.registerAndMergeScene(*root));
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              std::vector<std::string>{"Surface contact model Scene.half has no material_1 or "
                                       "material_2 of its own and is left out of the merge"});
    EXPECT_EQ(capture.texts(spdlog::level::err), std::vector<std::string>{});
    EXPECT_EQ(manager.getRegisteredContactModels().size(), 1u);
    // Left out is not the same as disabled: the incomplete model keeps its enabled flag, unlike
    // the duplicate of a pair.
    EXPECT_EQ(velmora::Testing::valueAt(*root, "half.enabled"), velmora::Core::Any(true));
}

// Frictions that refer to an object and carry a direction compare the object by identity and
// the direction by value.
const std::string orientedFriction =
    R"(OrientedFriction is Physics.Interactions.Dissipation.DryBoxFriction:
    reference is Physics3D.Bodies.RigidBody
    primary_direction is Math.Vec3

)";

// The pair is always steel and rubber, so two of these contacts compete for one pair and their
// friction alone decides whether they match.
std::string orientedContact(const std::string& member, const std::string& reference,
                            const std::string& direction)
{
    return "    " + member + " is Physics.Interactions.SurfaceContact.Model:\n" +
           "        material_1: steel\n        material_2: rubber\n" +
           "        friction becomes OrientedFriction:\n            reference: " + reference +
           "\n            primary_direction: Math.Vec3.from_xyz(" + direction + ")\n";
}

TEST(VelmoraMaterialManager, OrientedFrictionsMatchByReferenceAndDirection)
{
    struct Case {
        const char* title;
        std::string reference;
        std::string direction;
        bool merged;
    };
    // The first contact always has chassis and 1, 0, 0; a row describes the second. In the
    // same-direction row the two Vec3 objects are separate, so they match by value. The chassis
    // and the trailer are declared alike and still do not match, because bodies are compared by
    // identity.
    const Case cases[]{
        {"the same body and direction", "chassis", "1, 0, 0", true},
        {"another direction", "chassis", "0, 1, 0", false},
        {"another body", "trailer", "1, 0, 0", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        Scenes scenes;
        VelmoraMaterialManager manager;
        const auto root =
            scenes.loadSystem(orientedFriction +
                              scene(steelAndRubber + "    chassis is Physics3D.Bodies.RigidBody\n" +
                                    "    trailer is Physics3D.Bodies.RigidBody\n" +
                                    orientedContact("first", "chassis", "1, 0, 0") +
                                    orientedContact("second", row.reference, row.direction)));
        EXPECT_EQ(manager.registerAndMergeScene(*root), row.merged);
    }
}

// The bundle's oriented-friction trait: the secondary coefficient counts like any plain member,
// and one left unset follows the coefficient.
std::string traitContact(const std::string& member, const std::string& reference,
                         const std::string& direction, const std::string& frictionLines)
{
    // frictionLines is appended inside the friction's block, so a caller has to supply the twelve
    // spaces of indent and the line end itself; an empty string adds nothing.
    return "    " + member + " is Physics.Interactions.SurfaceContact.Model:\n" +
           "        material_1: steel\n        material_2: rubber\n" +
           "        friction becomes BodyOriented:\n            reference_body: " + reference +
           "\n            primary_direction: Math.Vec3.from_xyz(" + direction + ")\n" +
           frictionLines;
}

TEST(VelmoraMaterialManager, FrictionsWithTheOrientedTraitMatchByAllItsMembers)
{
    struct Case {
        const char* title;
        std::string reference;
        std::string direction;
        std::string frictionLines;
        bool merged;
    };
    // The first contact leaves its secondary coefficient unset, so it follows the coefficient of
    // 0.4. Writing 0.4 in the second is therefore no difference, while 0.2 is and fails the merge.
    const Case cases[]{
        {"the same members", "chassis", "1, 0, 0", "", true},
        {"the secondary coefficient set to the coefficient", "chassis", "1, 0, 0",
         "            secondary_coefficient: 0.4\n", true},
        {"another secondary coefficient", "chassis", "1, 0, 0",
         "            secondary_coefficient: 0.2\n", false},
        {"another direction", "chassis", "0, 0, 1", "", false},
        {"another body", "trailer", "1, 0, 0", "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        Scenes scenes;
        VelmoraMaterialManager manager;
        // The coefficient is set once in the shared friction model, so both contacts have the same
        // one and a row differs just in what it sets for the second contact.
        const auto root = scenes.loadSystem(
            "BodyOriented is Physics.Interactions.Dissipation.DryBoxFriction:\n"
            "    with Physics3D.Interactions.SurfaceContact.BodyOrientedFrictionTrait\n"
            "    coefficient: 0.4\n\n" +
            scene(steelAndRubber + "    chassis is Physics3D.Bodies.RigidBody\n" +
                  "    trailer is Physics3D.Bodies.RigidBody\n" +
                  traitContact("first", "chassis", "1, 0, 0", "") +
                  traitContact("second", row.reference, row.direction, row.frictionLines)));
        EXPECT_EQ(manager.registerAndMergeScene(*root), row.merged);
    }
}

// Objects made without model text leave their object fields empty; the manager passes over
// what it cannot pair instead of reading through an empty field.
TEST(VelmoraMaterialManager, EmptyFieldsArePassedOver)
{
    using velmora::Physics::Interactions::SurfaceContact::Model;
    const auto steel = std::make_shared<velmora::Physics::Charges::Material>();
    steel->setDynamic("unique_name", Any("steel"));
    // Each call makes a separate model that pairs steel with itself. Both have a complete pair, so
    // the manager goes on to compare their empty friction, adhesion and clearance fields.
    const auto paired = [&steel] {
        auto model = std::make_shared<Model>();
        model->setDynamic("material_1", Any(steel));
        model->setDynamic("material_2", Any(steel));
        return model;
    };
    struct Case {
        const char* title;
        std::vector<std::shared_ptr<velmora::Core::Object>> members;
        std::size_t warnings;
    };
    // A missing material on a geometry or terrain passes in silence, while a contact model without
    // its pair is warned about once. Two models whose fields are empty on both sides count as
    // equal, so the last row gives no mismatch.
    const Case cases[]{
        {"a geometry without a material",
         {std::make_shared<velmora::Physics3D::Charges::Box>()},
         0},
        {"a terrain without a material", {std::make_shared<velmora::Terrain::Terrain>()}, 0},
        {"a contact model without materials", {std::make_shared<Model>()}, 1},
        {"two contact models without friction, adhesion or clearance", {paired(), paired()}, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        auto scene = std::make_shared<velmora::Physics3D::System>();
        for (std::size_t i = 0; i < row.members.size(); ++i) {
            // The index makes the keys differ, so that the two models of the last row are both
            // members of the scene.
            scene->setDynamic("member_" + std::to_string(i), Any(row.members[i]));
        }
        VelmoraMaterialManager manager;
        velmora::log::LogCapture capture(spdlog::level::warn);
        // An empty field is not a conflict: each row has to merge and log no error, whatever its
        // number of warnings.
        EXPECT_TRUE(manager.registerAndMergeScene(*scene));
        EXPECT_EQ(capture.texts(spdlog::level::warn).size(), row.warnings);
        EXPECT_EQ(capture.texts(spdlog::level::err), std::vector<std::string>{});
    }
}

} // namespace
} // namespace kvovelmora
