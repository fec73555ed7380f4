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
#include "kvovelmora/ShapeLimits.h"

#include <initializer_list>
#include <string>

namespace kvoengine {

// `made`, made of `sizes`, when the language takes such a shape; else ValueError with the text
// the language reports it with, the value at fault as Python writes it: "Shape size -1.0 must be
// a positive, finite number", "Shape volume inf must lie from 1e-150 to 1e150 cubic metres".
inline kvoCollide::ShapeRef takenShape(kvoCollide::Shape* made,
                                       std::initializer_list<kvovelmora::ShapeSize> sizes)
{
    kvoCollide::ShapeRef shape(made);
    const auto fault = kvovelmora::findShapeFault(sizes, *shape);
    if (!fault)
        return shape;
    char* value = PyOS_double_to_string(fault->value, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
    if (value == nullptr)
        throw kvovelmora::python::PythonError();
    const std::string text = kvovelmora::shapeFaultText(*fault, value);
    PyMem_Free(value);
    PyErr_SetString(PyExc_ValueError, text.c_str());
    throw kvovelmora::python::PythonError();
}

} // namespace kvoengine
%}

%inline %{
namespace kvoengine {

// A box of the given half extents, a sphere, and a cylinder or capsule along y: what the
// language takes (a capsule of height 0 among it) and nothing else.
kvoCollide::ShapeRef makeBox(const kvo::Vec3& halfExtents)
{
    return takenShape(new kvoCollide::Box(halfExtents), {{"halfExtents.x", halfExtents.x},
                                                         {"halfExtents.y", halfExtents.y},
                                                         {"halfExtents.z", halfExtents.z}});
}
kvoCollide::ShapeRef makeSphere(double radius)
{
    return takenShape(new kvoCollide::Sphere(radius), {{"radius", radius}});
}
kvoCollide::ShapeRef makeCylinder(double radius, double height)
{
    return takenShape(new kvoCollide::Cylinder(radius, height),
                      {{"radius", radius}, {"height", height}});
}
kvoCollide::ShapeRef makeCapsule(double radius, double height)
{
    return takenShape(new kvoCollide::Capsule(radius, height),
                      {{"radius", radius}, {"height", height, true}});
}

} // namespace kvoengine
%}
