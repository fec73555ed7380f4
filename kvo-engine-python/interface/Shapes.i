// Collision shapes, and makers of the simple ones as shape references (a ShapeRef is what the
// system's shape cache takes).

%{
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Shape.h"
#include "kvoCollide/Sphere.h"
%}

namespace kvoCollide {

%nodefaultctor Shape;
class Shape : public kvo::Referenced, public kvoStream::Serializable {
public:
    enum Type {
        GROUP = 0,
        BOX = 1,
        CAPSULE = 2,
        CYLINDER = 3,
        CONVEX = 4,
        SPHERE = 6,
        TRIMESH = 7,
        HEIGHT_FIELD = 8,
    };
    int getType() const;
    std::string getTypeName() const;
    double getVolume() const;
};

} // namespace kvoCollide

%inline %{
namespace kvoengine {

// A box of the given half extents, a sphere, and a cylinder or capsule along y.
kvoCollide::ShapeRef makeBox(const kvo::Vec3& halfExtents)
{
    return kvoCollide::ShapeRef(new kvoCollide::Box(halfExtents));
}
kvoCollide::ShapeRef makeSphere(double radius)
{
    return kvoCollide::ShapeRef(new kvoCollide::Sphere(radius));
}
kvoCollide::ShapeRef makeCylinder(double radius, double height)
{
    return kvoCollide::ShapeRef(new kvoCollide::Cylinder(radius, height));
}
kvoCollide::ShapeRef makeCapsule(double radius, double height)
{
    return kvoCollide::ShapeRef(new kvoCollide::Capsule(radius, height));
}

} // namespace kvoengine
%}
