// The holder types whose owned pointer objects are freed when they die though no module binds a
// class to them (OwnedHolders.i): every model class's, and the other shared pointers, optionals,
// pairs and engine references the module's functions return. Installed at import, after the type
// table is joined.

%{
#include "kvo/AffineMatrix4x4.h"
#include "kvo/RigidBody.h"
#include "kvoCollide/Shape.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "kvoTerrain/Terrain.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/Error.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Object.h"
#include "velmora/Plugin.h"
#include "velmora/VelmoraContext.h"

#include <memory>
#include <optional>
#include <utility>
%}

%init %{
  kvovelmora::python::deleteModelHolders();
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<velmora::Core::Object>>("std::shared_ptr< velmora::Core::Object > *");
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<velmora::Error>>("std::shared_ptr< velmora::Error > *");
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<velmora::ErrorReporter>>("std::shared_ptr< velmora::ErrorReporter > *");
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<velmora::Core::Api::VelmoraContext>>("std::shared_ptr< velmora::Core::Api::VelmoraContext > *");
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<velmora::Plugin>>("std::shared_ptr< velmora::Plugin > *");
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<kvovelmora::VelmoraToKvoMapper>>("std::shared_ptr< kvovelmora::VelmoraToKvoMapper > *");
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<kvovelmora::VelmoraMaterialManager>>("std::shared_ptr< kvovelmora::VelmoraMaterialManager > *");
  kvovelmora::python::deleteHoldersOf<std::pair<std::shared_ptr<velmora::Core::Object>, velmora::Errors>>("std::pair< std::shared_ptr< velmora::Core::Object >,velmora::Errors > *");
  kvovelmora::python::deleteHoldersOf<std::optional<kvoCollide::ShapeRef>>("std::optional< kvoCollide::ShapeRef > *");
  kvovelmora::python::deleteHoldersOf<std::optional<std::pair<kvoCollide::ShapeRef, kvo::AffineMatrix4x4>>>("std::optional< std::pair< kvoCollide::ShapeRef,kvo::AffineMatrix4x4 > > *");
  kvovelmora::python::deleteHoldersOf<kvoSDK::AssemblyRef>("kvo::ref_ptr< kvoSDK::Assembly > *");
  kvovelmora::python::deleteHoldersOf<kvoPowerLine::PowerLineRef>("kvo::ref_ptr< kvoPowerLine::PowerLine > *");
  kvovelmora::python::deleteHoldersOf<kvo::RigidBodyRef>("kvo::ref_ptr< kvo::RigidBody > *");
  kvovelmora::python::deleteHoldersOf<kvoTerrain::TerrainRef>("kvo::ref_ptr< kvoTerrain::Terrain > *");
  kvovelmora::python::installHolderDeletions();
%}
