/*
 * A cylinder closed by two half balls; the height is that of the cylinder alone, so each cap adds
 * one radius to the total length.
 */
#pragma once

#include "kvoCollide/RoundedShape.h"

#include <numbers>

namespace kvoCollide {

class Capsule : public RoundedShape {
public:
    Capsule(double radius, double height)
        : RoundedShape(radius, height)
    {}

    Type getType() const override { return CAPSULE; }
    std::string getTypeName() const override { return "Capsule"; }
    ShapeRef clone() const override { return new Capsule(*this); }
    // The cylinder between the two caps, and the caps.
    double getVolume() const override
    {
        const double r = getRadius();
        // Cylinder and ball with pi r² factored out: radius 1 and height 2 give pi * (2 + 4/3),
        // about 10.47.
        return std::numbers::pi * r * r * (getHeight() + 4.0 / 3.0 * r);
    }
};

using CapsuleRef = kvo::ref_ptr<Capsule>;

} // namespace kvoCollide
