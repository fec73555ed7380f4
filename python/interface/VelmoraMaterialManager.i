// VelmoraMaterialManager: a registry of the materials and contact models of the scenes merged
// into it. The mapper's constructor takes a shared manager, which this module makes none of.

%{
#include "kvovelmora/VelmoraMaterialManager.h"
%}

%feature("autodoc", "VelmoraMaterialManager_registerAndMergeScene(VelmoraMaterialManager self, Physics3D_System scene) -> bool") kvovelmora::VelmoraMaterialManager::registerAndMergeScene;

namespace kvovelmora {

class VelmoraMaterialManager {
public:
    VelmoraMaterialManager();
    bool registerAndMergeScene(velmora::Physics3D::System const & scene);
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::VelmoraMaterialManager>("kvovelmora::VelmoraMaterialManager *");
%}
