// QuorlInputListener and its viewer-bound subclass OsgQuorlInputListener: the receiving half of
// the remote-control link, driven by hand (preFrame with a time) or by the viewer (preFrame with
// the application). Both are owned by their Python objects and destroyed with them; an
// OsgQuorlInputListener passes wherever a QuorlInputListener is taken. The sensor-request callback
// is a native function object, which no Python value converts to. A shared pointer of an input
// listener (what the adapter's createQuorlInputListener hands out) is a holder of a type no class
// is bound to, which the listener's methods do not take; the listener goes with its last share.

%include "QuorlServer.i"
%include "SignalLists.i"

%{
#include "kvovelmora/OsgQuorlInputListener.h"
#include "kvovelmora/QuorlInputListener.h"

#include <functional>
%}

namespace kvoOSG {
class ExampleApplication;
}

// The shared pointer of an input listener, as a holder of its own type: None, or a holder of
// another type, is refused.
%types(std::shared_ptr< kvovelmora::QuorlInputListener > *);
%typemap(in, noblock=1) std::shared_ptr< kvovelmora::QuorlInputListener > (void *argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor(std::shared_ptr< kvovelmora::QuorlInputListener > *), 0);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (!argp) {
    %argument_nullref("$type", $symname, $argnum);
  }
  $1 = *%reinterpret_cast(argp, $&ltype);
}
%typemap(out, noblock=1) std::shared_ptr< kvovelmora::QuorlInputListener > {
  $result = SWIG_NewPointerObj(new std::shared_ptr< kvovelmora::QuorlInputListener >($1), $descriptor(std::shared_ptr< kvovelmora::QuorlInputListener > *), SWIG_POINTER_OWN);
}

%feature("autodoc", "QuorlInputListener_getScene(QuorlInputListener self) -> std::shared_ptr< velmora::Core::Object >") kvovelmora::QuorlInputListener::getScene;

namespace kvovelmora {

class QuorlInputListener {
public:
    QuorlInputListener(std::shared_ptr< quorl::Server > & server,
                       std::shared_ptr< velmora::Core::Object > const & velmora_scene,
                       std::shared_ptr< kvovelmora::InputSignalQueue > input_queue, double time_step,
                       bool autostepping_enabled);
    virtual ~QuorlInputListener();
    virtual bool preFrame(kvo::TimeStamp const &);
    void set_autostepping_enabled(bool enabled);
    bool is_autostepping_enabled() const;
    bool is_quorl_signal_available() const;
    void setSensorRequestCallback(std::function< void (kvo::TimeStamp const &) > callback);
    void updateScene(std::shared_ptr< velmora::Core::Object > const & velmora_scene);
    void updateInputQueue(std::shared_ptr< kvovelmora::InputSignalQueue > const & input_queue);
    virtual void autostepOffCallback();
    virtual void autostepOnCallback();
    virtual void stopApplicationCallback();
    virtual void resetCallback();
    kvovelmora::python::MostDerivedObject getScene() const;
    bool hasQueue(std::shared_ptr< kvovelmora::InputSignalQueue > const & input_queue) const;
};

class OsgQuorlInputListener : public QuorlInputListener {
public:
    OsgQuorlInputListener(std::shared_ptr< quorl::Server > & server,
                          std::shared_ptr< velmora::Core::Object > const & velmora_scene,
                          std::shared_ptr< kvovelmora::InputSignalQueue > input_queue,
                          double time_step, bool autostepping_enabled);
    virtual ~OsgQuorlInputListener();
    virtual void preFrame(kvoOSG::ExampleApplication *app);
    virtual void autostepOffCallback();
    virtual void autostepOnCallback();
    virtual void stopApplicationCallback();
    virtual void resetCallback();
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::QuorlInputListener>("kvovelmora::QuorlInputListener *");
  kvovelmora::python::deleteHoldersOf<kvovelmora::OsgQuorlInputListener>("kvovelmora::OsgQuorlInputListener *");
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<kvovelmora::QuorlInputListener>>("std::shared_ptr< kvovelmora::QuorlInputListener > *");
%}
