// The visual entry points on load results: errors printed in red, track nodes drawn only when
// something was mapped, updaters of deformed meshes; and loaded models in the viewer
// application whose visuals move as the simulation steps.

#include "ApiFixture.h"
#include "OsgFixture.h"
#include "VehicleScene.h"

#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/VisualEntryPoints.h"

#include "kvoCollide/Trimesh.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvoUtil/TrimeshDeformer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace kvovelmora {
namespace {

using kvoOSG::test::childNamed;
using kvoOSG::test::childrenNamed;

using test::vehicleScene;

// What a call prints to standard output, as the loading API's tests read it.
struct StandardOutput : test::ApiTest {
    using test::ApiTest::printedBy;
};

const std::string pendulumBundle = VELMORA_TEST_DATA_DIR "/pendulum";
const std::string pendulumFile = pendulumBundle + "/Pendulum.velmora";

// A load result of what the fixture mapped.
class EntryPointsTest : public test::OsgFixture {
protected:
    Result result() const { return Result(assembly.get(), scene, {}, toKvoMapper); }

    std::size_t deformers() const
    {
        return static_cast<std::size_t>(std::count_if(
            toKvoMapper->getEventListeners().begin(), toKvoMapper->getEventListeners().end(),
            [](const auto& listener) {
                return dynamic_cast<const kvoUtil::TrimeshDeformer*>(listener.get()) != nullptr;
            }));
    }

    // The vehicle scene with the chassis's visual from the shape cache alone, so that nothing
    // waits for a shape, and without the terrain, as it would be mapped.
    std::string vehicleWithACachedChassis() const
    {
        kvoCollide::TrimeshRef cached =
            new kvoCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0);
        cached->setRenderData(new kvoCollide::RenderData());
        cache->writeCollisionShape(cached);
        std::string text = vehicleScene;
        const std::string box = "        visual is Visuals.Geometries.Box:\n"
                                "            size: Math.Vec3.from_xyz(2.0, 1.0, 0.5)\n";
        text.replace(text.find(box), box.size(),
                     "        visual is Visuals.Geometries.TriMeshGeometry:\n"
                     "            .uuid: \"" +
                         cached->getUuid().str() + "\"\n");
        const auto ground = text.find("    ground is");
        text.erase(ground, text.find("    chassis is") - ground);
        return text;
    }

    const velmora::test::TempTree files;
    const std::string cupMesh =
        files.write("cup.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").string();
};

TEST_F(EntryPointsTest, ErrorsArePrintedInRedOneALineAfterTheMapping)
{
    load(R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    left is Visuals.Geometries.ExternalTriMeshGeometry:
        path: "meshes/left.obj"
    right is Visuals.Geometries.ExternalTriMeshGeometry:
        path: "/no/such/right.obj"

Scene is Physics3D.System:
    cart is Cart
)");
    bool mapped = false;
    const std::string printed =
        StandardOutput::printedBy([&] { mapped = addVisuals(result(), root.get()); });
    EXPECT_TRUE(mapped);
    const std::string red = "\x1b[38;2;255;000;000m";
    EXPECT_EQ(printed, red + "<no file>:3:5 Path meshes/left.obj is not absolute\n\x1b[0m" + red +
                           "<no file>:5:5 Invalid .obj file\n\x1b[0m");
    // Both meshes keep their nodes, without shapes.
    EXPECT_NE(childNamed(*root, "left"), nullptr);
    EXPECT_NE(childNamed(*root, "right"), nullptr);

    EXPECT_THROW(addVisuals(result(), nullptr), std::invalid_argument);
    EXPECT_THROW(addVisuals(Result(assembly.get(), scene, {}, nullptr), root.get()),
                 std::invalid_argument);
    EXPECT_THROW(addDeformableVisualUpdaters(result(), nullptr), std::invalid_argument);
}

// The result's mapper observes its simulation: once that is gone, the entry points refuse the
// result rather than add to it.
TEST_F(EntryPointsTest, AResultWhoseSimulationIsGoneIsRefused)
{
    load("Scene is Physics3D.System\n");
    simulation = nullptr;
    EXPECT_EQ(toKvoMapper->getSimulation(), nullptr);
    const Result gone = result();
    EXPECT_THAT([&] { addVisuals(gone, root.get()); },
                ::testing::ThrowsMessage<std::invalid_argument>(
                    "addVisuals needs the simulation of the load result, which is gone"));
    EXPECT_THAT([&] { addDeformableVisualUpdaters(gone, root.get()); },
                ::testing::ThrowsMessage<std::invalid_argument>(
                    "addDeformableVisualUpdaters needs the simulation of the load result, which "
                    "is gone"));
}

TEST_F(EntryPointsTest, TrackNodesAreDrawnOnlyWhenSomethingWasMapped)
{
    const struct {
        std::string text;
        bool mapped;
        std::size_t nodes;
    } cases[] = {{vehicleWithACachedChassis(), false, 0}, {vehicleScene, true, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapped);
        startOver();
        load(c.text);
        EXPECT_EQ(addVisuals(result(), root.get()), c.mapped);
        // The chassis's visual is drawn either way; the track's nodes only with a mapping.
        EXPECT_NE(childNamed(*root, "visual"), nullptr);
        // Track nodes' bodies have no names.
        EXPECT_EQ(childrenNamed(*root, "").size(), c.nodes);
    }
}

TEST_F(EntryPointsTest, TheViewerGetsCollisionGeometriesOfBodiesAndSystemsAndTheErrorsBack)
{
    load(R"(Scene is Physics3D.System:
    ground is Physics3D.Charges.Box
    cart is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
        left is Visuals.Geometries.ExternalTriMeshGeometry:
            path: "meshes/left.obj"
    parked is Physics3D.Bodies.RigidBody:
        shell is Physics3D.Charges.Box
        look is Visuals.Geometries.Sphere
)");
    ViewerVisuals visuals;
    EXPECT_EQ(StandardOutput::printedBy([&] { visuals = addViewerVisuals(result(), root.get()); }),
              "");
    std::vector<std::string> names;
    for (const auto& node : visuals.collisionGeometries) {
        names.push_back(node->getName());
    }
    // The body of a visual that shows keeps to it; the system's own geometry is drawn.
    EXPECT_EQ(names, (std::vector<std::string>{"hull", "ground"}));
    EXPECT_EQ(get_error_strings(visuals.errors),
              std::vector<std::string>{
                  "Physics3D.Bodies.RigidBody:5:9 Path meshes/left.obj is not absolute"});
    EXPECT_NE(childNamed(*root, "look"), nullptr);
    EXPECT_TRUE(childrenNamed(*root, "shell").empty());

    EXPECT_THROW(addViewerVisuals(result(), nullptr), std::invalid_argument);
}

TEST_F(EntryPointsTest, TheViewerGetsTrackNodesWhetherOrNotSomethingWasMapped)
{
    for (const std::string& text : {vehicleWithACachedChassis(), std::string(vehicleScene)}) {
        startOver();
        load(text);
        addViewerVisuals(result(), root.get());
        EXPECT_EQ(childrenNamed(*root, "").size(), 60u);
    }
}

TEST_F(EntryPointsTest, EachCallAddsAnUpdaterForEveryDeformer)
{
    load(std::string(vehicleScene) + test::gripper(cupMesh));
    ASSERT_EQ(deformers(), 1u);
    const std::size_t before = simulation->getEventListeners().size();
    addDeformableVisualUpdaters(result(), root.get());
    EXPECT_EQ(simulation->getEventListeners().size(), before + 1);
    addDeformableVisualUpdaters(result(), root.get());
    EXPECT_EQ(simulation->getEventListeners().size(), before + 2);
    // Each updater draws the cup's mesh once.
    EXPECT_EQ(childrenNamed(*root, "geometry").size(), 2u);
}

// Loads a model file into the application's simulation, as a scene loader does, and adds its
// visuals.
Result loadIntoApplication(kvoOSG::ExampleApplication& app, const std::string& file,
                           const std::string& bundles)
{
    Result loaded = load_from_file(app.getSimulation(), file, bundles);
    app.getSimulation()->add(loaded.assembly().get());
    addVisuals(loaded, app.getSceneRoot());
    addDeformableVisualUpdaters(loaded, app.getSceneRoot());
    return loaded;
}

TEST(VisualsInTheApplicationTest, SteppingSwingsThePendulumsVisual)
{
    kvo::AutoInit init;
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    std::vector<Result> loads;
    app->setSceneLoader([&loads](kvoOSG::ExampleApplication& application) {
        loads.push_back(loadIntoApplication(application, pendulumFile, pendulumBundle));
    });
    app->reloadScene();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(loads[0].errors().empty());
    const kvo::RigidBody* bob = loads[0].assembly()->getRigidBody(kvo::Name("bob"), true);
    ASSERT_NE(bob, nullptr);
    // The bob's visual geometry (named after its member) and the pivot's.
    const auto looks = childrenNamed(*app->getSceneRoot(), "look");
    ASSERT_EQ(looks.size(), 2u);
    const auto isBobs = [bob](const osg::MatrixTransform* node) {
        return std::abs(node->getMatrix().getTrans().x() - bob->getFrame()->getTranslate().x) <
               1e-9;
    };
    const auto bobLook = std::find_if(looks.begin(), looks.end(), isBobs);
    ASSERT_NE(bobLook, looks.end());
    const osg::Vec3d start = (*bobLook)->getMatrix().getTrans();
    EXPECT_NEAR(start.x(), 1.0, 1e-9);

    for (int i = 0; i < 30; ++i) {
        app->frame();
    }
    // Half a second of swinging: the bob has fallen, and its node with it.
    const kvo::Vec3 moved = bob->getFrame()->getTranslate();
    EXPECT_LT(moved.z, -0.5);
    const osg::Vec3d now = (*bobLook)->getMatrix().getTrans();
    EXPECT_NEAR(now.x(), moved.x, 1e-9);
    EXPECT_NEAR(now.z(), moved.z, 1e-9);
    EXPECT_NEAR((now - start).length(),
                (moved - kvo::Vec3(start.x(), start.y(), start.z())).length(), 1e-9);
}

TEST(VisualsInTheApplicationTest, VehicleWithTerrainTrackAndGripperGetsItsVisualsAndMoves)
{
    kvo::AutoInit init;
    const velmora::test::TempTree files;
    const std::string mesh =
        files.write("cup.obj", "v 0 0 0\nv 0.1 0 0\nv 0 0.1 0\nf 1 2 3\n").string();
    files.bundle("vehicle", "Vehicle", "1.0",
                 {"Physics3D", "Visuals", "Terrain", "Vehicles", "Robotics", "Simulation"});
    const std::string file =
        files.write("vehicle/Scene.velmora", std::string(test::vehicleScene) + test::gripper(mesh))
            .string();
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    const Result loaded = loadIntoApplication(*app, file, files.mkdir("bundles").string());
    ASSERT_TRUE(loaded.errors().empty());

    const osg::Group& root = *app->getSceneRoot();
    // The terrain's renderer, the chassis's box, the 60 track nodes and the cup's deformed mesh.
    EXPECT_NE(childNamed(root, "ground"), nullptr);
    osg::MatrixTransform* chassisLook = childNamed(root, "visual");
    ASSERT_NE(chassisLook, nullptr);
    EXPECT_NE(childNamed(root, "geometry"), nullptr);
    // The track nodes' bodies have no names; their visuals come in node order.
    const auto nodes = childrenNamed(root, "");
    ASSERT_EQ(nodes.size(), 60u);

    const kvo::RigidBody* chassis = loaded.assembly()->getRigidBody(kvo::Name("chassis"), true);
    ASSERT_NE(chassis, nullptr);
    const kvo::Vec3 before = chassis->getFrame()->getTranslate();
    for (int i = 0; i < 30; ++i) {
        app->frame();
    }
    // Every visual stands where its object now is, and the chassis has moved.
    const kvo::Vec3 after = chassis->getFrame()->getTranslate();
    EXPECT_GT((after - before).length(), 1e-3);
    EXPECT_TRUE(kvoOSG::test::nearlyEqual(
        chassisLook->getMatrix(),
        kvoOSG::test::asOsg(chassis->getGeometry(kvo::Name("visual"))->getFrame()->getMatrix())));
    const auto* track = loaded.to_kvo_mapper()->getTracksMap().begin()->second.get();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_TRUE(kvoOSG::test::nearlyEqual(
            nodes[i]->getMatrix(),
            kvoOSG::test::asOsg(track->getNodes()[i]->getRigidBody()->getFrame()->getMatrix())))
            << i;
    }
}

} // namespace
} // namespace kvovelmora
