// FileChangedListener: reloads the viewer application's scene when the watched model file
// changes, polled before each frame. Owned by its Python object; the module function
// add_file_changed_listener registers one with an application.

%{
#include "kvovelmora/FileChangedListener.h"
%}

namespace kvoOSG {
class ExampleApplication;
}

namespace kvovelmora {

class FileChangedListener {
public:
    FileChangedListener(std::string file_to_track);
    virtual ~FileChangedListener();
    virtual void preFrame(kvoOSG::ExampleApplication *app);
    virtual void postFrame(kvoOSG::ExampleApplication *);
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::FileChangedListener>("kvovelmora::FileChangedListener *");
%}
