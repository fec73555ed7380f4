// The conventions every wrapper of the project's modules follows.
//
// - One guard around each native call and the copy of its result: an exception derived from
//   std::exception becomes RuntimeError with its what() text, any other exception RuntimeError
//   "Unknown exception". A Python error raised by Python code that the native call ran (a scene
//   loader, a callback) leaves as the Python exception it was.
// - A method needs a live object: `self` given as None (or as a holder or reference that holds
//   nothing) raises ValueError "invalid null reference in method '<f>', argument 1 of type
//   '<T>'" before anything is called. A deletion function given None does nothing; one given an
//   object leaves its pointer object without ownership.
// - No keyword arguments; the interpreter lock is held throughout.
// - An integer parameter takes an int, not a bool (IntegerArguments.i).

%include "IntegerArguments.i"

%{
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace kvovelmora::python {

// A Python error carried through native code: taken out of the interpreter where a call into
// Python failed, put back by the guard of the wrapper that the native call came from. Its text
// is the Python exception's, for native code that logs what it catches.
class PythonError : public std::exception {
public:
    PythonError()
    {
        PyObject* type = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        m_error = std::make_shared<Fetched>(type, value, traceback);
        if (PyObject* text = value ? PyObject_Str(value) : nullptr) {
            if (const char* utf8 = PyUnicode_AsUTF8(text))
                m_text = utf8;
            Py_DECREF(text);
        }
        PyErr_Clear();
        if (m_text.empty())
            m_text = "Python error";
    }

    const char* what() const noexcept override { return m_text.c_str(); }

    // Makes the error the interpreter's current one again (once; later calls do nothing).
    void restore() const
    {
        if (m_error && m_error->type) {
            PyErr_Restore(m_error->type, m_error->value, m_error->traceback);
            m_error->type = m_error->value = m_error->traceback = nullptr;
        }
    }

private:
    struct Fetched {
        Fetched(PyObject* type_, PyObject* value_, PyObject* traceback_)
            : type(type_)
            , value(value_)
            , traceback(traceback_)
        {}
        ~Fetched()
        {
            Py_XDECREF(type);
            Py_XDECREF(value);
            Py_XDECREF(traceback);
        }
        Fetched(const Fetched&) = delete;
        Fetched& operator=(const Fetched&) = delete;
        PyObject* type;
        PyObject* value;
        PyObject* traceback;
    };

    std::shared_ptr<Fetched> m_error;
    std::string m_text;
};

constexpr bool isDeletion(std::string_view wrapper)
{
    return wrapper.substr(0, 7) == "delete_";
}

// A class's _swiginit function: the runtime's own releases the result of appending before it
// looks at it, which is null when the object to append is no pointer object; this one raises the
// TypeError "Attempt to append a non SwigPyObject" instead. The wrappers call it by the runtime's
// name.
PyObject* initInstance(PyObject* arguments)
{
    PyObject* objects[2];
    if (!SWIG_Python_UnpackTuple(arguments, "swiginit", 2, 2, objects))
        return nullptr;
    if (SwigPyObject* held = SWIG_Python_GetSwigThis(objects[0])) {
        PyObject* appended = SwigPyObject_append(reinterpret_cast<PyObject*>(held), objects[1]);
        if (appended == nullptr)
            return nullptr;
        Py_DECREF(appended);
    } else if (SWIG_Python_SetSwigThis(objects[0], objects[1]) != 0) {
        return nullptr;
    }
    return SWIG_Py_Void();
}

// The modules of the process share one type table, held by a capsule that the first module to
// load makes. Every owned pointer object holds the capsule, so that the table's clean-up at the
// interpreter's exit, which forgets the classes of its types, comes after the last of them: its
// deletion needs its class. The runtime knows the capsule only in the module that made it, and a
// pointer object of another module held none, so that one freed after the clean-up (held in a
// cycle or by a module to the end) lost its deletion, with "swig/python detected a memory leak
// of type ..., no destructor found". Each other module takes the capsule at import and holds it
// for the life of the process.
void holdTypeTable()
{
    if (Swig_Capsule_global != nullptr)
        return;
    PyObject* runtime = PyImport_AddModule("swig_runtime_data" SWIG_RUNTIME_VERSION);
    Swig_Capsule_global = runtime ? PyObject_GetAttrString(runtime, SWIGPY_CAPSULE_ATTR_NAME) : nullptr;
    if (Swig_Capsule_global == nullptr)
        PyErr_Clear();
}

} // namespace kvovelmora::python

#define SWIG_Python_InitShadowInstance kvovelmora::python::initInstance
%}

%init %{
  kvovelmora::python::holdTypeTable();
%}

%exception {
  try {
    $action
  } catch (const kvovelmora::python::PythonError& error) {
    error.restore();
    SWIG_fail;
  } catch (const std::exception& error) {
    SWIG_exception_fail(SWIG_RuntimeError, error.what());
  } catch (...) {
    SWIG_exception_fail(SWIG_RuntimeError, "Unknown exception");
  }
}

// A deletion leaves the pointer object without ownership, so that its own end deletes nothing
// (the runtime does so for plain classes, not for those held through a shared pointer).
%typemap(check, noblock=1) SWIGTYPE *self {
  if (kvovelmora::python::isDeletion("$symname")) {
    if (SwigPyObject *held = SWIG_Python_GetSwigThis(swig_obj[0])) held->own = 0;
  } else if (!$1) {
    %argument_nullref("$type", $symname, $argnum);
  }
}
