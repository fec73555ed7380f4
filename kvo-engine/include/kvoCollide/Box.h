/*
 * A box stored by its half extents, so a full edge is twice the stored component.
 */
#pragma once

#include "kvo/Vec3.h"
#include "kvoCollide/Shape.h"

namespace kvoCollide {

class Box : public Shape {
public:
    explicit Box(const kvo::Vec3& halfExtents)
        : m_halfExtents(halfExtents)
    {}

    Type getType() const override { return BOX; }
    std::string getTypeName() const override { return "Box"; }
    ShapeRef clone() const override { return new Box(*this); }
    double getVolume() const override
    {
        // The 8 is a factor of 2 for each axis: half extents 1, 2 and 3 mean edges 2, 4 and 6,
        // volume 48.
        return 8.0 * m_halfExtents.x * m_halfExtents.y * m_halfExtents.z;
    }

    const kvo::Vec3& getHalfExtents() const { return m_halfExtents; }
    void setHalfExtents(const kvo::Vec3& halfExtents) { m_halfExtents = halfExtents; }

private:
    kvo::Vec3 m_halfExtents;
};

using BoxRef = kvo::ref_ptr<Box>;

} // namespace kvoCollide
