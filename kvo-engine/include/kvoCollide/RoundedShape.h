#pragma once

#include "kvoCollide/Shape.h"

namespace kvoCollide {

// The radius and height that cylinders and capsules share.
class RoundedShape : public Shape {
public:
    double getRadius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }
    double getHeight() const { return m_height; }
    void setHeight(double height) { m_height = height; }

protected:
    RoundedShape(double radius, double height)
        : m_radius(radius)
        , m_height(height)
    {}

private:
    double m_radius;
    double m_height;
};

} // namespace kvoCollide
