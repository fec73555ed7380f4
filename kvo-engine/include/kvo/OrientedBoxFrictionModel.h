/*
 * Joins a box friction model, solved DIRECT unless told otherwise, with a reference frame and
 * primary direction kept by a second base.
 */
#pragma once

#include "kvo/BoxFrictionModel.h"
#include "kvo/FrictionOrientation.h"

namespace kvo {

class OrientedBoxFrictionModel : public BoxFrictionModel, public FrictionOrientation {
public:
    OrientedBoxFrictionModel(Frame* referenceFrame, const Vec3& primaryDirection,
                             SolveType solveType = DIRECT)
        : BoxFrictionModel(solveType)
        , FrictionOrientation(referenceFrame, primaryDirection)
    {}
};

} // namespace kvo
