// Result: what a load gives back. Its getters make fresh objects at each call: the assembly as a
// new engine reference holder (never None), the model root as its most derived model class (None
// when empty), the errors as a tuple of error holders, the mapper as a holder of its shared
// pointer, which passes only where that shared pointer is expected (not as a mapper `self`).

%{
#include "kvovelmora/Result.h"
%}

%feature("autodoc", "Result_assembly(Result self) -> Assembly") kvovelmora::Result::assembly;
%feature("autodoc", "Result_scene(Result self) -> std::shared_ptr< velmora::Core::Object >") kvovelmora::Result::scene;
%feature("autodoc", "Result_errors(Result self) -> ErrorVector") kvovelmora::Result::errors;

// The accessors are const; the wrappers convert `self` as a plain Result pointer.
namespace kvovelmora {

class Result {
public:
    Result(kvoSDK::Assembly *assembly, std::shared_ptr< velmora::Core::Object > scene,
           velmora::Errors errors, std::shared_ptr< kvovelmora::VelmoraToKvoMapper > to_kvo_mapper);
    kvo::ref_ptr< kvoSDK::Assembly > assembly();
    kvovelmora::python::MostDerivedObject scene();
    velmora::Errors errors();
    std::shared_ptr< kvovelmora::VelmoraToKvoMapper > to_kvo_mapper();
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::Result>("kvovelmora::Result *");
%}
