#pragma once

// The models the signal tests share, kept once as model files in this folder's `models`:
//
// - MotorScene.velmora: a wheel (mass 1, moments 0.1) on a hinge `hinge` to the world, driven
//   by the velocity motor `motor` on the same connectors (gain 1e8, efforts -100 to 100), with
//   the input `drive` (AngularVelocity1DInput of the motor) and the output `hinge_angle`
//   (AngleOutput of the hinge).
// - TwoArms.velmora: the arms `left` and `right` (placed 2 m along x) of one robot model: a
//   static base and two links on the velocity-driven hinge joints `joint1` and `joint2` (each
//   with its hinge `mate` and its motor `actuator`, gain 1e8, efforts -100 to 100), the inputs
//   `speed1`, `speed2` and `hold` (EnableInteractionInput of joint2's motor) behind the robot
//   input `input`, and the outputs `angle1`, `angle2` and `tip` (the second link's position)
//   behind the robot output `output`.
// - Pendulum.velmora: the bob `bob` (mass 1, moments 0.01) hanging on the hinge `swing` from the
//   system's connector `pivot` by its connector `top` 0.5 above its centre, started 0.1 rad off,
//   with the outputs `swing_angle`, `swing_speed` (the hinge's angle and speed), `bob_position`
//   (Position3DOutput of the bob), `top_position` and `top_acceleration` (mate-connector outputs
//   of `bob.top` relative to the world).
// - MotorPlacements.velmora: one-joint arms whose hinge `joint1.mate` is driven by a velocity
//   motor (gain 1e8) placed beside the joint (`drive` of the arm `beside`), inside it
//   (`joint1.actuator` of the arm `inside`), and, in the robot `cell` that holds an arm of each
//   kind, by the robot's own `drive` on the joint of its arm `bare`, and by the motor `drive` of
//   its sub-system `unit` on the joint of its arm `held`; each motor behind the input `speed` and
//   the output `torque` of its arm, robot or sub-system.

// - LikeDriveTrains.velmora: the like drive trains `front` and `rear`, each the shafts `shaft`
//   and `out` joined by the gear `gear` and driven by the combustion engine `engine`, with the
//   inputs `ratio` and `throttle` and the output `ratio_out` (the gear's ratio).
//
// All declare their system `Scene` last and load with the built-in bundles alone.

#include <string>
#include <string_view>

namespace kvovelmora::testing {

inline constexpr std::string_view motorSceneFixture = "MotorScene.velmora";
inline constexpr std::string_view twoArmsFixture = "TwoArms.velmora";
inline constexpr std::string_view pendulumFixture = "Pendulum.velmora";
inline constexpr std::string_view motorPlacementsFixture = "MotorPlacements.velmora";
inline constexpr std::string_view likeDriveTrainsFixture = "LikeDriveTrains.velmora";

// The absolute path of a fixture file.
std::string signalFixturePath(std::string_view file);
// Its text; std::runtime_error when it cannot be read.
std::string signalFixtureText(std::string_view file);

} // namespace kvovelmora::testing
