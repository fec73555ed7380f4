#pragma once

#include "kvo/Defaults.h"
#include "kvo/Referenced.h"
#include "kvo/RigidBody.h"
#include "kvo/Vec3.h"
#include "kvo/ref_ptr.h"

#include <cstddef>

namespace kvoModel {

// A suction cup on a body: its lip (radius, resting height, segments, normal, seal
// tolerance) and the leakage area its seal has now, which whatever measures contacts sets.
class SuctionCup : public kvo::Referenced {
public:
    // std::invalid_argument for a null body.
    SuctionCup(kvo::RigidBody* body, double lipRadius, double restingHeight,
               std::size_t numLipSegments, const kvo::Vec3& lipNormal, double sealTolerance);

    kvo::RigidBody* getRigidBody() const { return m_body.get(); }
    double getLipRadius() const { return m_lipRadius; }
    double getRestingHeight() const { return m_restingHeight; }
    std::size_t getNumLipSegments() const { return m_numLipSegments; }
    const kvo::Vec3& getLipNormal() const { return m_lipNormal; }
    double getSealTolerance() const { return m_sealTolerance; }

    double getCurrentLeakageArea() const { return m_leakageArea; }
    void setCurrentLeakageArea(double area) { m_leakageArea = area; }

private:
    kvo::RigidBodyRef m_body;
    double m_lipRadius;
    double m_restingHeight;
    std::size_t m_numLipSegments;
    kvo::Vec3 m_lipNormal;
    double m_sealTolerance;
    double m_leakageArea = kvo::defaults::suctionCupLeakageArea;
};

using SuctionCupRef = kvo::ref_ptr<SuctionCup>;

} // namespace kvoModel
