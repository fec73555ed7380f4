/*
 * Adds nothing to FrictionModel but its own type and DIRECT as default.
 */
#pragma once

#include "kvo/FrictionModel.h"

namespace kvo {

class BoxFrictionModel : public FrictionModel {
public:
    explicit BoxFrictionModel(SolveType solveType = DIRECT)
        : FrictionModel(solveType)
    {}
};

} // namespace kvo
