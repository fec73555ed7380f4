#pragma once

#include "kvo/Vec3.h"
#include "kvoCollide/Shape.h"

#include <vector>

namespace kvoCollide {

// A convex shape given by its points, kept as given (no hull is computed).
class Convex : public Shape {
public:
    explicit Convex(std::vector<kvo::Vec3> points)
        : m_points(std::move(points))
    {}

    Type getType() const override { return CONVEX; }
    std::string getTypeName() const override { return "ConvexMesh"; }
    ShapeRef clone() const override { return new Convex(*this); }
    // The volume of the points' convex hull; 0 when they span none.
    double getVolume() const override;

    const std::vector<kvo::Vec3>& getVertices() const { return m_points; }

private:
    std::vector<kvo::Vec3> m_points;
};

using ConvexRef = kvo::ref_ptr<Convex>;

} // namespace kvoCollide
