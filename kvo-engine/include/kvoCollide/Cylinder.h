/*
 * A cylinder given by its radius and full height, both kept by the rounded base class.
 */
#pragma once

#include "kvoCollide/RoundedShape.h"

#include <numbers>

namespace kvoCollide {

class Cylinder : public RoundedShape {
public:
    Cylinder(double radius, double height)
        : RoundedShape(radius, height)
    {}

    Type getType() const override { return CYLINDER; }
    std::string getTypeName() const override { return "Cylinder"; }
    ShapeRef clone() const override { return new Cylinder(*this); }
    double getVolume() const override
    {
        // Base area times height: radius 2 and height 3 give 12 pi, about 37.7.
        return std::numbers::pi * getRadius() * getRadius() * getHeight();
    }
};

using CylinderRef = kvo::ref_ptr<Cylinder>;

} // namespace kvoCollide
