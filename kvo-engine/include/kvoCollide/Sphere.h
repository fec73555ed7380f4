/*
 * Defines a ball by its radius alone and works out its volume on each call, so a new radius counts
 * at once.
 */
#pragma once

#include "kvoCollide/Shape.h"

#include <numbers>

namespace kvoCollide {

class Sphere : public Shape {
public:
    explicit Sphere(double radius)
        : m_radius(radius)
    {}

    Type getType() const override { return SPHERE; }
    std::string getTypeName() const override { return "Sphere"; }
    ShapeRef clone() const override { return new Sphere(*this); }
    double getVolume() const override
    {
        // The division is in doubles, as 4 / 3 in integers would give 1; radius 2 gives about
        // 33.51.
        return 4.0 / 3.0 * std::numbers::pi * m_radius * m_radius * m_radius;
    }

    double getRadius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }

private:
    double m_radius;
};

using SphereRef = kvo::ref_ptr<Sphere>;

} // namespace kvoCollide
