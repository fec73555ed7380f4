// The viewer application, headless: it owns the simulation of its scene and the scene-graph
// root, runs frames and key events, and reloads the scene through the scene loader, a Python
// callable given the application. A Python error in the loader leaves reloadScene (or the key
// that reloaded) as that error.

%{
#include "kvoOSG/ExampleApplication.h"

#include <memory>

namespace kvoengine {

// Calls a Python callable with the application; the callable is held as long as the loader is.
class PythonSceneLoader {
public:
    PythonSceneLoader(PyObject* callable, swig_type_info* applicationType)
        : m_callable(callable, [](PyObject* held) { Py_DECREF(held); })
        , m_applicationType(applicationType)
    {
        Py_INCREF(callable);
    }

    void operator()(kvoOSG::ExampleApplication& app) const
    {
        app.ref();
        PyObject* application = SWIG_NewPointerObj(&app, m_applicationType, SWIG_POINTER_OWN);
        PyObject* result = application
                               ? PyObject_CallFunctionObjArgs(m_callable.get(), application, nullptr)
                               : nullptr;
        Py_XDECREF(application);
        if (result == nullptr)
            throw kvovelmora::python::PythonError();
        Py_DECREF(result);
    }

private:
    std::shared_ptr<PyObject> m_callable;
    swig_type_info* m_applicationType;
};

} // namespace kvoengine
%}

%typemap(in, noblock=1) PyObject *sceneLoader {
  if ($input != Py_None && !PyCallable_Check($input)) {
    %argument_fail(SWIG_TypeError, "callable", $symname, $argnum);
  }
  $1 = $input;
}

%newobject kvoOSG::ExampleApplication::getSimulation;
%newobject kvoOSG::ExampleApplication::getSceneRoot;

namespace kvoOSG {

class ExampleApplication : public kvo::Referenced {
public:
    ExampleApplication();

    // The simulation of the current scene; a reload makes a new one, which a Python object got
    // before keeps alive as long as it lives.
    kvoSDK::Simulation* getSimulation() const;
    double getTimeStamp() const;
    osg::Group* getSceneRoot() const;

    void frame();
    // A key event (the key's character code): the simulation's GUI listeners first, then the
    // application's own keys, where a press of '1' to '9' or 'N' reloads the scene. True when
    // the key was handled; a Python error of the scene loader leaves it as that error.
    bool keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown);
    // True once something asked the application to stop (the remote controller's error
    // message, say); frames do nothing from then on.
    bool stopRequested() const;
    bool getAutoStepping() const;
    void setAutoStepping(bool enable, bool second = false);
    void reloadScene();

    %extend {
        // The callable runs at each reload with the application; None takes the loader away.
        void setSceneLoader(PyObject* sceneLoader)
        {
            if (sceneLoader == Py_None)
                $self->setSceneLoader(nullptr);
            else
                $self->setSceneLoader(kvoengine::PythonSceneLoader(
                    sceneLoader, SWIG_TypeQuery("kvoOSG::ExampleApplication *")));
        }
    }
};

} // namespace kvoOSG
