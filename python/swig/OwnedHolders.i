// Owned holders of types no module binds a class to (the shared pointers to model objects and
// errors, the mapper's shared pointer, the optional results of the shape cache, ...) are freed
// when their pointer object dies. The runtime would otherwise leave them allocated (and say so
// on standard output): it frees an owned object only through the class bound to its type.
//
// At import, each such type record that has no class yet gets a deletion of its own; its pointer
// objects are then made as bare pointer objects of a pointer-object type that runs the deletion
// when they die. A class that a module binds to the type later takes over, as the runtime does
// for any bound class.

%{
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora::python {

// The bare pointer objects of the holders: the runtime's pointer-object type (same name, same
// layout and methods, so every module of the process takes them) whose deallocation runs the
// deletion its type record holds.
void deallocateHolder(PyObject* object)
{
    auto* holder = reinterpret_cast<SwigPyObject*>(object);
    if (holder->own == SWIG_POINTER_OWN) {
        auto* data = holder->ty ? static_cast<SwigPyClientData*>(holder->ty->clientdata) : nullptr;
        if (data != nullptr && data->destroy != nullptr) {
            PyObject* type = nullptr;
            PyObject* value = nullptr;
            PyObject* traceback = nullptr;
            PyErr_Fetch(&type, &value, &traceback);
            PyObject* result = nullptr;
            if (data->delargs) {
                PyObject* borrowed = SwigPyObject_New(holder->ptr, holder->ty, 0);
                if (borrowed != nullptr)
                    result = PyObject_CallFunctionObjArgs(data->destroy, borrowed, nullptr);
                Py_XDECREF(borrowed);
            } else {
                result = PyCFunction_GET_FUNCTION(data->destroy)(PyCFunction_GET_SELF(data->destroy),
                                                                 object);
            }
            if (result == nullptr)
                PyErr_WriteUnraisable(data->destroy);
            Py_XDECREF(result);
            PyErr_Restore(type, value, traceback);
        }
    }
    Py_XDECREF(holder->next);
    PyObject_Free(object);
}

PyTypeObject* holderType()
{
    static PyTypeObject* type = [] {
        static PyTypeObject made{PyVarObject_HEAD_INIT(nullptr, 0)};
        const PyTypeObject* runtime = SwigPyObject_type();
        made.tp_name = runtime->tp_name;
        made.tp_basicsize = runtime->tp_basicsize;
        made.tp_dealloc = &deallocateHolder;
        made.tp_repr = runtime->tp_repr;
        made.tp_as_number = runtime->tp_as_number;
        made.tp_getattro = runtime->tp_getattro;
        made.tp_flags = Py_TPFLAGS_DEFAULT;
        made.tp_doc = runtime->tp_doc;
        made.tp_richcompare = runtime->tp_richcompare;
        made.tp_methods = runtime->tp_methods;
        return PyType_Ready(&made) == 0 ? &made : nullptr;
    }();
    return type;
}

// The deletion of a holder of type Holder: the pointer object's native object, once.
template <typename Holder>
PyObject* deleteHolder(PyObject*, PyObject* object)
{
    if (SwigPyObject* holder = SWIG_Python_GetSwigThis(object)) {
        if (holder->own == SWIG_POINTER_OWN) {
            holder->own = 0;
            delete static_cast<Holder*>(holder->ptr);
        }
    }
    return SWIG_Py_Void();
}

template <typename Holder>
PyMethodDef holderDeletion{"delete_holder", &deleteHolder<Holder>, METH_O, nullptr};

// The deletion of a pointer object of an engine-referenced object: gives back the pointer
// object's engine reference, once.
template <typename Referenced>
PyObject* unrefHeld(PyObject*, PyObject* object)
{
    if (SwigPyObject* held = SWIG_Python_GetSwigThis(object)) {
        if (held->own == SWIG_POINTER_OWN) {
            held->own = 0;
            static_cast<Referenced*>(held->ptr)->unref();
        }
    }
    return SWIG_Py_Void();
}

template <typename Referenced>
PyMethodDef referenceRelease{"delete_referenced", &unrefHeld<Referenced>, METH_O, nullptr};

// The types to give a deletion to at import, by their readable names.
using HolderDeletions = std::vector<std::pair<std::string, PyMethodDef*>>;

HolderDeletions& holderDeletions()
{
    static HolderDeletions deletions;
    return deletions;
}

template <typename Holder>
void deleteHoldersOf(std::string typeName)
{
    holderDeletions().emplace_back(std::move(typeName), &holderDeletion<Holder>);
}

template <typename Referenced>
void unrefHeldOf(std::string typeName)
{
    holderDeletions().emplace_back(std::move(typeName), &referenceRelease<Referenced>);
}

// Gives each listed type record without a class its deletion. Records keep what it gets for the
// life of the process.
void installHolderDeletions()
{
    PyTypeObject* type = holderType();
    if (type == nullptr)
        return;
    for (const auto& [name, method] : holderDeletions()) {
        swig_type_info* record = SWIG_TypeQuery(name.c_str());
        if (record == nullptr || record->clientdata != nullptr)
            continue;
        auto* data = static_cast<SwigPyClientData*>(std::calloc(1, sizeof(SwigPyClientData)));
        data->destroy = PyCFunction_New(method, nullptr);
        data->pytype = type;
        record->clientdata = data;
    }
}

} // namespace kvovelmora::python
%}
