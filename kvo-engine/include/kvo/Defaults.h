#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

// The engine's values for everything a new object has before anyone sets it, in one table:
// exported texts show them, so a change here changes those texts.
namespace kvo::defaults {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

// Simulation.
inline constexpr double timeStep = 1.0 / 60.0;
// Standard gravity along −z, in m/s².
inline constexpr std::array<double, 3> uniformGravity = {0.0, 0.0, -9.80665};

// Constraint rows. The compliance is never 0: the export writes 1/c and d/c.
inline constexpr double rowCompliance = 1e-10;
inline constexpr double rowDamping = 2.0 * timeStep;
inline constexpr int solveType = 1;
inline constexpr double forceRangeLower = -infinity;
inline constexpr double forceRangeUpper = infinity;
inline constexpr double rangeLower = -infinity;
inline constexpr double rangeUpper = infinity;

// Joint controllers.
inline constexpr double targetSpeed = 0.0;
inline constexpr bool lockedAtZeroSpeed = false;
inline constexpr double lockPosition = 0.0;
inline constexpr double frictionControllerCoefficient = 0.0;
inline constexpr double minimumStaticFrictionLower = 0.0;
inline constexpr double minimumStaticFrictionUpper = 0.0;

// Power lines and drive trains.
inline constexpr double connectorDamping = rowDamping;
inline constexpr double rotationalUnitInertia = 1.0;
inline constexpr double translationalUnitMass = 1.0;
inline constexpr double gearRatio = 1.0;
inline constexpr double gearViscousCompliance = rowCompliance;
inline constexpr double gearViscousDamping = rowDamping;
inline constexpr double limitedSlipTorque = infinity;
inline constexpr double clutchTimeConstant = 1.0;
inline constexpr double clutchTorqueCapacity = infinity;
inline constexpr double clutchFraction = 1.0;
inline constexpr double clutchMinRelativeSlip = 1e-3;
// Torque converter tables: (velocity ratio, value).
inline constexpr std::pair<double, double> torqueConverterEfficiency[] = {{0.0, 2.0}, {1.0, 1.0}};
inline constexpr std::pair<double, double> torqueConverterGeometryFactor[] = {{0.0, 0.002},
                                                                              {1.0, 0.0}};
// Combustion engines.
inline constexpr double engineDisplacementVolume = 0.002;
inline constexpr double engineMaxTorque = 300.0;
inline constexpr double engineMaxTorqueRPM = 4000.0;
inline constexpr double engineMaxPowerRPM = 6000.0;
inline constexpr double engineIdleRPM = 1000.0;
inline constexpr double engineMaxPower = 150000.0;
inline constexpr double engineCrankShaftInertia = 0.5;

// Vacuum grippers. A cup reports no seal until something measures one.
inline constexpr bool vacuumPumpEnabled = false;
inline constexpr double suctionCupLeakageArea = infinity;
inline constexpr bool deformerUpdatesCollisionGeometry = true;

// Terrains: a grid of at least one and at most this many elements; the engine's own terrain
// material.
inline constexpr std::int64_t maxTerrainElements = 100'000'000;
inline constexpr double terrainDensity = 1500.0;

// Tracks: at least one and at most this many nodes, each of this length; the track and
// internal merge properties.
inline constexpr std::int64_t maxTrackNodes = 100'000;
inline constexpr double trackNodeLength = 0.1;
inline constexpr double trackNodeWheelOverlap = 1e-3;
inline constexpr bool trackMergeNodesToWheelsOnInitialize = false;
inline constexpr bool trackTransformNodesToWheelsOnInitialize = true;
inline constexpr bool trackHingeRangeEnabled = false;
inline constexpr double trackHingeCompliance = rowCompliance;
inline constexpr double trackHingeDamping = rowDamping;
inline constexpr double trackStabilizingHingeFrictionParameter = 1.0;
inline constexpr double trackMinStabilizingHingeNormalForce = 100.0;
inline constexpr double trackNodesToWheelsMergeThreshold = -0.1;
inline constexpr double trackNodesToWheelsSplitThreshold = -0.05;
inline constexpr int trackNumNodesInAverageDirection = 3;
inline constexpr bool trackMergeEnabled = false;
inline constexpr int trackContactReduction = 1; // minimal
inline constexpr bool trackLockToReachMergeConditionEnabled = true;
inline constexpr double trackLockToReachMergeConditionCompliance = rowCompliance;
inline constexpr double trackLockToReachMergeConditionDamping = rowDamping;
inline constexpr std::uint64_t trackNumNodesPerMergeSegment = 3;

// Rigid bodies: dynamic, unit mass, identity inertia tensor, nothing generated.
inline constexpr int motionControl = 3;
inline constexpr double mass = 1.0;
inline constexpr double inertiaDiagonal = 1.0;
inline constexpr std::uint32_t autoGenerateMask = 0;

// Geometries.
inline constexpr bool enableCollisions = true;
inline constexpr bool enableMassProperties = true;

// Materials (bulk) and contact materials.
inline constexpr double density = 1000.0;
inline constexpr double youngsModulus = 4e8;
inline constexpr double contactYoungsModulus = 4e8;
inline constexpr double contactDamping = 4.5 * timeStep;
inline constexpr double restitution = 0.5;
inline constexpr double frictionCoefficient = 0.5;
inline constexpr double tangentialRestitution = 0.0;
inline constexpr double adhesionForce = 0.0;
inline constexpr double adhesiveOverlap = 0.0;
inline constexpr bool useContactAreaApproach = false;
inline constexpr int frictionSolveType = 1;
inline constexpr bool enableDirectExactConeProjection = true;

// Step listeners: every step point.
inline constexpr int activationMask = 1 | 2 | 4 | 8;

// Mesh files: only regular files up to this size are read.
inline constexpr std::uintmax_t maxMeshFileBytes = std::uintmax_t{256} * 1024 * 1024;
// The most triangles, and vertices, of a triangle mesh made from data or a file, or collided
// with: beyond, the mesh is refused with its counts.
inline constexpr std::size_t maxMeshTriangles = 10'000'000;
inline constexpr std::size_t maxMeshVertices = 3 * maxMeshTriangles;
// A convex shape needs this many points.
inline constexpr std::size_t minConvexPoints = 4;
// Height fields: at least 2 × 2 samples, at most this many in all.
inline constexpr std::size_t maxHeightFieldSamples = 100'000'000;

} // namespace kvo::defaults
