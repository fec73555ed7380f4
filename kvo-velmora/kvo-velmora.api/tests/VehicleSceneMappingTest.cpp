// The tracked vehicle on terrain of the built-in bundles' scene, with its library material
// through a const model and a contact box on the chassis (a body of visuals alone has no mass
// properties: error 11), and a vacuum gripper on the chassis with a cup of a mesh the test
// writes, mapped into the engine.

#include "MapperFixture.h"
#include "TempTree.h"
#include "kvoModel/SuctionGripper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::MapperFixture;

const char* const vehicleScene = R"(const ground_soil is Terrain.MaterialLibrary.sand_1

Scene is Physics3D.System:
    ground is Terrain.Terrain:
        num_elements_x: 40
        num_elements_y: 20
        material: ground_soil
    chassis is Physics3D.Bodies.RigidBody:
        visual is Visuals.Geometries.Box:
            size: Math.Vec3.from_xyz(2.0, 1.0, 0.5)
        frame is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz(2.0, 1.0, 0.5)
    sprocket is Vehicles.Tracks.RigidCylindricalSprocket:
        radius: 0.3
        width: 0.2
    idler is Vehicles.Tracks.RigidCylindricalIdler:
        radius: 0.25
        width: 0.2
    track is Vehicles.Tracks.System:
        road_wheels: [sprocket, idler]
        belt becomes Vehicles.Tracks.FixedLinkCountBelt:
            link_count: 60
            link_description becomes Vehicles.Tracks.BoxLinkDescription:
                width: 0.4
                height: 0.05
    wheels is Simulation.CollisionGroup:
        systems: [sprocket, idler]
    hull is Simulation.CollisionGroup:
        bodies: [chassis]
    no_self_contact is Simulation.DisableCollisionPair:
        group1: wheels
        group2: hull
)";

// A gripper on the chassis whose one cup has its body, its mesh at `mesh` and both locks'
// connectors set.
std::string gripper(const std::string& mesh)
{
    return R"(    cup is Robotics.EndEffectors.SixDofSuctionCup:
        body.pad is Physics3D.Charges.Box
        gripper_connector.redirected_parent: chassis
        collapsed_mounting_connector.redirected_parent: cup.body
        resting_mounting_connector.redirected_parent: cup.body
        geometry.path: ")" +
           mesh + R"("
        collapsed_joint.charges: [cup.gripper_connector, cup.collapsed_mounting_connector]
        resting_joint.charges: [cup.gripper_connector, cup.resting_mounting_connector]
    gripper is Robotics.EndEffectors.VacuumGripper:
        suction_cups: [cup]
)";
}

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
