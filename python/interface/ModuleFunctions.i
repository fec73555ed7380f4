// The module's functions: loading onto a simulation, serialising a model, preparing a loading
// context, the log level, error texts, and the viewer's visuals and file watch. Each converts its
// arguments, calls one operation of the loading API or the visual entry points, and converts the
// result. What the operations need and do not get (a simulation, a scene-graph root, a viewer
// application, a plug-in) they refuse with RuntimeError.

%{
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/VisualEntryPoints.h"
%}

namespace osg {
class Group;
}
namespace kvoOSG {
class ExampleApplication;
}

%feature("autodoc") kvovelmora::load_from_file "load_from_file(velmora_file:str, bundle_paths:str, modelname:str=) -> Result { assembly(), velmora_object(), errors() } 

Load velmorafile and return the Velmora model and corresponding KVO assembly

    Parameters
    ----------
    velmora_file: path to the Velmora file
    velmora_file: path to the Velmora file
    bundle_paths: semicolon separated list of file paths to bundles
    optional_parameters: OptParams object, for example: OptParams().with_model_name(...).with_uuidv5(...)

";

namespace kvovelmora {

kvovelmora::Result load_from_string(kvoSDK::Simulation *simulation, std::string const & source,
                                    std::string const & bundle_paths,
                                    kvovelmora::OptParams optional_parameters = kvovelmora::OptParams());
kvovelmora::Result load_from_file(kvoSDK::Simulation *simulation, std::string const & velmora_file,
                                  std::string const & bundle_paths,
                                  kvovelmora::OptParams optional_parameters = kvovelmora::OptParams());
std::string serialize_file(std::string const & path, std::string const & bundle_paths,
                           kvovelmora::OptParams optional_parameters = kvovelmora::OptParams());
void register_bundles(velmora::Core::Api::VelmoraContext & ctx);
void register_plugins(velmora::Core::Api::VelmoraContext & ctx,
                      std::shared_ptr< kvovelmora::KvoCache > cache = 0);
void set_log_level(std::string const & log_level_name);
std::string check_if_migrate_hint_is_justified(std::string const & current_version,
                                               velmora::Errors const & errors);
std::pair< std::shared_ptr< velmora::Core::Object >,velmora::Errors >
parse_and_evaluate_string(std::string const & bundle_paths, std::string const & source,
                          std::string const & modelname);
std::string parseWithPlugin(std::shared_ptr< velmora::Plugin > arg1, std::string const & key);
std::vector< std::string > get_error_strings(velmora::Errors const & errors);
bool addVisuals(kvovelmora::Result result, osg::Group *osg_root, bool debug_render_frames = false);
void addDeformableVisualUpdaters(kvovelmora::Result result, osg::Group *osg_root);
void add_file_changed_listener(kvoOSG::ExampleApplication *app, std::string const & velmorafile);

} // namespace kvovelmora
