// What the export classes take from the engine's module: uuids, sets of names and assembly
// references (EngineRefs.i), and engine names as str (KvoName.i). The exporter's two enumerations
// pass as ints, stored as given. A document comes back as a holder of its shared pointer, None
// when it is empty.

%include <stdint.i>
%include <std_string.i>
%include <std_unordered_set.i>
%include "KvoName.i"
%include "ModelHolders.i"

%{
#include "kvo/Uuid.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "velmora/Document.h"

#include <unordered_set>
%}

namespace kvo {
class Uuid;
}
namespace kvoSDK {
class Simulation;
}
namespace velmora {
class Document;
typedef std::shared_ptr< velmora::Document > DocPtr;
}
namespace kvovelmora {
typedef int KvoToVelmoraTrimeshMode;
typedef int KvoToVelmoraMaterialNamingRule;
}

// The two enumerations pass as plain ints with no check against their enumerators, and unlike
// an integer parameter (IntegerArguments.i) they take True and False as 1 and 0.
%define %velmora_enumeration_argument(Type)
%typemap(in, noblock=1, fragment=SWIG_AsVal_frag(int)) Type (int value, int ecode = 0) {
  ecode = SWIG_AsVal(int)($input, &value);
  if (!SWIG_IsOK(ecode)) {
    %argument_fail(ecode, "$ltype", $symname, $argnum);
  }
  $1 = static_cast< $ltype >(value);
}
%typemap(typecheck, precedence=%checkcode(INT32), fragment=SWIG_AsVal_frag(int)) Type {
  $1 = SWIG_CheckState(SWIG_AsVal(int)($input, NULL));
}
%enddef
%velmora_enumeration_argument(kvovelmora::KvoToVelmoraTrimeshMode)
%velmora_enumeration_argument(kvovelmora::KvoToVelmoraMaterialNamingRule)

%template() std::unordered_set< std::string >;

%types(std::shared_ptr< velmora::Document > *);

%typemap(out, noblock=1) velmora::DocPtr {
  {
    const velmora::DocPtr &document = $1;
    $result = document ? SWIG_NewPointerObj(new velmora::DocPtr(document), $descriptor(std::shared_ptr< velmora::Document > *), SWIG_POINTER_OWN)
                       : SWIG_Py_Void();
  }
}

// Freed also when no module binds a class to it (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<velmora::DocPtr>("std::shared_ptr< velmora::Document > *");
%}
