/*
 * Builds an engine track from a model track system. The belt gives the link count and link size,
 * each road wheel is attached to a rigid body that has been mapped already, and a box link
 * description then fills the track's nodes with geometry, material and mass. The rigid bodies
 * therefore have to be mapped before the track system. A belt that cannot be used yields a null
 * track, while a road wheel that cannot be used is left out and the rest of the track is still
 * built.
 */
#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/EngineName.h"
#include "kvovelmora/TrackLinks.h"

#include "kvo/Defaults.h"
#include "velmora/Log.h"
#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Bodies/Inertia.h"
#include "velmora/Physics3D/Charges/Box.h"
#include "velmora/Vehicles/Tracks/BoxLinkDescription.h"
#include "velmora/Vehicles/Tracks/BoxLinkVariation.h"
#include "velmora/Vehicles/Tracks/CylindricalIdler.h"
#include "velmora/Vehicles/Tracks/CylindricalRoadWheel.h"
#include "velmora/Vehicles/Tracks/CylindricalRoller.h"
#include "velmora/Vehicles/Tracks/CylindricalSprocket.h"
#include "velmora/Vehicles/Tracks/DiscretePulseVariation.h"
#include "velmora/Vehicles/Tracks/FixedLinkCountBelt.h"
#include "velmora/Vehicles/Tracks/RoadWheel.h"
#include "velmora/Vehicles/Tracks/SinusoidalVariation.h"

#include <fmt/format.h>

#include <cmath>

namespace kvovelmora {

namespace {

using velmora::Vehicles::Tracks::CylindricalRoadWheel;

// The size of the links of a belt whose links are no boxes.
constexpr double plainLinkSize = 0.1;

// The finiteness test turns away infinity, which the comparison alone would let through. NaN, zero
// and negative values fail as well.
bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// The engine wheel model of each kind of cylindrical road wheel, tested in this order.
struct WheelKind {
    bool (*is)(const CylindricalRoadWheel& wheel);
    kvoVehicle::TrackWheel::Model model;
    const char* name;
};

// The pointer form of the cast gives null on a mismatch instead of throwing. A class derived from
// Kind matches too.
template <typename Kind>
bool isWheelOf(const CylindricalRoadWheel& wheel)
{
    return dynamic_cast<const Kind*>(&wheel) != nullptr;
}

constexpr WheelKind wheelKinds[]{
    {&isWheelOf<velmora::Vehicles::Tracks::CylindricalSprocket>, kvoVehicle::TrackWheel::SPROCKET,
     "Cylindrical Sprocket"},
    {&isWheelOf<velmora::Vehicles::Tracks::CylindricalIdler>, kvoVehicle::TrackWheel::IDLER,
     "Cylindrical Idler"},
    {&isWheelOf<velmora::Vehicles::Tracks::CylindricalRoller>, kvoVehicle::TrackWheel::ROLLER,
     "Cylindrical Roller"},
};

// The pulse or the sinusoid a model variation gives; nothing for a plain one.
LinkVariation
linkVariationOf(const std::shared_ptr<velmora::Vehicles::Tracks::CyclicVariation>& cyclic)
{
    // A null model variation needs no test of its own: the cast of a null pointer is null, so both
    // branches are skipped and the variation stays plain.
    LinkVariation variation;
    if (const auto* pulse =
            dynamic_cast<const velmora::Vehicles::Tracks::DiscretePulseVariation*>(cyclic.get())) {
        variation.pulse =
            LinkVariation::Pulse{pulse->additional_amplitude(), pulse->discrete_period()};
    }
    if (const auto* sinusoid =
            dynamic_cast<const velmora::Vehicles::Tracks::SinusoidalVariation*>(cyclic.get())) {
        variation.sinusoid =
            LinkVariation::Sinusoid{sinusoid->additional_amplitude(), sinusoid->period()};
    }
    return variation;
}

} // namespace

// Returns null without a report when the belt is not a FixedLinkCountBelt, and null after a report
// when a value is out of range. The checks come before the track is created, so no half-built
// track is handed out.
kvo::ref_ptr<kvoVehicle::Track> VelmoraToKvoMapper::mapTrackSystem(const TrackSystemPtr& system)
{
    const auto belt =
        std::dynamic_pointer_cast<velmora::Vehicles::Tracks::FixedLinkCountBelt>(system->belt());
    if (!belt) {
        return {};
    }
    const auto links = std::dynamic_pointer_cast<velmora::Vehicles::Tracks::BoxLinkDescription>(
        belt->link_description());
    // Without box links both sizes fall back to the constant, which is why the checks below test
    // width and height only when there are links.
    const double width = links ? links->width() : plainLinkSize;
    const double height = links ? links->height() : plainLinkSize;
    const std::int64_t linkCount = belt->link_count();
    const double tension = system->initial_distance_tension();
    // The conditions short-circuit, so the first bad value is the only one reported for a system.
    // A link count of 0 stops here as "link_count 0", and width, height and tension are not looked
    // at. The tension only has to be finite: zero and negative values pass.
    if (!requireInRange(linkCount >= 1 && linkCount <= kvo::defaults::maxTrackNodes, "link_count",
                        fmt::format("{}", linkCount), *belt) ||
        (links &&
         !(requireInRange(positiveFinite(width), "width", fmt::format("{}", width), *links) &&
           requireInRange(positiveFinite(height), "height", fmt::format("{}", height), *links))) ||
        !requireInRange(std::isfinite(tension), "initial_distance_tension",
                        fmt::format("{}", tension), *system)) {
        return {};
    }

    kvoVehicle::TrackRef track = new kvoVehicle::Track(linkCount, width, height, tension);
    track->setName(mapName(engineName(*system) + "_track"));
    if (const auto transform = system->local_transform()) {
        mapLocalTransform(*track->getFrame(), *transform);
    }
    for (const auto& wheel : system->road_wheels()) {
        if (wheel) {
            mapRoadWheel(*track, wheel);
        }
    }
    if (links) {
        mapBoxLinks(*track, *links);
    }
    mapTrackProperties(*system, *track);
    return track;
}

// Each refusal ends in a return before track.add, so the track simply lacks this wheel and
// mapTrackSystem goes on with the next one.
void VelmoraToKvoMapper::mapRoadWheel(
    kvoVehicle::Track& track, const std::shared_ptr<velmora::Vehicles::Tracks::RoadWheel>& wheel)
{
    const auto cylindrical = std::dynamic_pointer_cast<CylindricalRoadWheel>(wheel);
    if (!cylindrical) {
        VELMORA_LOG_ERROR("Road wheel {} not inheriting from CylindricalRoadWheel, not supported.",
                          wheel->getName());
        return;
    }
    kvo::AffineMatrix4x4 attachment;
    // The attachment turns the Y axis onto the wheel's center axis. An axis along X gives a
    // quarter turn about Z, an axis along Y gives no turn, and without an axis the matrix keeps
    // its default.
    if (const auto axis = cylindrical->local_center_axis()) {
        const auto rotation = velmora::Math::Quat::from_to(velmora::Math::Vec3::Y_AXIS(), axis);
        attachment.setRotate(kvo::Quat(rotation->x(), rotation->y(), rotation->z(), rotation->w()));
    }
    const auto transform = cylindrical->local_transform();
    const kvo::AffineMatrix4x4 placement =
        transform ? mapTransform(*transform) : kvo::AffineMatrix4x4();

    // The first kind that matches decides the model, and each path after a match returns, so a
    // wheel is added at most once.
    for (const auto& kind : wheelKinds) {
        if (!kind.is(*cylindrical)) {
            continue;
        }
        const auto modelBody = cylindrical->body();
        const kvo::RigidBodyRef body = lookupKvoRigidBody(
            std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(modelBody));
        // The model body itself may be null here, hence the guarded name in the message.
        if (!body) {
            VELMORA_LOG_ERROR("Could not find mapped body of {}: {}", kind.name,
                              modelBody ? modelBody->getName() : "");
            return;
        }
        if (!requireInRange(positiveFinite(cylindrical->radius()), "radius",
                            fmt::format("{}", cylindrical->radius()), *cylindrical)) {
            return;
        }
        // The placement is multiplied into the transform the body already has and does not replace
        // it, so a body that came through here twice would be moved twice. It follows the checks
        // so that a refused wheel leaves its body where it was.
        body->setLocalTransform(placement * body->getLocalTransform());
        track.add(
            createTrackWheel(kind.model, cylindrical->radius(), body.get(), attachment).get());
        return;
    }
}

// Uses the single box of the link description as a template: for each node its size and position
// are overwritten and the box is mapped anew. The model's box therefore keeps the values of the
// last node afterwards.
void VelmoraToKvoMapper::mapBoxLinks(kvoVehicle::Track& track,
                                     const velmora::Vehicles::Tracks::BoxLinkDescription& links)
{
    const auto box = links.contact_geometry();
    if (!box) {
        return;
    }
    // The plain default material is the engine's own: the track keeps that.
    if (const auto material = box->material(); material && !material->is_default_material()) {
        // Materials are cached by model material, so links that share one also share the engine
        // material, and mapCheckedMaterial runs only on first use.
        auto found = m_materials.find(material);
        if (found == m_materials.end()) {
            found = m_materials.emplace(material, mapCheckedMaterial(*material)).first;
        }
        track.setMaterial(found->second.get());
    }
    const auto variation = links.variation();
    // Height comes before width here, while the Track constructor takes width first. Both are
    // doubles, so a swap would compile unnoticed.
    const LinkBoxes boxes{links.height(), links.width(),
                          linkVariationOf(variation ? variation->height_variation() : nullptr),
                          linkVariationOf(variation ? variation->width_variation() : nullptr)};
    const auto inertia = links.inertia();
    const auto transform = box->local_transform();
    // Every node's mass properties fail alike: one report is enough.
    bool massPropertiesMapped = true;
    // The callback captures locals by reference, so it must not be kept beyond this call.
    track.createNodes([&](kvoVehicle::TrackNode& node) {
        const LinkBox link = linkBoxOf(boxes, node);
        box->setDynamic("size", velmora::Core::Any(velmora::Math::Vec3::from_xyz(
                                    link.size.x, link.size.y, link.size.z)));
        if (transform) {
            transform->setDynamic("position",
                                  velmora::Core::Any(velmora::Math::Vec3::from_xyz(
                                      link.position.x, link.position.y, link.position.z)));
        }
        node.getRigidBody()->add(mapBox(*box).get(), false);
        // After a failure the remaining nodes still get their boxes, but the model's mass
        // properties are no longer applied to them.
        if (inertia && massPropertiesMapped) {
            massPropertiesMapped =
                mapMassProperties(*node.getRigidBody(), *inertia, links.local_cm_transform_ref());
            node.getRigidBody()->updateMassProperties();
        }
    });
}

// Takes radius and body as they come: mapRoadWheel tests both before the call. The model is a
// TrackWheel::Model value passed as an int.
kvoVehicle::TrackWheelRef
VelmoraToKvoMapper::createTrackWheel(int model, double radius, kvo::RigidBody* body,
                                     const kvo::AffineMatrix4x4& transform)
{
    kvoVehicle::TrackWheelRef wheel = new kvoVehicle::TrackWheel(model, radius, body, transform);
    wheel->setEnableProperty(16, true);
    wheel->setEnableProperty(8, true);
    return wheel;
}

} // namespace kvovelmora
