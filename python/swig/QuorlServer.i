// The message server of the remote-control link as the listeners take it: a holder of
// std::shared_ptr< quorl::Server >, which no module of the system makes (the adapter makes its own
// server); None, or a holder that holds nothing, is a null reference.

%include "ModelHolders.i"

%{
#include "quorl/Server.h"
%}

namespace quorl {
class Server;
}

%shared_holder(quorl::Server)

%typemap(in, noblock=1) std::shared_ptr< quorl::Server > & (void *argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor(std::shared_ptr< quorl::Server > *), 0);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (!argp) {
    %argument_nullref("$type", $symname, $argnum);
  }
  $1 = %reinterpret_cast(argp, $ltype);
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER, noblock=1) std::shared_ptr< quorl::Server > & {
  $1 = $input != Py_None && SWIG_CheckState(SWIG_ConvertPtr($input, 0, $descriptor(std::shared_ptr< quorl::Server > *), 0));
}

// Freed also when no module binds a class to it (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<quorl::Server>>("std::shared_ptr< quorl::Server > *");
%}
