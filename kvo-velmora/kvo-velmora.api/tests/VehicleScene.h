#pragma once

// The tracked vehicle on terrain of the built-in bundles' scene, with its library material
// through a const model and a contact box on the chassis (a body of visuals alone has no mass
// properties: error 11), and a vacuum gripper on the chassis with a cup of a mesh the test
// writes.

#include <string>

namespace kvovelmora::test {

inline const char* const vehicleScene = R"(const ground_soil is Terrain.MaterialLibrary.sand_1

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
inline std::string gripper(const std::string& mesh)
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

} // namespace kvovelmora::test
