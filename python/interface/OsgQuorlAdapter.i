// OsgQuorlAdapter: the remote-control link wired into the viewer application in one call,
// add_listeners, which binds the server, registers the input listener with the application and
// adds the output and keyboard listeners to the simulation. A null application is refused
// (RuntimeError). createQuorlInputListener hands out a holder of the shared pointer of a new
// input listener (QuorlInputListener.i), whose one use is the keyboard listener's constructor.

%include "QuorlInputListener.i"

%{
#include "kvovelmora/OsgQuorlAdapter.h"
%}

namespace kvoOSG {
class ExampleApplication;
}

%feature("autodoc", "OsgQuorlAdapter_add_listeners(OsgQuorlAdapter self, kvoOSG::ExampleApplication * app, Simulation simulation, std::string const & quorl_server_addr, std::shared_ptr< velmora::Core::Object > const & velmora_scene, std::shared_ptr< kvovelmora::InputSignalQueue > input_queue, std::shared_ptr< kvovelmora::OutputSignalQueue > output_queue, OutputSignalListener output_signal_listener)

Parameters
----------
app: kvoOSG::ExampleApplication *
simulation: kvoSDK::Simulation *
quorl_server_addr: std::string const &
velmora_scene: std::shared_ptr< velmora::Core::Object > const &
input_queue: std::shared_ptr< kvovelmora::InputSignalQueue >
output_queue: std::shared_ptr< kvovelmora::OutputSignalQueue >
output_signal_listener: kvovelmora::OutputSignalListener *
") kvovelmora::OsgQuorlAdapter::add_listeners;

namespace kvovelmora {

class OsgQuorlAdapter {
public:
    OsgQuorlAdapter();
    virtual ~OsgQuorlAdapter();
    virtual void sendResetMessage();
    virtual bool willSendResetMessage();
    virtual std::shared_ptr< kvovelmora::QuorlInputListener >
    createQuorlInputListener(std::shared_ptr< velmora::Core::Object > const & velmora_scene,
                             std::shared_ptr< kvovelmora::InputSignalQueue > input_queue,
                             double time_step, bool auto_stepping);
    void add_listeners(kvoOSG::ExampleApplication *app, kvoSDK::Simulation *simulation,
                       std::string const & quorl_server_addr,
                       std::shared_ptr< velmora::Core::Object > const & velmora_scene,
                       std::shared_ptr< kvovelmora::InputSignalQueue > input_queue,
                       std::shared_ptr< kvovelmora::OutputSignalQueue > output_queue,
                       kvovelmora::OutputSignalListener *output_signal_listener);
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::OsgQuorlAdapter>("kvovelmora::OsgQuorlAdapter *");
%}
