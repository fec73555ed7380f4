// The engine reference holders that the modules hand over to each other, each with the pointer
// types it passes as. Included by every module, so that each declares the same casts.

%include "KvoRefPtr.i"

%{
#include "kvo/RigidBody.h"
#include "kvoCollide/Shape.h"
#include "kvoDriveTrain/GearBox.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/EventListener.h"
#include "kvoTerrain/Terrain.h"
#include "kvoVehicle/Track.h"
%}

// The engine's classes and the names of their reference holders, as the engine declares them.
namespace kvo {
class RigidBody;
}
namespace kvoCollide {
class Shape;
typedef kvo::ref_ptr< kvoCollide::Shape > ShapeRef;
}
namespace kvoDriveTrain {
class Gear;
class GearBox;
typedef kvo::ref_ptr< kvoDriveTrain::GearBox > GearBoxRef;
}
namespace kvoPowerLine {
class PowerLine;
typedef kvo::ref_ptr< kvoPowerLine::PowerLine > PowerLineRef;
}
namespace kvoSDK {
class Assembly;
class EventListener;
class Simulation;
typedef kvo::ref_ptr< kvoSDK::Assembly > AssemblyRef;
typedef kvo::ref_ptr< kvoSDK::EventListener > EventListenerRef;
}
namespace kvoTerrain {
class Terrain;
typedef kvo::ref_ptr< kvoTerrain::Terrain > TerrainRef;
}
namespace kvoVehicle {
class Track;
typedef kvo::ref_ptr< kvoVehicle::Track > TrackRef;
}
namespace kvo {
typedef kvo::ref_ptr< kvo::RigidBody > RigidBodyRef;
}

%kvo_ref_ptr(kvoSDK::Assembly)
%kvo_ref_ptr(kvoPowerLine::PowerLine)
%kvo_ref_ptr_cast(kvoPowerLine::PowerLine, kvoSDK::Assembly)
%kvo_ref_ptr(kvo::RigidBody)
%kvo_ref_ptr(kvoCollide::Shape)
%kvo_ref_ptr(kvoTerrain::Terrain)
%kvo_ref_ptr(kvoDriveTrain::GearBox)
%kvo_ref_ptr_cast(kvoDriveTrain::GearBox, kvoDriveTrain::Gear)
%kvo_ref_ptr(kvoSDK::EventListener)
%kvo_ref_ptr(kvoVehicle::Track)
%kvo_ref_ptr_cast(kvoVehicle::Track, kvoSDK::Assembly)
