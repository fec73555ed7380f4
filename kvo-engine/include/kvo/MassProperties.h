#pragma once

#include "kvo/Defaults.h"
#include "kvo/SPDMatrix3x3.h"

#include <cstdint>

namespace kvo {

// A body's mass and inertia tensor (about the centre of mass, in the axes of the body's
// centre-of-mass frame), the mask of what the engine is asked to generate from the body's shapes
// (1 mass, 2 centre-of-mass offset, 4 inertia tensor; kvo::RigidBody::updateMassProperties does
// it) and the mask of what the last generation gave.
class MassProperties {
public:
    enum AutoGenerateFlags : std::uint32_t {
        MASS = 1,
        CM_OFFSET = 2,
        INERTIA = 4,
    };

    double getMass() const { return m_mass; }
    // The flag sets (true) or clears (false) the mass bit of the mask; the value counts as
    // given, not generated.
    void setMass(double mass, bool autoGenerate = false);
    const SPDMatrix3x3& getInertiaTensor() const { return m_inertia; }
    // The flag sets (true) or clears (false) the inertia bit of the mask; the value counts as
    // given, not generated.
    void setInertiaTensor(const SPDMatrix3x3& inertia, bool autoGenerate = false);

    std::uint32_t getAutoGenerateMask() const { return m_mask; }
    void setAutoGenerateMask(std::uint32_t mask) { m_mask = mask; }
    // The bits of the mask whose values the last generation computed from the shapes: none
    // where no shape had a mass, and none before any generation.
    std::uint32_t getGeneratedMask() const { return m_generated; }
    void setGeneratedMask(std::uint32_t mask) { m_generated = mask; }

private:
    void setMaskBit(std::uint32_t bit, bool set);

    double m_mass = defaults::mass;
    SPDMatrix3x3 m_inertia = SPDMatrix3x3(Matrix3x3::diagonal(
        defaults::inertiaDiagonal, defaults::inertiaDiagonal, defaults::inertiaDiagonal));
    std::uint32_t m_mask = defaults::autoGenerateMask;
    std::uint32_t m_generated = 0;
};

} // namespace kvo
