// _KvoVelmoraPyApi: the system's Python module, and KvoVelmoraPyApi.py, its class layer. Engine
// objects (simulations, assemblies, shapes, listeners, the viewer application, scene-graph
// groups) are not bound here: they come from, and go back to, the engine's module kvoengine,
// whose type table this module shares; model objects, errors and the other shared pointers travel
// as holders of their shared-pointer types, to which another module of the process may bind
// classes.
//
// Each class is one interface file, included in the order of the module's class list; the
// conventions (Guard.i) hold for every function.

%module KvoVelmoraPyApi

%feature("autodoc", "3");

%include "Guard.i"
%include "ModelHolders.i"
%include "EngineRefs.i"
%include "MostDerived.i"
%include "OptionalText.i"
%include "Views.i"

%shared_holder(kvovelmora::KvoCache)
%shared_holder(velmora::Physics3D::System)
%shared_holder(velmora::Physics3D::Bodies::RigidBody)
%shared_holder(velmora::DriveTrain::GearBox)

namespace velmora {
namespace Physics3D {
class System;
namespace Bodies {
class RigidBody;
}
}
namespace DriveTrain {
class GearBox;
}
namespace Terrain {
class Terrain;
}
namespace Vehicles {
namespace Tracks {
class System;
}
}
}
namespace kvovelmora {
class VelmoraToKvoMapper;
class VelmoraMaterialManager;
namespace python {
typedef std::shared_ptr< velmora::Core::Object > MostDerivedObject;
}
}

%{
namespace kvovelmora::python {
using MostDerivedObject = std::shared_ptr<velmora::Core::Object>;
}
%}

%include "Constants.i"

%include "VelmoraToKvoMapper.i"
%include "EnsureUniqueId.i"
%include "KvoToVelmoraMapper.i"
%include "SignalQueues.i"
%include "SignalListeners.i"
%include "AssemblyVelmoraObjectPair.i"
%include "QuorlInputListener.i"
%include "QuorlOutputListener.i"
%include "QuorlKeyboardEventListener.i"
%include "OsgQuorlAdapter.i"
%include "KvoCache.i"
%include "VelmoraMaterialManager.i"
%include "Result.i"
%include "OptParams.i"
%include "FileChangedListener.i"

%include "ModuleFunctions.i"

%include "HolderDeletions.i"
