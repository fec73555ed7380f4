// The tracked vehicle on terrain of the built-in bundles' scene, with its library material
// through a const model and a contact box on the chassis (a body of visuals alone has no mass
// properties: error 11), and a vacuum gripper on the chassis with a cup of a mesh the test
// writes, mapped into the engine.

#include "MapperFixture.h"
#include "TempTree.h"
#include "VehicleScene.h"
#include "kvoModel/SuctionGripper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::gripper;
using test::MapperFixture;
using test::vehicleScene;

using VehicleSceneMappingTest = MapperFixture;

TEST_F(VehicleSceneMappingTest, ATrackedVehicleOnTerrainMapsIntoTheEngine)
{
    const velmora::test::TempTree files;
    const std::string mesh =
        files.write("cup.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").string();
    const auto assembly =
        mapper.mapObject(scenes.loadSystem(std::string(vehicleScene) + gripper(mesh)));
    EXPECT_EQ(errors(), std::vector<std::string>{});

    const auto* ground = assembly->getAssembly("ground_RigidBody");
    ASSERT_NE(ground, nullptr);
    const auto& terrain = *ground->getTerrains().front();
    EXPECT_EQ(terrain.getTerrainMaterial()->getName().str(), "sand_1");
    ASSERT_NE(terrain.getMaterial(), nullptr);
    EXPECT_EQ(terrain.getMaterial()->getName().str(), "sand_1");

    ASSERT_NE(assembly->getRigidBody("chassis"), nullptr);
    const auto* track = dynamic_cast<kvoVehicle::Track*>(assembly->getAssembly("track_track"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getNodes().size(), 60u);
    ASSERT_EQ(track->getWheels().size(), 2u);
    EXPECT_EQ(track->getWheels()[0]->getModel(), kvoVehicle::TrackWheel::SPROCKET);
    EXPECT_EQ(track->getWheels()[1]->getModel(), kvoVehicle::TrackWheel::IDLER);

    EXPECT_EQ(assembly->getRigidBody("chassis")->getGeometry("frame")->getGroups().getNames(),
              std::vector<kvo::Name>{kvo::Name("hull")});
    EXPECT_FALSE(simulation->getSpace()->getEnablePair(kvo::Name("wheels"), kvo::Name("hull")));
    const auto* suctionGripper =
        dynamic_cast<kvoModel::SuctionGripper*>(assembly->getAssembly("gripper"));
    ASSERT_NE(suctionGripper, nullptr);
    EXPECT_EQ(suctionGripper->getHolderRigidBody(), assembly->getRigidBody("chassis"));
    EXPECT_EQ(suctionGripper->getSuctionCups().size(), 1u);
    EXPECT_EQ(simulation->getEventListeners().size(), 2u);
}

} // namespace
} // namespace kvovelmora
