// QuorlOutputListener: the sending half of the remote-control link, an engine listener at the
// last-step point that answers the controller's pending request. Its server is a holder of
// std::shared_ptr< quorl::Server > from another module (None refused); its `post` and `last` are
// step callbacks (StepCallbacks.i).

%include "EngineListeners.i"
%include "StepCallbacks.i"
%include "QuorlServer.i"

%{
#include "kvovelmora/QuorlOutputListener.h"
%}

%engine_listener(kvovelmora::QuorlOutputListener, kvoSDK::StepEventListener)

%step_callback(kvovelmora::QuorlOutputListener::post, 82)
%step_callback(kvovelmora::QuorlOutputListener::last, 83)

namespace kvovelmora {

class QuorlOutputListener {
public:
    QuorlOutputListener(std::shared_ptr< quorl::Server > & server,
                        std::shared_ptr< kvovelmora::OutputSignalQueue > output_queue);
    void post(kvo::TimeStamp const & prev_step);
    void last(kvo::TimeStamp const & simulated_time);
    void sendResetMessage();
};

} // namespace kvovelmora

// Given back also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::unrefHeldOf<kvovelmora::QuorlOutputListener>("kvovelmora::QuorlOutputListener *");
%}
