#pragma once

#include "kvo/Material.h"
#include "kvoSDK/LinkedStructure.h"
#include "kvoVehicle/TrackNode.h"
#include "kvoVehicle/TrackProperties.h"
#include "kvoVehicle/TrackWheel.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kvoVehicle {

// A belt of nodes running over wheels, with its settings. The nodes' bodies belong to the
// track (an assembly); the track's frame places it.
class Track : public kvoSDK::LinkedStructure {
public:
    using NodeCallback = std::function<void(TrackNode& node)>;

    // std::invalid_argument, before anything is allocated, for fewer than one node, more than
    // kvo::defaults::maxTrackNodes nodes, a width or height that is not positive and finite,
    // or a tension that is not finite.
    Track(std::int64_t numberOfNodes, double width, double height, double initialTension);

    std::int64_t getNumNodes() const { return m_numNodes; }
    double getWidth() const { return m_width; }
    double getHeight() const { return m_height; }
    double getInitialTension() const { return m_initialTension; }

    double getNodeLength() const { return m_nodeLength; }
    // False (nothing changed) for a length that is not positive and finite, or once the nodes
    // exist.
    bool setNodeLength(double length);

    // Makes the nodes, calling the callback (when set) once per node in node order before it
    // returns. False, and nothing called, when the nodes exist already.
    bool createNodes(const NodeCallback& callback);
    const std::vector<TrackNodeRef>& getNodes() const { return m_nodes; }

    // False for a null wheel or one already added; kept in add order.
    bool add(TrackWheel* wheel);
    using LinkedStructure::add;
    const std::vector<TrackWheelRef>& getWheels() const { return m_wheels; }

    // Null: the engine's default material.
    kvo::Material* getMaterial() const { return m_material.get(); }
    void setMaterial(kvo::Material* material) { m_material = material; }

    TrackProperties* getProperties() { return &m_properties; }
    const TrackProperties* getProperties() const { return &m_properties; }
    TrackInternalMergeProperties* getInternalMergeProperties() { return &m_mergeProperties; }
    const TrackInternalMergeProperties* getInternalMergeProperties() const
    {
        return &m_mergeProperties;
    }

private:
    std::int64_t m_numNodes;
    double m_width;
    double m_height;
    double m_initialTension;
    double m_nodeLength = kvo::defaults::trackNodeLength;
    std::vector<TrackNodeRef> m_nodes;
    std::vector<TrackWheelRef> m_wheels;
    kvo::MaterialRef m_material;
    TrackProperties m_properties;
    TrackInternalMergeProperties m_mergeProperties;
};

using TrackRef = kvo::ref_ptr<Track>;

} // namespace kvoVehicle
