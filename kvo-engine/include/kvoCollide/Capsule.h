#pragma once

#include "kvoCollide/RoundedShape.h"

namespace kvoCollide {

class Capsule : public RoundedShape {
public:
    Capsule(double radius, double height)
        : RoundedShape(radius, height)
    {}

    Type getType() const override { return CAPSULE; }
    std::string getTypeName() const override { return "Capsule"; }
    ShapeRef clone() const override { return new Capsule(*this); }
    double getVolume() const override;
};

using CapsuleRef = kvo::ref_ptr<Capsule>;

} // namespace kvoCollide
