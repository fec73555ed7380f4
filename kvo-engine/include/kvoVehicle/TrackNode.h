#pragma once

#include "kvo/Referenced.h"
#include "kvo/RigidBody.h"
#include "kvo/Vec3.h"
#include "kvo/ref_ptr.h"

#include <cstddef>

namespace kvoVehicle {

// One link of a track: a body of the track's height and width and the node length, the
// length along its local z axis.
class TrackNode : public kvo::Referenced {
public:
    TrackNode(std::size_t index, double length, double height, double width);

    std::size_t getIndex() const { return m_index; }
    double getLength() const { return m_length; }
    // (height / 2, width / 2, length / 2).
    const kvo::Vec3& getHalfExtents() const { return m_halfExtents; }
    kvo::RigidBody* getRigidBody() const { return m_body.get(); }

private:
    std::size_t m_index;
    double m_length;
    kvo::Vec3 m_halfExtents;
    kvo::RigidBodyRef m_body;
};

using TrackNodeRef = kvo::ref_ptr<TrackNode>;

} // namespace kvoVehicle
