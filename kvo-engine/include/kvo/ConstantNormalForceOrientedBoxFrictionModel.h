#pragma once

#include "kvo/OrientedBoxFrictionModel.h"

namespace kvo {

// Box friction against a given normal force instead of the contact's, optionally scaled with
// the contact depth; the reference frame may be null.
class ConstantNormalForceOrientedBoxFrictionModel : public OrientedBoxFrictionModel {
public:
    ConstantNormalForceOrientedBoxFrictionModel(double normalForce, Frame* referenceFrame,
                                                const Vec3& primaryDirection, bool scaleWithDepth,
                                                SolveType solveType = DIRECT)
        : OrientedBoxFrictionModel(referenceFrame, primaryDirection, solveType)
        , m_normalForce(normalForce)
        , m_scaleWithDepth(scaleWithDepth)
    {}

    double getNormalForceMagnitude() const { return m_normalForce; }
    void setNormalForceMagnitude(double normalForce) { m_normalForce = normalForce; }
    bool getEnableScaleWithDepth() const { return m_scaleWithDepth; }
    void setEnableScaleWithDepth(bool enable) { m_scaleWithDepth = enable; }

private:
    double m_normalForce;
    bool m_scaleWithDepth;
};

} // namespace kvo
