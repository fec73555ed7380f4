// InputSignalQueue and OutputSignalQueue: the signal queues, held through shared pointers and made
// only by `create`. `send` takes a holder of a signal of the queue's kind (any subclass passes,
// None queues an empty pointer); the lists that `getSignals` and `popSignals` return hold each
// signal as its most derived model class (SignalLists.i).

%include "SignalLists.i"

%{
#include "kvovelmora/SignalQueues.h"
%}

%shared_holder(kvovelmora::InputSignalQueue)
%shared_holder(kvovelmora::OutputSignalQueue)

%feature("autodoc", "InputSignalQueue_create() -> std::shared_ptr< kvovelmora::InputSignalQueue >") kvovelmora::InputSignalQueue::create;
%feature("autodoc", "OutputSignalQueue_create() -> std::shared_ptr< kvovelmora::OutputSignalQueue >") kvovelmora::OutputSignalQueue::create;

// %signal_queue(QUEUE, SIGNAL_PTR, LIST): the queue class QUEUE of SIGNAL_PTR signals, whose lists
// read as LIST.
%define %signal_queue(QUEUE, SIGNAL_PTR, LIST)
%nodefaultctor QUEUE;
namespace kvovelmora {
class QUEUE {
public:
    static std::shared_ptr< kvovelmora::QUEUE > create();
    void send(kvovelmora::SIGNAL_PTR signal);
    LIST getSignals() const;
    LIST popSignals();
    void clear();
    size_t size() const;
    bool empty() const;
};
}
%enddef

%signal_queue(InputSignalQueue, InputSignalPtr, Physics_Signals_InputSignal_Vector)
%signal_queue(OutputSignalQueue, OutputSignalPtr, Physics_Signals_OutputSignal_Vector)

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<kvovelmora::InputSignalQueue>>("std::shared_ptr< kvovelmora::InputSignalQueue > *");
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<kvovelmora::OutputSignalQueue>>("std::shared_ptr< kvovelmora::OutputSignalQueue > *");
%}
