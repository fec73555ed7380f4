// OptParams: the optional parameters of a load. Never changed once made: the with-functions
// return a changed copy.

%{
#include "kvovelmora/OptParams.h"
%}

// The functions are const; the wrappers convert `self` as a plain OptParams pointer.
namespace kvovelmora {

class OptParams {
public:
    OptParams();
    kvovelmora::OptParams with_model_name(std::string model_name);
    kvovelmora::OptParams with_uuidv5(std::string uuidv5_namespace_id);
    std::optional< std::string > const & model_name();
    std::optional< std::string > const & uuidv5_namespace_id();
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::OptParams>("kvovelmora::OptParams *");
%}
