/*
 * Builds a track as a series of equally sized nodes, each with its own rigid body, and keeps a
 * list of wheels. The constructor checks and stores the dimensions but makes no nodes; createNodes
 * makes them from the stored values. A node length must be set before that, since setNodeLength
 * and createNodes both return false once nodes exist.
 */
#include "kvoVehicle/Track.h"

#include "internal/AppendUnique.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace kvoVehicle {
namespace {

bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// Called from the initializer of m_numNodes, so a bad argument throws before the count is stored.
// The tension may be zero or negative, but not infinite or NaN.
std::int64_t checkedNodeCount(std::int64_t numberOfNodes, double width, double height,
                              double initialTension)
{
    if (numberOfNodes < 1 || numberOfNodes > kvo::defaults::maxTrackNodes) {
        throw std::invalid_argument("A track needs between 1 and " +
                                    std::to_string(kvo::defaults::maxTrackNodes) + " nodes");
    }
    if (!positiveFinite(width) || !positiveFinite(height) || !std::isfinite(initialTension)) {
        throw std::invalid_argument("A track needs a positive width and height and a tension");
    }
    return numberOfNodes;
}

} // namespace

// A node 0.2 high, 0.5 wide and 0.4 long gets half extents (0.1, 0.25, 0.2), so its length lies
// along the third axis.
TrackNode::TrackNode(std::size_t index, double length, double height, double width)
    : m_index(index)
    , m_length(length)
    , m_halfExtents(height / 2.0, width / 2.0, length / 2.0)
    , m_body(new kvo::RigidBody())
{}

TrackWheel::TrackWheel(int model, double radius, kvo::RigidBody* body,
                       const kvo::AffineMatrix4x4& transform)
    : m_model(static_cast<Model>(model))
    , m_radius(radius)
    , m_body(body)
    , m_transform(transform)
{
    if (model < SPROCKET || model > ROLLER || !positiveFinite(radius) || !body) {
        throw std::invalid_argument(
            "A track wheel needs a model 0 to 2, a positive radius and a body");
    }
}

void TrackWheel::setEnableProperty(std::uint32_t property, bool enable)
{
    m_properties = enable ? (m_properties | property) : (m_properties & ~property);
}

Track::Track(std::int64_t numberOfNodes, double width, double height, double initialTension)
    : m_numNodes(checkedNodeCount(numberOfNodes, width, height, initialTension))
    , m_width(width)
    , m_height(height)
    , m_initialTension(initialTension)
{}

bool Track::setNodeLength(double length)
{
    if (!positiveFinite(length) || !m_nodes.empty()) {
        return false;
    }
    m_nodeLength = length;
    return true;
}

bool Track::createNodes(const NodeCallback& callback)
{
    if (!m_nodes.empty()) {
        return false;
    }
    m_nodes.reserve(static_cast<std::size_t>(m_numNodes));
    for (std::size_t index = 0; index < static_cast<std::size_t>(m_numNodes); ++index) {
        TrackNodeRef node(new TrackNode(index, m_nodeLength, m_height, m_width));
        m_nodes.push_back(node);
        LinkedStructure::add(node->getRigidBody());
        // The callback runs before applyGroups, so changes it makes to the body are in place when
        // groups are applied.
        if (callback) {
            callback(*node);
        }
        applyGroups(node->getRigidBody());
    }
    return true;
}

bool Track::add(TrackWheel* wheel)
{
    return kvo::internal::appendUnique(m_wheels, wheel);
}

} // namespace kvoVehicle
