/*
 * Copies track settings from annotations on a track system into the engine track's properties and
 * its internal merge properties. Small readers return an optional value for a key, and
 * assignWhenGiven writes it only if there is one, so a setting without a usable annotation keeps
 * the engine's value. The readers differ in how they treat repeated keys: numberIfFirst judges the
 * first annotation alone, while the others search on for one of the right type. Counts pass
 * through truncatedTo, and the hinge range is switched on by the mere presence of one of its keys.
 */
#include "kvovelmora/VelmoraToKvoMapper.h"

#include "velmora/Annotation.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace kvovelmora {

namespace {

using velmora::Core::Object;

// The first annotation of the key, when it is a number; later ones are not looked at.
std::optional<double> numberIfFirst(const Object& object, const std::string& key)
{
    // For a key given as a text and then as 5 this returns nothing, where firstNumber returns 5.
    const auto annotations = object.findAnnotations(key);
    if (annotations.empty() || !annotations.front()->isNumber()) {
        return std::nullopt;
    }
    return annotations.front()->asNumber();
}

// The first annotation of the key that `accepted` holds for, passing over the others.
template <typename Accepted>
velmora::AnnotationPtr firstAccepted(const Object& object, const std::string& key,
                                     Accepted accepted)
{
    for (const auto& annotation : object.findAnnotations(key)) {
        if (accepted(*annotation)) {
            return annotation;
        }
    }
    return nullptr;
}

// Returns the first numeric annotation even when others of the key precede it; the merge settings
// are read this way.
std::optional<double> firstNumber(const Object& object, const std::string& key)
{
    const auto annotation =
        firstAccepted(object, key, [](const velmora::Annotation& each) { return each.isNumber(); });
    return annotation ? std::optional<double>(annotation->asNumber()) : std::nullopt;
}

// The optional keeps a given false apart from no annotation: false is written to the setting,
// whereas an empty result leaves it alone.
std::optional<bool> firstBool(const Object& object, const std::string& key)
{
    const auto annotation = firstAccepted(object, key, [](const velmora::Annotation& each) {
        return each.isTrue() || each.isFalse();
    });
    return annotation ? std::optional<bool>(annotation->isTrue()) : std::nullopt;
}

constexpr std::pair<const char*, kvoVehicle::ContactReduction> contactReductions[]{
    {"NONE", kvoVehicle::NONE},
    {"MINIMAL", kvoVehicle::MINIMAL},
    {"MODERATE", kvoVehicle::MODERATE},
    {"AGGRESSIVE", kvoVehicle::AGGRESSIVE},
};

// The annotations form the outer loop, so their order decides and not that of the table: MODERATE
// followed by NONE gives MODERATE. An annotation that matches no row is passed over without a
// warning.
std::optional<kvoVehicle::ContactReduction> firstContactReduction(const Object& object,
                                                                  const std::string& key)
{
    for (const auto& annotation : object.findAnnotations(key)) {
        for (const auto& [text, reduction] : contactReductions) {
            if (annotation->stringEquals(text)) {
                return reduction;
            }
        }
    }
    return std::nullopt;
}

// The number truncated towards zero, held to the range of Integer (0 for NaN), so that a count
// far out of range gives the nearest count rather than an undefined conversion.
template <typename Integer>
Integer truncatedTo(double value)
{
    // NaN has to be caught first: it compares false with both limits below and would reach the
    // cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    // For an unsigned type the lower limit is 0, so -3.7 becomes -3 and then 0.
    if (truncated <= static_cast<double>(std::numeric_limits<Integer>::min())) {
        return std::numeric_limits<Integer>::min();
    }
    // The largest 64-bit integer rounds up to a double one above it.
    if (truncated >= static_cast<double>(std::numeric_limits<Integer>::max())) {
        // For a 32-bit signed integer 3e9 gives 2147483647. The comparison includes equality
        // because, for 64 bits, the rounded limit itself does not fit the type.
        return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(truncated);
}

// The cast takes the value to the setting's own type, which need not be the type it was read as.
template <typename Value, typename Setting>
void assignWhenGiven(const std::optional<Value>& value, Setting& setting)
{
    if (value) {
        setting = static_cast<Setting>(*value);
    }
}

} // namespace

void VelmoraToKvoMapper::mapTrackProperties(const velmora::Vehicles::Tracks::System& system,
                                            kvoVehicle::Track& track)
{
    kvoVehicle::TrackProperties& properties = *track.getProperties();
    assignWhenGiven(numberIfFirst(system, "kvo_track_node_wheel_overlap"),
                    properties.transformNodesToWheelsOverlap);
    assignWhenGiven(firstBool(system, "kvo_track_on_initialize_merge_nodes_to_wheels"),
                    properties.mergeNodesToWheelsOnInitialize);
    assignWhenGiven(firstBool(system, "kvo_track_on_initialize_transform_nodes_to_wheels"),
                    properties.transformNodesToWheelsOnInitialize);
    // One key is enough to enable the range, and a bound that is missing or not a number is left
    // open: an upper bound of 0.5 alone gives the range from minus infinity to 0.5. The presence
    // test keeps the engine's range in place when neither key is given.
    if (!system.findAnnotations("kvo_track_hinge_range_lower").empty() ||
        !system.findAnnotations("kvo_track_hinge_range_upper").empty()) {
        properties.hingeRangeEnabled = true;
        properties.hingeRange =
            kvo::RangeReal(numberIfFirst(system, "kvo_track_hinge_range_lower")
                               .value_or(-std::numeric_limits<double>::infinity()),
                           numberIfFirst(system, "kvo_track_hinge_range_upper")
                               .value_or(std::numeric_limits<double>::infinity()));
    }
    assignWhenGiven(numberIfFirst(system, "kvo_track_hinge_compliance"),
                    properties.hingeCompliance);
    // The relaxation time is written to the damping setting as it is, without conversion; the
    // merge condition's relaxation time below is treated the same way.
    assignWhenGiven(numberIfFirst(system, "kvo_track_hinge_relaxation_time"),
                    properties.hingeDamping);
    assignWhenGiven(numberIfFirst(system, "kvo_track_stabilizing_friction_parameter"),
                    properties.stabilizingHingeFrictionParameter);
    assignWhenGiven(numberIfFirst(system, "kvo_track_min_stabilizing_normal_force"),
                    properties.minStabilizingHingeNormalForce);
    assignWhenGiven(numberIfFirst(system, "kvo_track_node_wheel_merge_threshold"),
                    properties.nodesToWheelsMergeThreshold);
    assignWhenGiven(numberIfFirst(system, "kvo_track_node_wheel_split_threshold"),
                    properties.nodesToWheelsSplitThreshold);
    // Converted with truncatedTo instead of the plain cast of assignWhenGiven, so 3.9 gives 3 and
    // a huge number the largest 32-bit count.
    if (const auto count = numberIfFirst(system, "kvo_track_num_nodes_in_average_direction")) {
        properties.numNodesIncludedInAverageDirection = truncatedTo<std::int32_t>(*count);
    }

    // The merge settings are read with firstBool, firstNumber and firstContactReduction, so here
    // an annotation of the wrong type does not hide a usable one after it.
    kvoVehicle::TrackInternalMergeProperties& merge = *track.getInternalMergeProperties();
    assignWhenGiven(firstBool(system, "kvo_set_enable_merge"), merge.enableMerge);
    assignWhenGiven(firstContactReduction(system, "kvo_set_contact_reduction"),
                    merge.contactReduction);
    assignWhenGiven(firstBool(system, "kvo_set_enable_lock_to_reach_merge_condition"),
                    merge.enableLockToReachMergeCondition);
    assignWhenGiven(firstNumber(system, "kvo_set_lock_to_reach_merge_condition_compliance"),
                    merge.lockToReachMergeConditionCompliance);
    assignWhenGiven(firstNumber(system, "kvo_set_lock_to_reach_merge_condition_relaxation_time"),
                    merge.lockToReachMergeConditionDamping);
    // The count is unsigned, so a negative number is held at 0 instead of wrapping round to a huge
    // one.
    if (const auto count = firstNumber(system, "kvo_set_num_nodes_per_merge_segment")) {
        merge.numNodesPerMergeSegment = truncatedTo<std::uint64_t>(*count);
    }
}

} // namespace kvovelmora
