/*
 * Two plain settings records for a track, each member starting from its value in kvo::defaults. A
 * Track holds one of each by value and hands out pointers to them, so a change made through such a
 * pointer lands in the track itself. Nothing here checks a value that is written.
 */
#pragma once

#include "kvo/Defaults.h"
#include "kvo/RangeReal.h"

#include <cstdint>

namespace kvoVehicle {

// How far a merged segment reduces its contacts.
enum ContactReduction {
    // The numbers are part of the meaning: the default level below is cast from a plain number, so
    // renumbering these would change which level it selects.
    NONE = 0,
    MINIMAL = 1,
    MODERATE = 2,
    AGGRESSIVE = 3,
};

// How a track's nodes meet its wheels and how the hinges between nodes behave.
struct TrackProperties {
    double transformNodesToWheelsOverlap = kvo::defaults::trackNodeWheelOverlap;
    bool mergeNodesToWheelsOnInitialize = kvo::defaults::trackMergeNodesToWheelsOnInitialize;
    bool transformNodesToWheelsOnInitialize =
        kvo::defaults::trackTransformNodesToWheelsOnInitialize;
    bool hingeRangeEnabled = kvo::defaults::trackHingeRangeEnabled;
    kvo::RangeReal hingeRange{kvo::defaults::rangeLower, kvo::defaults::rangeUpper};
    double hingeCompliance = kvo::defaults::trackHingeCompliance;
    double hingeDamping = kvo::defaults::trackHingeDamping;
    double stabilizingHingeFrictionParameter =
        kvo::defaults::trackStabilizingHingeFrictionParameter;
    double minStabilizingHingeNormalForce = kvo::defaults::trackMinStabilizingHingeNormalForce;
    double nodesToWheelsMergeThreshold = kvo::defaults::trackNodesToWheelsMergeThreshold;
    double nodesToWheelsSplitThreshold = kvo::defaults::trackNodesToWheelsSplitThreshold;
    int numNodesIncludedInAverageDirection = kvo::defaults::trackNumNodesInAverageDirection;

    // Compares member by member, so a NaN in a double makes a record unequal even to its own copy.
    bool operator==(const TrackProperties&) const = default;
};

// How a track merges runs of nodes into one body where they move together.
struct TrackInternalMergeProperties {
    bool enableMerge = kvo::defaults::trackMergeEnabled;
    // The cast checks nothing, so the default has to be one of the numbers 0 to 3.
    ContactReduction contactReduction =
        static_cast<ContactReduction>(kvo::defaults::trackContactReduction);
    bool enableLockToReachMergeCondition = kvo::defaults::trackLockToReachMergeConditionEnabled;
    double lockToReachMergeConditionCompliance =
        kvo::defaults::trackLockToReachMergeConditionCompliance;
    double lockToReachMergeConditionDamping = kvo::defaults::trackLockToReachMergeConditionDamping;
    std::uint64_t numNodesPerMergeSegment = kvo::defaults::trackNumNodesPerMergeSegment;

    bool operator==(const TrackInternalMergeProperties&) const = default;
};

} // namespace kvoVehicle
