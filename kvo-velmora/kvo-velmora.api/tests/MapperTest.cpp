/*
 * Checks how a velmora model becomes a KVO assembly: tests load model text or build objects by
 * hand, pass the root to mapObject and compare the assembly tree and the collected errors.
 * Mistakes such as a body outside a system go to the mapper's error reporter and mapObject still
 * returns an assembly; a missing input, or a kinematically controlled entry without an engine
 * body, raises std::runtime_error. Error strings hold source, line and column before the message,
 * so the layout of the model text is part of the expectation. Other tests look up positions,
 * engine names and conversions without mapping.
 */
#include "kvovelmora/VelmoraToKvoMapper.h"

#include "MapperFixture.h"
#include "kvovelmora/EngineName.h"
#include "velmora/LogCapture.h"
#include "velmora/Math/Quat.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using velmora::Core::Any;

// The power line is itself a sub-assembly, so children lists it: last under a mapped root, and not
// at all under a nested system.
class MapperTest : public test::MapperFixture {
protected:
    // The names of an assembly's sub-assemblies, in order.
    static std::vector<std::string> children(const kvoSDK::Assembly& assembly)
    {
        std::vector<std::string> names;
        for (const auto& child : assembly.getAssemblies()) {
            names.push_back(child->getName().str());
        }
        return names;
    }
};

TEST_F(MapperTest, RootsMapToAnAssemblyWithThePowerLine)
{
    struct Case {
        const char* title;
        std::string text;
        std::string assemblyName;
        std::vector<std::string> children;
        std::vector<std::string> errors;
    };
    // Of these roots, the systems pass their name to the assembly; a lone body and a root of
    // neither kind give a nameless one. The two wheels under axle are missing from the nested row
    // because children looks one level down.
    const Case cases[]{
        {"a system without members",
         "Scene is Physics3D.System\n",
         "Scene",
         {"VelmoraPowerLine"},
         {}},
        {"nested systems",
         "Wheel is Physics3D.System\n\nAxle is Physics3D.System:\n    left is Wheel\n"
         "    right is Wheel\n\nScene is Physics3D.System:\n    axle is Axle\n",
         "Scene",
         {"axle", "VelmoraPowerLine"},
         {}},
        {"a lone rigid body",
         "Chassis is Physics3D.Bodies.RigidBody:\n    hull is Physics3D.Charges.Box\n",
         "",
         {"VelmoraPowerLine"},
         {}},
        {"a model that is neither",
         "Steel is Physics.Charges.Material:\n    density: 7800\n",
         "",
         {"VelmoraPowerLine"},
         {"<no file>:1:1 Expected Simulated Model to inherit one of Physics3D.System or "
          "Physics3D.Bodies.RigidBody"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // A new mapper for each row, so that errors collected for one row do not show up in the
        // next.
        VelmoraToKvoMapper rootMapper(simulation.get(), "model.velmora");
        const auto assembly = rootMapper.mapObject(scenes.load(row.text));
        ASSERT_TRUE(assembly);
        EXPECT_EQ(assembly->getName().str(), row.assemblyName);
        EXPECT_EQ(children(*assembly), row.children);
        // Compares identity, not name: the last sub-assembly has to be the very object that
        // getPowerLine returns.
        EXPECT_EQ(assembly->getAssemblies().back(), rootMapper.getPowerLine());
        EXPECT_EQ(errorsOf(rootMapper), row.errors);
        EXPECT_TRUE(simulation->getEventListeners().empty());
    }
}

TEST_F(MapperTest, NestedSystemsGiveNestedAssemblies)
{
    const auto assembly = mapper.mapObject(
        scenes.load("Wheel is Physics3D.System\n\nAxle is Physics3D.System:\n    left is Wheel\n"
                    "    right is Wheel\n\nScene is Physics3D.System:\n    axle is Axle\n"));
    // The lookup is by member name. A null result has to stop the test here, because the next
    // lines read through the pointer.
    const auto* axle = assembly->getAssembly("axle");
    ASSERT_NE(axle, nullptr);
    // Both members are instances of Wheel; the assemblies are told apart by the member names left
    // and right, not by the model's name.
    EXPECT_EQ(children(*axle), (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(axle->getParent(), assembly.get());
}

TEST_F(MapperTest, APlainObjectGivesADebugLineAndNoError)
{
    // The message is logged at debug level, so the capture has to be opened at that level, and
    // before mapObject runs.
    velmora::log::LogCapture capture(spdlog::level::debug);
    const auto object = std::make_shared<velmora::Core::Object>();
    const auto assembly = mapper.mapObject(object);
    EXPECT_EQ(children(*assembly), std::vector<std::string>{"VelmoraPowerLine"});
    EXPECT_EQ(errors(), std::vector<std::string>{});
    // The message contains the object's address, so the expected text is formatted from the same
    // pointer at run time.
    EXPECT_TRUE(capture.contains(
        fmt::format("The object {} was a plain Core::Object - will return empty assembly",
                    static_cast<const void*>(object.get()))));
}

TEST_F(MapperTest, WithoutAnInitialisedEngineOnlyThePowerLineIsMapped)
{
    const auto root = scenes.load("Scene is Physics3D.System:\n    sub is Physics3D.System\n");
    // The scene is loaded while the engine is still up; the shutdown spans just the mapping. The
    // engine is started again before the results are checked, so that the tests that follow find
    // it running.
    kvo::shutdown();
    const auto assembly = mapper.mapObject(root);
    kvo::init();
    EXPECT_EQ(assembly->getName().str(), "");
    // The model's member sub is missing here: mapping stopped before the members. The error
    // belongs to no place in the text, hence its empty source id and 0:0.
    EXPECT_EQ(children(*assembly), std::vector<std::string>{"VelmoraPowerLine"});
    EXPECT_EQ(errors(),
              std::vector<std::string>{":0:0 KVO is not initialized, did you forget kvoInit?"});
}

TEST_F(MapperTest, EachCallMakesANewPowerLine)
{
    const auto first = mapper.mapObject(scenes.load("Scene is Physics3D.System\n"));
    const auto firstLine = mapper.getPowerLine();
    const auto second = mapper.mapObject(scenes.load("Other is Physics3D.System\n"));
    // The first assembly is still alive and holds its line, so the second line cannot have been
    // given the same address by chance. The mapper answers with the line of the latest call, while
    // the first assembly keeps its own.
    EXPECT_NE(mapper.getPowerLine(), firstLine);
    EXPECT_EQ(first->getAssemblies().back(), firstLine);
    EXPECT_EQ(second->getAssemblies().back(), mapper.getPowerLine());
    EXPECT_EQ(second->getName().str(), "Other");
}

// A mapper without a simulation or an error reporter can be made (the Python module hands one
// out), but refuses to map.
TEST_F(MapperTest, MissingInputsRaiseAClearError)
{
    using ::testing::HasSubstr;
    using ::testing::ThrowsMessage;
    EXPECT_THAT([&] { mapper.mapObject(nullptr); },
                ThrowsMessage<std::runtime_error>(HasSubstr("no object to map")));
    // A valid scene, so that the refusals below can come from nothing but the input that is
    // missing.
    const auto scene = scenes.load("Scene is Physics3D.System\n");
    VelmoraToKvoMapper withoutSimulation(nullptr, "model.velmora");
    EXPECT_EQ(withoutSimulation.getSimulation(), nullptr);
    EXPECT_THAT([&] { withoutSimulation.mapObject(scene); },
                ThrowsMessage<std::runtime_error>(HasSubstr("needs a simulation")));
    // The last argument is the reporter. The two-argument constructor supplies one by itself, as
    // the collected errors of the root cases show, so a mapper without one needs an explicit null.
    VelmoraToKvoMapper withoutReporter(simulation.get(), "model.velmora", nullptr, nullptr,
                                       nullptr);
    EXPECT_EQ(withoutReporter.getErrorReporter(), nullptr);
    EXPECT_THAT([&] { withoutReporter.mapObject(scene); },
                ThrowsMessage<std::runtime_error>(HasSubstr("needs an error reporter")));
}

// The mapper observes its simulation, which it does not hold: once the simulation is gone, the
// mapper is one without.
TEST_F(MapperTest, AMapperWhoseSimulationIsGoneIsOneWithout)
{
    kvoSDK::SimulationRef gone = new kvoSDK::Simulation();
    VelmoraToKvoMapper made(gone.get(), "model.velmora");
    // Drops the one reference that holds the simulation, which destroys it. The mapper was given a
    // raw pointer, yet has to answer null afterwards and not the old address.
    gone = nullptr;
    EXPECT_EQ(made.getSimulation(), nullptr);
    EXPECT_THAT([&] { made.mapObject(scenes.load("Scene is Physics3D.System\n")); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    "VelmoraToKvoMapper needs a simulation to map into"));
}

// A body held by an object that is no system is not mapped; the error stands where the user's
// model made it, not at the bundle's declaration of rigid bodies.
TEST_F(MapperTest, ABodyOutsideASystemIsReportedWhereTheUserMadeIt)
{
    const auto assembly = mapper.mapObject(scenes.load(R"(Holder:
    wheel is Physics3D.Bodies.RigidBody

Scene is Physics3D.System:
    holder is Holder
    wheel is Physics3D.Bodies.RigidBody: holder.wheel
)"));
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "<no file>:2:5 Body Scene.holder.wheel must be placed in a System"});
    EXPECT_TRUE(assembly->getRigidBodies().empty());
}

TEST_F(MapperTest, AKinematicallyControlledEntryWithoutAnEngineBodyEndsTheMapping)
{
    const auto root = scenes.load(R"(Holder:
    wheel is Physics3D.Bodies.RigidBody

Scene is Physics3D.System:
    holder is Holder
    kinematically_controlled: [holder.wheel]
)");
    // Opened after the load, so that just what the mapping itself logs is compared.
    velmora::log::LogCapture capture(spdlog::level::warn);
    try {
        mapper.mapObject(root);
        // Reached if mapObject returns normally. FAIL leaves the test at once, so the check of the
        // warning below is then skipped.
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "kinematically_controlled entry Scene.holder.wheel has no engine rigid body");
    }
    // The deprecation warning is logged before the exception ends the mapping, so it is there even
    // though no assembly comes back.
    EXPECT_EQ(
        capture.texts(spdlog::level::warn),
        std::vector<std::string>{"Use of deprecated Physics3D.System kinematically_controlled. "
                                 "Consider using Physics3D.RigidBody is_dynamic instead."});
}

TEST_F(MapperTest, ErrorsFromAKeyStandAtTheAssignmentThatSetsIt)
{
    const auto root = scenes.load(R"(Scene is Physics3D.System:
    plate is Physics3D.Charges.Box:
        size: Math.Vec3.from_xyz(1, 2, 3)
    count is Int: 2
)");
    velmora::log::LogCapture capture(spdlog::level::err);
    mapper.reportErrorFromKey("count", 2, *root);
    mapper.reportErrorFromKey("nothing", 2, *root);
    mapper.reportErrorFromKey("local_transform", 2, *root);
    // Three calls but two errors: the unknown key adds a log line and no entry in the reporter.
    // The count has to hold before entries 0 and 1 are read.
    ASSERT_EQ(mapper.getErrorReporter()->getErrors().size(), 2u);
    EXPECT_EQ(errors()[0],
              "<no file>:4:5 Interaction must have at least one mateconnector belonging to a "
              "RigidBody");
    // An inherited member stands in the bundle's file.
    EXPECT_NE(mapper.getErrorReporter()->getErrors()[1]->getSourceId().find("System.velmora"),
              std::string::npos);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Invalid key nothing for Scene"});

    const auto plate = root->resolveObjectPath("plate");
    const velmora::Token token = VelmoraToKvoMapper::getDeclarationToken(*plate);
    EXPECT_EQ(token.text, "plate");
    EXPECT_EQ(token.line, 2u);
    EXPECT_EQ(token.column, 5u);
    EXPECT_EQ(VelmoraToKvoMapper::getDeclarationToken(*root).line, 0u);
}

TEST_F(MapperTest, ObjectsDeclaredInlineInInlineMembersReportInTheUsersText)
{
    // A geometry declared in the block of a body declared in the block of the system: its
    // errors stand at its own lines, not at the bundle's declaration of its model.
    const auto root = scenes.load(R"(Scene is Physics3D.System:
    arm is Physics3D.Bodies.RigidBody:
        plate is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz(1, 2, 3)
)");
    const auto plate = root->resolveObjectPath("arm.plate");
    ASSERT_TRUE(plate);
    const velmora::Token token = VelmoraToKvoMapper::getDeclarationToken(*plate);
    EXPECT_EQ(token.text, "plate");
    EXPECT_EQ(token.line, 3u);
    EXPECT_EQ(token.column, 9u);

    mapper.reportErrorFromKey("size", 2, *plate);
    mapper.reportErrorFromKey("enable_collisions", 2, *plate);
    ASSERT_EQ(mapper.getErrorReporter()->getErrors().size(), 2u);
    // Sixteen characters cover the position and the first letter of the message, so the check does
    // not depend on the message's wording.
    EXPECT_EQ(errors()[0].substr(0, 16), "<no file>:4:13 I");
    // A member the block leaves alone stands where its model sets it.
    EXPECT_NE(mapper.getErrorReporter()->getErrors()[1]->getSourceId().find("ContactGeometry"),
              std::string::npos);
}

TEST_F(MapperTest, EngineNamesAreMemberNamesExceptForOwnerlessConstInstances)
{
    const auto root = scenes.load(R"(const Steel is Physics.Charges.Material:
    density: 7800

Sub is Physics3D.System:
    body is Physics3D.Bodies.RigidBody

Scene is Physics3D.System:
    sub is Sub
    plate is Physics3D.Charges.Box:
        material: Steel
    world is Physics3D.Charges.MateConnector: Physics3D.Charges.World
)");
    struct Case {
        std::string path;
        std::string engineName;
    };
    // A name is the last member alone: sub.body gives body, without its owner. The material of
    // plate refers to a const instance and is called Steel after that instance, not material after
    // the member; World likewise keeps its full dotted name.
    const Case cases[]{
        {"sub.body", "body"},
        {"plate", "plate"},
        {"plate.material", "Steel"},
        {"world", "Physics3D.Charges.World"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        const auto object = root->resolveObjectPath(row.path);
        ASSERT_TRUE(object);
        EXPECT_EQ(engineName(*object), row.engineName);
    }
    EXPECT_EQ(engineName(*root), "Scene");
}

// A system made without model text has no transform; a body held by no owner at all is
// reported at 0:0 with the mapper's source id.
TEST_F(MapperTest, EmptyFieldsAndOwnerlessBodiesAreNeverReadThrough)
{
    auto system = std::make_shared<velmora::Physics3D::System>();
    system->setName("Made");
    auto body = std::make_shared<velmora::Physics3D::Bodies::RigidBody>();
    // The body is stored under the key body but named loose. Having no owner, it has no path to be
    // reported by, so the error uses its own name.
    body->setName("loose");
    system->setDynamic("body", Any(body));
    const auto assembly = mapper.mapObject(system);
    EXPECT_EQ(assembly->getName().str(), "Made");
    // With no transform to read, the frame keeps the translation of a default Vec3.
    EXPECT_EQ(assembly->getFrame()->getLocalTranslate(), kvo::Vec3());
    EXPECT_EQ(errors(),
              std::vector<std::string>{"model.velmora:0:0 Body loose must be placed in a System"});
}

TEST_F(MapperTest, AccessorsGiveWhatTheMapperWasMadeWithAndMapped)
{
    const auto cache = std::make_shared<KvoCache>();
    const auto reporter = std::make_shared<velmora::ErrorReporter>();
    VelmoraToKvoMapper made(simulation.get(), "model.velmora", cache, nullptr, reporter);
    EXPECT_EQ(made.getSimulation(), simulation.get());
    EXPECT_EQ(made.getKvoCache(), cache);
    EXPECT_EQ(made.getErrorReporter(), reporter);
    // There is no power line until the first mapObject call.
    EXPECT_FALSE(made.getPowerLine());
    const auto root =
        scenes.load("Scene is Physics3D.System:\n    chassis is Physics3D.Bodies.RigidBody\n");
    made.mapObject(root);
    EXPECT_EQ(made.getPowerLine()->getName().str(), "VelmoraPowerLine");
    EXPECT_TRUE(made.getEventListeners().empty());
    EXPECT_TRUE(made.getTracksMap().empty());
    // A body that was not part of the mapped scene gives an empty result instead of an error.
    EXPECT_FALSE(
        made.lookupKvoRigidBody(std::make_shared<velmora::Physics3D::Bodies::RigidBody>()));
}

TEST(MapperConversions, TransformsVectorsAndNames)
{
    auto position = std::make_shared<velmora::Math::Vec3>();
    position->setDynamic("x", Any(1.0));
    position->setDynamic("y", Any(2.0));
    position->setDynamic("z", Any(3.0));
    auto rotation = std::make_shared<velmora::Math::Quat>();
    // With z and w both sqrt(0.5) this is a quarter turn about z. For the vector (1, 0, 0) the new
    // x is 1 - 2 * 0.5 = 0 and the new y is 2 * 0.5 = 1. The square root is rounded, so these
    // results are compared with a tolerance, while the translation passes through unchanged and is
    // compared exactly.
    const double half = std::sqrt(0.5);
    rotation->setDynamic("x", Any(0.0));
    rotation->setDynamic("y", Any(0.0));
    rotation->setDynamic("z", Any(half));
    rotation->setDynamic("w", Any(half));
    velmora::Math::AffineTransform transform;
    transform.setDynamic("position", Any(position));
    transform.setDynamic("rotation", Any(rotation));

    const kvo::AffineMatrix4x4 matrix = VelmoraToKvoMapper::mapTransform(transform);
    EXPECT_EQ(matrix.getTranslate(), kvo::Vec3(1, 2, 3));
    const kvo::Vec3 turned = matrix.transformVector(kvo::Vec3(1, 0, 0));
    EXPECT_NEAR(turned.x, 0.0, 1e-12);
    EXPECT_NEAR(turned.y, 1.0, 1e-12);

    kvo::FrameRef frame = new kvo::Frame();
    // The same transform, this time written into a frame, where translation and rotation are read
    // back separately instead of from one matrix.
    VelmoraToKvoMapper::mapLocalTransform(*frame, transform);
    EXPECT_EQ(frame->getLocalTranslate(), kvo::Vec3(1, 2, 3));
    EXPECT_NEAR(frame->getLocalRotate().z, half, 1e-12);
    EXPECT_NEAR(frame->getLocalRotate().w, half, 1e-12);

    // The second argument scales each component: (1, 2, 3) by 0.5 gives (0.5, 1, 1.5), which
    // doubles hold exactly.
    EXPECT_EQ(VelmoraToKvoMapper::mapVec3(*position, 0.5), kvo::Vec3(0.5, 1.0, 1.5));
    EXPECT_EQ(VelmoraToKvoMapper::mapName("Scene.body").str(), "Scene.body");
}

} // namespace
} // namespace kvovelmora
