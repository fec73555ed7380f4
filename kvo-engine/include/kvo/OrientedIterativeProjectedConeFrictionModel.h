/*
 * Joins iterative projected cone friction with a reference frame and primary direction. The solve
 * type defaults to SPLIT here, not to DIRECT as in the oriented box models, so swapping one for
 * the other changes it.
 */
#pragma once

#include "kvo/FrictionOrientation.h"
#include "kvo/IterativeProjectedConeFriction.h"

namespace kvo {

class OrientedIterativeProjectedConeFrictionModel : public IterativeProjectedConeFriction,
                                                    public FrictionOrientation {
public:
    OrientedIterativeProjectedConeFrictionModel(Frame* referenceFrame, const Vec3& primaryDirection,
                                                SolveType solveType = SPLIT)
        : IterativeProjectedConeFriction(solveType)
        , FrictionOrientation(referenceFrame, primaryDirection)
    {}
};

} // namespace kvo
