#pragma once

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Referenced.h"
#include "kvo/RigidBody.h"
#include "kvo/ref_ptr.h"

#include <cstdint>

namespace kvoVehicle {

// A wheel a track runs over, on a body, attached by a transform relative to that body.
class TrackWheel : public kvo::Referenced {
public:
    enum Model {
        SPROCKET = 0,
        IDLER = 1,
        ROLLER = 2,
    };

    // std::invalid_argument for a model other than 0 to 2, a radius that is not positive
    // and finite, or a null body.
    TrackWheel(int model, double radius, kvo::RigidBody* body,
               const kvo::AffineMatrix4x4& transform);

    Model getModel() const { return m_model; }
    double getRadius() const { return m_radius; }
    kvo::RigidBody* getRigidBody() const { return m_body.get(); }
    const kvo::AffineMatrix4x4& getTransform() const { return m_transform; }

    // Behaviour switches, one bit each (the mapper enables 8 and 16); none at first.
    void setEnableProperty(std::uint32_t property, bool enable);
    bool getEnableProperty(std::uint32_t property) const
    {
        return property != 0 && (m_properties & property) == property;
    }
    std::uint32_t getProperties() const { return m_properties; }

private:
    Model m_model;
    double m_radius;
    kvo::RigidBodyRef m_body;
    kvo::AffineMatrix4x4 m_transform;
    std::uint32_t m_properties = 0;
};

using TrackWheelRef = kvo::ref_ptr<TrackWheel>;

} // namespace kvoVehicle
