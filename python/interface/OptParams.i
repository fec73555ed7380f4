// OptParams: the optional parameters of a load. Never changed once made: the with-functions
// return a changed copy.

%{
#include "kvovelmora/OptParams.h"
%}

namespace kvovelmora {

class OptParams {
public:
    OptParams();
    kvovelmora::OptParams with_model_name(std::string model_name) const;
    kvovelmora::OptParams with_uuidv5(std::string uuidv5_namespace_id) const;
    std::optional< std::string > const & model_name() const;
    std::optional< std::string > const & uuidv5_namespace_id() const;
};

} // namespace kvovelmora
