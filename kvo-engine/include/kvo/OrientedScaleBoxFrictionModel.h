/*
 * Adds a reference frame and primary direction to the scale box model. An object of this type is
 * also a BoxFrictionModel, so code that tells models apart by cast must test for this type first.
 */
#pragma once

#include "kvo/FrictionOrientation.h"
#include "kvo/ScaleBoxFrictionModel.h"

namespace kvo {

class OrientedScaleBoxFrictionModel : public ScaleBoxFrictionModel, public FrictionOrientation {
public:
    OrientedScaleBoxFrictionModel(Frame* referenceFrame, const Vec3& primaryDirection,
                                  SolveType solveType = DIRECT)
        : ScaleBoxFrictionModel(solveType)
        , FrictionOrientation(referenceFrame, primaryDirection)
    {}
};

} // namespace kvo
