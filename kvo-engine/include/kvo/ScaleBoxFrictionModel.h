/*
 * A distinct type over the box friction model, with no state of its own.
 */
#pragma once

#include "kvo/BoxFrictionModel.h"

namespace kvo {

class ScaleBoxFrictionModel : public BoxFrictionModel {
public:
    explicit ScaleBoxFrictionModel(SolveType solveType = DIRECT)
        : BoxFrictionModel(solveType)
    {}
};

} // namespace kvo
