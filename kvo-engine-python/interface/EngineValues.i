// Engine values as Python values: a vector (kvo::Vec3) is a 3-tuple of floats and is given as
// any sequence of three numbers; a quaternion (kvo::Quat) is the tuple (x, y, z, w); a uuid is a
// Uuid object whose str() is its text.

%{
#include "kvo/Quat.h"
#include "kvo/Uuid.h"
#include "kvo/Vec3.h"

namespace kvoengine {

// The three numbers of a sequence, false (and a Python error set) for anything else.
inline bool toVec3(PyObject* input, kvo::Vec3& vector)
{
    if (!PySequence_Check(input) || PyUnicode_Check(input) || PyBytes_Check(input) ||
        PySequence_Size(input) != 3) {
        PyErr_Clear();
        return false;
    }
    double values[3];
    for (Py_ssize_t i = 0; i < 3; ++i) {
        PyObject* item = PySequence_GetItem(input, i);
        const bool number = item && (PyFloat_Check(item) || PyLong_Check(item));
        values[i] = number ? PyFloat_AsDouble(item) : 0.0;
        Py_XDECREF(item);
        if (!number || PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
    }
    vector = kvo::Vec3(values[0], values[1], values[2]);
    return true;
}

} // namespace kvoengine
%}

%typemap(in, noblock=1) kvo::Vec3 const & (kvo::Vec3 vector) {
  if (!kvoengine::toVec3($input, vector)) {
    %argument_fail(SWIG_TypeError, "$type", $symname, $argnum);
  }
  $1 = &vector;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_DOUBLE_ARRAY, noblock=1) kvo::Vec3 const & {
  {
    kvo::Vec3 vector;
    $1 = kvoengine::toVec3($input, vector);
  }
}
%typemap(out, noblock=1) kvo::Vec3 const & {
  $result = Py_BuildValue("(ddd)", $1->x, $1->y, $1->z);
}
%typemap(out, noblock=1) kvo::Vec3 {
  $result = Py_BuildValue("(ddd)", $1.x, $1.y, $1.z);
}
%typemap(out, noblock=1) kvo::Quat const & {
  $result = Py_BuildValue("(dddd)", $1->x, $1->y, $1->z, $1->w);
}
%typemap(out, noblock=1) kvo::Quat {
  $result = Py_BuildValue("(dddd)", $1.x, $1.y, $1.z, $1.w);
}

namespace kvo {

class Uuid {
public:
    Uuid();
    std::string str() const;
    bool isNil() const;
    %extend {
        std::string __str__() const { return $self->str(); }
        bool __eq__(const kvo::Uuid& other) const { return *$self == other; }
        bool __ne__(const kvo::Uuid& other) const { return !(*$self == other); }
        long __hash__() const { return static_cast<long>(std::hash<std::string>()($self->str())); }
    }
};

} // namespace kvo
