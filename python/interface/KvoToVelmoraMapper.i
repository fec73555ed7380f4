// KvoToVelmoraMapper: the exporter of engine assemblies as model documents and text, made for a
// simulation (None: none), which it holds by an engine reference, with a way of writing triangle
// meshes, or for an export folder of mesh files. Dispatch tries the simulation form first, so
// None as first argument is always the simulation form. A trimesh mode or naming rule that is
// none of the enumerators is stored as given and refused by the export (RuntimeError).

%include "ExportTypes.i"

%feature("autodoc", "KvoToVelmoraMapper(Simulation simulation, kvovelmora::KvoToVelmoraTrimeshMode trimesh_mode, uint32_t precision=6, bool discard_rigid_body_positions=False, bool regenerate_shape_uuids=False, kvovelmora::KvoToVelmoraMaterialNamingRule material_naming_rule=KVO_NAME)

Parameters
----------
simulation: kvoSDK::Simulation *
trimesh_mode: kvovelmora::KvoToVelmoraTrimeshMode
precision: uint32_t
discard_rigid_body_positions: bool
regenerate_shape_uuids: bool
material_naming_rule: kvovelmora::KvoToVelmoraMaterialNamingRule

KvoToVelmoraMapper(std::string const & export_folder, bool obj_relative_path, uint32_t precision=6, bool discard_rigid_body_positions=False, bool regenerate_shape_uuids=False)

Parameters
----------
export_folder: std::string const &
obj_relative_path: bool
precision: uint32_t
discard_rigid_body_positions: bool
regenerate_shape_uuids: bool
") kvovelmora::KvoToVelmoraMapper::KvoToVelmoraMapper;
%feature("autodoc", "KvoToVelmoraMapper_nameOrUuid(KvoToVelmoraMapper self, kvo::Name const & name, Uuid uuid) -> std::string") kvovelmora::KvoToVelmoraMapper::nameOrUuid;
%feature("autodoc", "KvoToVelmoraMapper_nameWithIndexOrUuid(KvoToVelmoraMapper self, kvo::Name const & name, size_t index, Uuid uuid) -> std::string") kvovelmora::KvoToVelmoraMapper::nameWithIndexOrUuid;
%feature("autodoc", "KvoToVelmoraMapper_assemblyToDocument(KvoToVelmoraMapper self, AssemblyRef assembly) -> velmora::DocPtr") kvovelmora::KvoToVelmoraMapper::assemblyToDocument;
%feature("autodoc", "KvoToVelmoraMapper_assemblyToVelmora(KvoToVelmoraMapper self, AssemblyRef assembly) -> std::string") kvovelmora::KvoToVelmoraMapper::assemblyToVelmora;

namespace kvovelmora {

class KvoToVelmoraMapper {
public:
    KvoToVelmoraMapper(kvoSDK::Simulation *simulation, kvovelmora::KvoToVelmoraTrimeshMode trimesh_mode,
                       uint32_t precision = 6, bool discard_rigid_body_positions = false,
                       bool regenerate_shape_uuids = false,
                       kvovelmora::KvoToVelmoraMaterialNamingRule material_naming_rule = kvovelmora::KvoToVelmoraMaterialNamingRule::KVO_NAME);
    KvoToVelmoraMapper(std::string const & export_folder, bool obj_relative_path, uint32_t precision = 6,
                       bool discard_rigid_body_positions = false, bool regenerate_shape_uuids = false);
    velmora::DocPtr assemblyToDocument(kvoSDK::AssemblyRef const & assembly);
    std::string assemblyToVelmora(kvoSDK::AssemblyRef const & assembly);
    std::string nameOrUuid(kvo::Name const & name, kvo::Uuid const & uuid);
    std::string nameWithIndexOrUuid(kvo::Name const & name, size_t index, kvo::Uuid const & uuid);
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::KvoToVelmoraMapper>("kvovelmora::KvoToVelmoraMapper *");
%}
