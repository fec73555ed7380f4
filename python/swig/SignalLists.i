// Input and output signals as the queues and listeners take and give them: a signal argument is a
// holder of the signal base's shared pointer, or of any signal class's (MostDerived.i), None an
// empty pointer; a list of signals comes to Python as a new list of holders, each sharing its
// signal and typed as the signal's most derived model class. An empty element stays in its place
// as a bare holder of the base's type that holds nothing, so that it can be sent again.

%include "MostDerived.i"

%{
#include "kvovelmora/SignalQueues.h"

#include <vector>

typedef std::vector< kvovelmora::InputSignalPtr > Physics_Signals_InputSignal_Vector;
typedef std::vector< kvovelmora::OutputSignalPtr > Physics_Signals_OutputSignal_Vector;

namespace kvovelmora::python {

template <typename Signal>
PyObject* signalList(const std::vector<std::shared_ptr<Signal>>& signals, swig_type_info* emptyType,
                     swig_type_info* objectType)
{
    if (signals.size() > static_cast<std::size_t>(INT_MAX)) {
        PyErr_SetString(PyExc_OverflowError, "sequence size not valid in python");
        return nullptr;
    }
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(signals.size()));
    if (list == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        PyObject* element =
            signals[i] ? mostDerivedModelObject(signals[i], objectType)
                       : SWIG_NewPointerObj(new std::shared_ptr<Signal>(), emptyType,
                                            SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW);
        if (element == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), element);
    }
    return list;
}

} // namespace kvovelmora::python
%}

namespace velmora {
namespace Physics {
namespace Signals {
class InputSignal;
class OutputSignal;
}
}
}

%shared_holder(velmora::Physics::Signals::InputSignal)
%shared_holder(velmora::Physics::Signals::OutputSignal)

namespace kvovelmora {
typedef std::shared_ptr< velmora::Physics::Signals::InputSignal > InputSignalPtr;
typedef std::shared_ptr< velmora::Physics::Signals::OutputSignal > OutputSignalPtr;
}

typedef std::vector< std::shared_ptr< velmora::Physics::Signals::InputSignal > > Physics_Signals_InputSignal_Vector;
typedef std::vector< std::shared_ptr< velmora::Physics::Signals::OutputSignal > > Physics_Signals_OutputSignal_Vector;

%typemap(out, noblock=1) Physics_Signals_InputSignal_Vector {
  $result = kvovelmora::python::signalList(static_cast< const Physics_Signals_InputSignal_Vector & >($1),
                                           $descriptor(std::shared_ptr< velmora::Physics::Signals::InputSignal > *),
                                           $descriptor(std::shared_ptr< velmora::Core::Object > *));
  if (!$result) SWIG_fail;
}
%typemap(out, noblock=1) Physics_Signals_OutputSignal_Vector {
  $result = kvovelmora::python::signalList(static_cast< const Physics_Signals_OutputSignal_Vector & >($1),
                                           $descriptor(std::shared_ptr< velmora::Physics::Signals::OutputSignal > *),
                                           $descriptor(std::shared_ptr< velmora::Core::Object > *));
  if (!$result) SWIG_fail;
}
