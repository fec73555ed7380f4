#pragma once

#include "kvoCollide/Shape.h"

#include <vector>

namespace kvoCollide {

// Shapes held together, in the order they were added.
class ShapeGroup : public Shape {
public:
    ShapeGroup() = default;

    Type getType() const override { return GROUP; }
    std::string getTypeName() const override { return "ContactGeometry"; }
    ShapeRef clone() const override { return new ShapeGroup(*this); }
    // The sum of the children's volumes; where they overlap, the overlap counts each time.
    double getVolume() const override;

    // False for a null shape, one already held, this group or a group that holds this one.
    bool add(Shape* shape);
    bool remove(const Shape* shape);
    const std::vector<ShapeRef>& getShapes() const { return m_shapes; }

protected:
    // Clones every child.
    ShapeGroup(const ShapeGroup& other);

private:
    bool contains(const Shape* shape) const;

    std::vector<ShapeRef> m_shapes;
};

using ShapeGroupRef = kvo::ref_ptr<ShapeGroup>;

} // namespace kvoCollide
