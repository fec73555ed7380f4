/*
 * Maps small model scenes and checks which engine materials come out of them. A material declared
 * as a const model becomes one engine material that its geometries share by pointer, while one
 * written inside a single member is refused with an error. Densities are checked against a range,
 * and a bad one shows up as mapper errors, warnings about the body's mass, or both. The tests that
 * read one scene use the fixture's mapper, and the table tests make a mapper for each row, so that
 * a row's errors stay its own. Scenes are loaded first, then mapped, and only then are materials
 * looked up.
 */
#include "MapperFixture.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics/Charges/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// Finds an engine material by body and geometry name, so that tests can compare materials by
// pointer and see sharing, not just equal values.
class MapMaterialsTest : public test::MapperFixture {
protected:
    // The engine material of the geometry `name` of the body `body` (null for none).
    static kvo::Material* materialOf(const kvoSDK::Assembly& assembly, const std::string& body,
                                     const std::string& name)
    {
        const auto* engineBody = assembly.getRigidBody(kvo::Name(body), true);
        // An expectation does not end the helper, so both lookups are guarded: a missing body or
        // geometry is reported by name and the result is null.
        EXPECT_NE(engineBody, nullptr) << body;
        const auto* geometry = engineBody ? engineBody->getGeometry(kvo::Name(name)) : nullptr;
        EXPECT_NE(geometry, nullptr) << name;
        return geometry ? geometry->getMaterial() : nullptr;
    }
};

TEST_F(MapMaterialsTest, AConstMaterialIsOneEngineMaterialForEveryGeometryThatUsesIt)
{
    // Steel is used three times, by geometries of two bodies and by one directly in the system.
    // Rubber is used once and has no unique_name.
    const auto assembly = mapper.mapObject(scenes.load(R"(const Steel is Physics.Charges.Material:
    unique_name: "steel"
    density: 7800

const Rubber is Physics.Charges.LinearElasticMaterial:
    density: 1100
    youngs_modulus: 0.05E9

Scene is Physics3D.System:
    cart is Physics3D.Bodies.RigidBody:
        plate is Physics3D.Charges.Box:
            material: Steel
        wheel is Physics3D.Charges.Sphere:
            material: Rubber
    post is Physics3D.Bodies.RigidBody:
        foot is Physics3D.Charges.Box:
            material: Steel
    slab is Physics3D.Charges.Box:
        material: Steel
)"));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    kvo::Material* steel = materialOf(*assembly, "cart", "plate");
    ASSERT_NE(steel, nullptr);
    EXPECT_EQ(steel->getName().str(), "steel");
    EXPECT_EQ(steel->getBulkMaterial()->getDensity(), 7800.0);
    // Steel gives only a density, so its Young's modulus has to stay at the engine's default;
    // Rubber below gives both.
    EXPECT_EQ(steel->getBulkMaterial()->getYoungsModulus(), kvo::defaults::youngsModulus);
    // The same pointer is expected, not a second material with equal values.
    EXPECT_EQ(materialOf(*assembly, "post", "foot"), steel);
    // The slab belongs to no body, so it is the one geometry that the assembly holds directly.
    ASSERT_EQ(assembly->getGeometries().size(), 1u);
    EXPECT_EQ(assembly->getGeometries().front()->getMaterial(), steel);

    kvo::Material* rubber = materialOf(*assembly, "cart", "wheel");
    ASSERT_NE(rubber, nullptr);
    // An unnamed material takes its model's name.
    EXPECT_EQ(rubber->getName().str(), "Rubber");
    EXPECT_EQ(rubber->getBulkMaterial()->getDensity(), 1100.0);
    EXPECT_EQ(rubber->getBulkMaterial()->getYoungsModulus(), 0.05E9);

    // Three uses of Steel add it once: a material added per use would show here as an extra entry.
    const auto& added = simulation->getMaterialManager()->getMaterialVector();
    EXPECT_EQ(added, (std::vector<kvo::MaterialRef>{steel, rubber}));
}

// Materials that belong to one member are refused; the ones the engine has itself are skipped
// without a word.
TEST_F(MapMaterialsTest, OnlyConstModelsAreMaterialsOfTheirOwn)
{
    // A row holds the models written before the scene, the scene's members, and two separate
    // results: the mapper's errors and the lines logged at error level.
    struct Case {
        const char* title;
        std::string models;
        std::string members;
        std::vector<std::string> errors;
        std::vector<std::string> log;
    };
    // The refused rows fail twice: the mapper records an error at the material's declaration, and
    // the later lookup logs that nothing was found. The other rows must leave both lists empty.
    const Case cases[]{
        {"a material written inline",
         "Plate is Physics3D.Charges.Box:\n    material becomes Physics.Charges.Material:\n"
         "        density: 7800\n",
         "    cart is Physics3D.Bodies.RigidBody:\n        plate is Plate\n",
         {"<no file>:2:5 Material \"Scene.cart.plate.material\" must be unique, make it a const "
          "model"},
         {"Material not found for Scene.cart.plate.material"}},
        {"the bundle's default material",
         "",
         "    cart is Physics3D.Bodies.RigidBody:\n        plate is Physics3D.Charges.Box\n",
         {},
         {}},
        {"a terrain left at its default material", "", "    ground is Terrain.Terrain\n", {}, {}},
        {"a library material made a member",
         "Ground is Terrain.Terrain:\n    material becomes Terrain.MaterialLibrary.sand_1\n",
         "    ground is Ground\n",
         {"<no file>:2:5 Material \"Scene.ground.material\" must be unique, make it a const "
          "model"},
         {"Material not found for Scene.ground.material"}},
        {"a library material through a const model",
         "const ground_soil is Terrain.MaterialLibrary.sand_1\n",
         "    ground is Terrain.Terrain:\n        material: ground_soil\n",
         {},
         {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // The row's models come first in the text, so a material on their second line, indented by
        // four spaces, is reported at 2:5.
        const auto root = scenes.load(row.models + "\nScene is Physics3D.System:\n" + row.members);
        // The capture starts after loading, so the log holds what the mapping writes and nothing
        // from the parser.
        velmora::log::LogCapture capture(spdlog::level::err);
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        own.mapObject(root);
        EXPECT_EQ(errorsOf(own), row.errors);
        EXPECT_EQ(capture.texts(), row.log);
    }
}

// A density below zero, not finite or out of the range the engine computes with (1e-150 to
// 1e150) is an error at the material's density; zero makes a massless material, whose body
// keeps its mass properties with a warning that says why.
TEST_F(MapMaterialsTest, ADensityMustBeZeroOrWithinTheRange)
{
    struct Case {
        const char* density;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    };
    // The density stands on the second line of the text built below, after four spaces, hence 2:5.
    // The value is passed as the message prints it, which can differ from the model's text: 1e308
    // is printed as 1e+308.
    const auto refused = [](const std::string& value) {
        return std::vector<std::string>{"<no file>:2:5 Material density Heavy.density = " + value +
                                        " must be zero or a number from 1e-150 to 1e150"};
    };
    const auto outOfRange = [&refused](const std::string& value) {
        auto errors = refused(value);
        errors.push_back("<no file>:4:5 Mass property Scene.cart.inertia.mass = " + value +
                         " must lie from 1e-150 to 1e150");
        return errors;
    };
    // Negative, infinite and undefined densities give this warning. Its text differs from the one
    // for a density of zero, which names the massless material as the reason.
    const std::vector<std::string> unweighed{
        "Rigid body 'cart' has no geometry that weighs anything: its mass properties stay as "
        "they were (mass 1 kg)"};
    // Infinity minus infinity gives the "nan" row. 1e150 is the upper limit itself and is
    // accepted, while 1e-320 is positive but far below 1e-150, so it is refused and not treated as
    // zero.
    const Case cases[]{
        {"7800", {}, {}},
        {"0",
         {},
         {"Rigid body 'cart' weighs nothing, as its geometries' material has a density of zero "
          "(massless shapes): its mass properties stay as they were (mass 1 kg)"}},
        {"-50", refused("-50"), unweighed},
        {"Math.Functions.inf() - Math.Functions.inf()", refused("nan"), unweighed},
        {"Math.Functions.inf()", refused("inf"), unweighed},
        {"Math.Functions.neg_inf()", refused("-inf"), unweighed},
        {"1e150", {}, {}},
        // The unit box weighs the density: its body's mass is out of the range too.
        {"1e308", outOfRange("1e+308"), {}},
        {"1e-320", outOfRange("1e-320"), {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.density);
        const auto root = scenes.load(std::string("const Heavy is Physics.Charges.Material:\n"
                                                  "    density: ") +
                                      row.density +
                                      "\n"
                                      "Scene is Physics3D.System:\n"
                                      "    cart is Physics3D.Bodies.RigidBody:\n"
                                      "        plate is Physics3D.Charges.Box:\n"
                                      "            material: Heavy\n");
        velmora::log::LogCapture capture(spdlog::level::warn);
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        own.mapObject(root);
        EXPECT_EQ(errorsOf(own), row.errors);
        EXPECT_EQ(capture.texts(spdlog::level::warn), row.warnings);
    }
}

TEST_F(MapMaterialsTest, ALibraryMaterialThroughAConstModelIsRecorded)
{
    const auto root = scenes.load(R"(const ground_soil is Terrain.MaterialLibrary.sand_1

Scene is Physics3D.System:
    ground is Terrain.Terrain:
        material: ground_soil
)");
    mapper.mapObject(root);
    const auto material = std::dynamic_pointer_cast<velmora::Physics::Charges::Material>(
        root->resolveObjectPath("ground.material"));
    ASSERT_TRUE(material);
    // The lookup takes the model's material object, here the one that the path ground.material
    // leads to, and gives the engine material recorded for it.
    const kvo::MaterialRef recorded = mapper.lookupMaterial(material);
    ASSERT_TRUE(recorded);
    // The name is the library material's, not that of the const model ground_soil through which
    // the terrain reaches it.
    EXPECT_EQ(recorded->getName().str(), "sand_1");
    EXPECT_EQ(mapper.lookupMaterial(material), recorded);

    // Capturing begins only after the successful lookups, so the single line expected below
    // belongs to the unknown material.
    velmora::log::LogCapture capture(spdlog::level::err);
    auto unknown = std::make_shared<velmora::Physics::Charges::Material>();
    unknown->setName("loose");
    // This material was made in code and was never mapped: the lookup gives an empty reference and
    // logs the name instead of making a material.
    EXPECT_FALSE(mapper.lookupMaterial(unknown));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Material not found for loose"});
}

// No system pass records the materials of a lone body: its mapping does.
TEST_F(MapMaterialsTest, ALoneBodyKeepsItsMaterials)
{
    const auto root = scenes.load(R"(const Steel is Physics.Charges.Material:
    density: 7800

Cart is Physics3D.Bodies.RigidBody:
    plate is Physics3D.Charges.Box:
        material: Steel
)");
    // A material that was not recorded before its geometry asked for it would log an error here.
    velmora::log::LogCapture capture(spdlog::level::err);
    const auto assembly = mapper.mapObject(root);
    EXPECT_TRUE(capture.texts().empty());
    // Mapping a body as the root still gives an assembly, with that body as its only one.
    ASSERT_EQ(assembly->getRigidBodies().size(), 1u);
    const auto* plate = assembly->getRigidBodies().front()->getGeometry(kvo::Name("plate"));
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(plate->getMaterial(), nullptr);
    EXPECT_EQ(plate->getMaterial()->getName().str(), "Steel");
}

// Needs no fixture: mapMaterial is called without a mapper or a simulation.
TEST(MapMaterial, TakesNameDensityAndYoungsModulus)
{
    velmora::Physics::Charges::Material plain;
    plain.setDynamic("unique_name", velmora::Core::Any(std::string("clay")));
    plain.setDynamic("density", velmora::Core::Any(1800.0));
    const kvo::MaterialRef clay = VelmoraToKvoMapper::mapMaterial(plain);
    EXPECT_EQ(clay->getName().str(), "clay");
    EXPECT_EQ(clay->getBulkMaterial()->getDensity(), 1800.0);
    // Each call makes a new material, so sharing one among geometries depends on the mapper
    // recording it. The first is still held by clay, so the two addresses cannot coincide by
    // reuse.
    EXPECT_NE(VelmoraToKvoMapper::mapMaterial(plain), clay);
}

} // namespace
} // namespace kvovelmora
