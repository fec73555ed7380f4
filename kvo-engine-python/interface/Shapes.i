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

%{
#include <cmath>
#include <initializer_list>

namespace kvoengine {

// Raises ValueError "Shape size <size> must be a positive, finite number" for the first of the
// sizes that is not, as the language refuses such a shape.
inline void checkShapeSizes(std::initializer_list<double> sizes)
{
    for (const double size : sizes) {
        if (size > 0.0 && std::isfinite(size))
            continue;
        char* text = PyOS_double_to_string(size, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
        if (text == nullptr)
            throw kvovelmora::python::PythonError();
        PyErr_Format(PyExc_ValueError, "Shape size %s must be a positive, finite number", text);
        PyMem_Free(text);
        throw kvovelmora::python::PythonError();
    }
}

} // namespace kvoengine
%}

%inline %{
namespace kvoengine {

// A box of the given half extents, a sphere, and a cylinder or capsule along y; each size
// positive and finite.
kvoCollide::ShapeRef makeBox(const kvo::Vec3& halfExtents)
{
    checkShapeSizes({halfExtents.x, halfExtents.y, halfExtents.z});
    return kvoCollide::ShapeRef(new kvoCollide::Box(halfExtents));
}
kvoCollide::ShapeRef makeSphere(double radius)
{
    checkShapeSizes({radius});
    return kvoCollide::ShapeRef(new kvoCollide::Sphere(radius));
}
kvoCollide::ShapeRef makeCylinder(double radius, double height)
{
    checkShapeSizes({radius, height});
    return kvoCollide::ShapeRef(new kvoCollide::Cylinder(radius, height));
}
kvoCollide::ShapeRef makeCapsule(double radius, double height)
{
    checkShapeSizes({radius, height});
    return kvoCollide::ShapeRef(new kvoCollide::Capsule(radius, height));
}

} // namespace kvoengine
%}
