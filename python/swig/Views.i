// Results that point into the object they were read from (the pair's assembly reference, the
// mapper's listener list and tracks map) keep that object alive as long as they live, so that
// the object going first never leaves them pointing at freed memory: an instance of a bound class
// holds it as its attribute `_owner`. A bare pointer object (no module binds a class to the type)
// has no attributes: when the value can be copied, it is an owned copy instead.

%{
namespace kvovelmora::python {

using ViewCopy = void* (*)(const void* value);

template <typename Value>
void* copyOf(const void* value)
{
    return new Value(*static_cast<const Value*>(value));
}

// `owner` is the Python object the value was read from.
PyObject* viewOf(PyObject* owner, void* value, swig_type_info* type, ViewCopy copy)
{
    PyObject* view = SWIG_NewPointerObj(value, type, 0);
    if (view == nullptr || view == Py_None)
        return view;
    if (SwigPyObject_Check(view)) {
        if (copy == nullptr)
            return view;
        Py_DECREF(view);
        return SWIG_NewPointerObj(copy(value), type, SWIG_POINTER_OWN);
    }
    if (PyObject_SetAttrString(view, "_owner", owner) != 0) {
        Py_DECREF(view);
        return nullptr;
    }
    return view;
}

} // namespace kvovelmora::python
%}
