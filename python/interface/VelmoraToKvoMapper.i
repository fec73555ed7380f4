// VelmoraToKvoMapper: the mapper of evaluated models into engine assemblies, made by hand. A
// mapper made without a simulation or error reporter refuses to map (RuntimeError); one whose
// simulation is gone is one without (it observes its simulation, which it does not hold).
// getEventListeners and getTracksMap are views of the mapper's own lists, which keep the mapper
// alive; the simulation and the reference results keep what they hold alive on their own.

%{
#include "kvovelmora/VelmoraToKvoMapper.h"
%}

// A shape cache of None does not pass the constructor's dispatch; the error reporter of None
// does (the mapper then has none).
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER, noblock=1) std::shared_ptr< kvovelmora::KvoCache > kvo_cache {
  $1 = $input != Py_None && SWIG_CheckState(SWIG_ConvertPtr($input, 0, $descriptor(std::shared_ptr< kvovelmora::KvoCache > *), 0));
}

// The simulation as a new engine reference of its own (None for none, or once it is gone), so
// that it lives on when the mapper goes.
%typemap(out, noblock=1) kvoSDK::Simulation *getSimulation {
  if ($1) $1->ref();
  $result = SWIG_NewPointerObj($1, $descriptor, $1 ? SWIG_POINTER_OWN : 0);
}

%typemap(out, noblock=1) std::vector< kvo::ref_ptr< kvoSDK::EventListener > > const & {
  $result = kvovelmora::python::viewOf(swig_obj[0], (void *)$1, $descriptor, nullptr);
  if (!$result) SWIG_fail;
}
%typemap(out, noblock=1) std::unordered_map< std::shared_ptr< velmora::Vehicles::Tracks::System >,kvo::ref_ptr< kvoVehicle::Track > > const & {
  $result = kvovelmora::python::viewOf(swig_obj[0], (void *)$1, $descriptor, nullptr);
  if (!$result) SWIG_fail;
}

%feature("autodoc", "VelmoraToKvoMapper(Simulation simulation, std::string const & source_id, std::shared_ptr< kvovelmora::KvoCache > kvo_cache=0, std::shared_ptr< kvovelmora::VelmoraMaterialManager > material_manager=0, std::shared_ptr< velmora::ErrorReporter > error_reporter=std::make_shared< velmora::ErrorReporter >())") kvovelmora::VelmoraToKvoMapper::VelmoraToKvoMapper;
%feature("autodoc", "VelmoraToKvoMapper_mapObject(VelmoraToKvoMapper self, std::shared_ptr< velmora::Core::Object > object) -> AssemblyRef") kvovelmora::VelmoraToKvoMapper::mapObject;

namespace kvovelmora {

class VelmoraToKvoMapper {
public:
    VelmoraToKvoMapper(kvoSDK::Simulation *simulation, std::string const & source_id,
                       std::shared_ptr< kvovelmora::KvoCache > kvo_cache = 0,
                       std::shared_ptr< kvovelmora::VelmoraMaterialManager > material_manager = 0,
                       std::shared_ptr< velmora::ErrorReporter > error_reporter = std::make_shared< velmora::ErrorReporter >());
    kvoSDK::AssemblyRef mapObject(std::shared_ptr< velmora::Core::Object > object);
    std::shared_ptr< velmora::ErrorReporter > const & getErrorReporter();
    kvoPowerLine::PowerLineRef getPowerLine() const;
    kvoSDK::Simulation *getSimulation() const;
    std::shared_ptr< kvovelmora::KvoCache > getKvoCache() const;
    kvo::RigidBodyRef lookupKvoRigidBody(std::shared_ptr< velmora::Physics3D::Bodies::RigidBody > const & rigid_body) const;
    kvoTerrain::TerrainRef getKvoTerrainFor(std::shared_ptr< velmora::Terrain::Terrain > const & b_terrain) const;
    std::vector< kvo::ref_ptr< kvoSDK::EventListener > > const & getEventListeners() const;
    std::unordered_map< std::shared_ptr< velmora::Vehicles::Tracks::System >,kvo::ref_ptr< kvoVehicle::Track > > const & getTracksMap() const;
    static int mapGearBoxGear(std::shared_ptr< velmora::DriveTrain::GearBox > const & gear_box,
                              kvoDriveTrain::GearBoxRef const & kvo_gear_box, int gear);
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<kvovelmora::VelmoraToKvoMapper>("kvovelmora::VelmoraToKvoMapper *");
  kvovelmora::python::unrefHeldOf<kvoSDK::Simulation>("kvoSDK::Simulation *");
%}
