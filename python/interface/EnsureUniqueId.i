// EnsureUniqueId: the member name given to each engine uuid, unique among the names the caller
// has used so far; the caller's set of names (the engine's module's StringSet) is passed to every
// call, which may add to it.

%include "ExportTypes.i"

%{
#include "kvovelmora/Export/EnsureUniqueId.h"
%}

// The caller's set, which the call may add to: a StringSet of the engine's module, named by the
// type text callers know.
%typemap(in, noblock=1) std::unordered_set< std::string > & used_names (void *argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, 0);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "std::unordered_set< std::string > &", $symname, $argnum);
  }
  if (!argp) {
    %argument_nullref("std::unordered_set< std::string > &", $symname, $argnum);
  }
  $1 = %reinterpret_cast(argp, $ltype);
}

%feature("autodoc", "new_EnsureUniqueId() -> EnsureUniqueId") kvovelmora::EnsureUniqueId::EnsureUniqueId;
%feature("autodoc", "EnsureUniqueId_ensureUniqueId(EnsureUniqueId self, std::string const & name, Uuid uuid, std::unordered_set< std::string > & used_names) -> std::string

Parameters
----------
name: std::string const &
uuid: kvo::Uuid const &
used_names: std::unordered_set< std::string > &
") kvovelmora::EnsureUniqueId::ensureUniqueId;
%feature("autodoc", "EnsureUniqueId_lookupId(EnsureUniqueId self, Uuid x_uuid) -> std::string

Parameters
----------
x_uuid: kvo::Uuid const &
") kvovelmora::EnsureUniqueId::lookupId;

namespace kvovelmora {

class EnsureUniqueId {
public:
    EnsureUniqueId();
    std::string ensureUniqueId(std::string const & name, kvo::Uuid const & uuid,
                               std::unordered_set< std::string > & used_names);
    std::string const & lookupId(kvo::Uuid const & x_uuid);
    void clear();
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::EnsureUniqueId>("kvovelmora::EnsureUniqueId *");
%}
