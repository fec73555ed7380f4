/*
 * Adds an exact cone projection switch, on at first, to a friction model, and chooses SPLIT when
 * the caller names no solve type.
 */
#pragma once

#include "kvo/FrictionModel.h"

namespace kvo {

class IterativeProjectedConeFriction : public FrictionModel {
public:
    explicit IterativeProjectedConeFriction(SolveType solveType = SPLIT)
        : FrictionModel(solveType)
    {}

    bool getEnableDirectExactConeProjection() const { return m_exactCone; }
    void setEnableDirectExactConeProjection(bool enable) { m_exactCone = enable; }

private:
    bool m_exactCone = defaults::enableDirectExactConeProjection;
};

} // namespace kvo
