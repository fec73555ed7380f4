// The engine objects the mapper makes for drive trains, terrains and tracks, as far as Python
// reaches them: through the mapper's lookups and lists.

%{
#include "kvoDriveTrain/GearBox.h"
#include "kvoTerrain/Terrain.h"
#include "kvoVehicle/Track.h"
%}

namespace kvoPowerLine {

%nodefaultctor SubGraph;
class SubGraph : public kvo::Referenced, public kvoStream::Serializable {
public:
    const kvo::Name& getName() const;
};

%nodefaultctor Connector;
class Connector : public kvoPowerLine::SubGraph {
};

} // namespace kvoPowerLine

namespace kvoDriveTrain {

%nodefaultctor Gear;
class Gear : public kvoPowerLine::Connector {
};

%nodefaultctor GearBox;
class GearBox : public kvoDriveTrain::Gear {
public:
    size_t getNumGears() const;
    int getGear() const;
};

} // namespace kvoDriveTrain

namespace kvoTerrain {

%nodefaultctor Terrain;
class Terrain : public kvo::Referenced, public kvoStream::Serializable {
public:
    const kvo::Name& getName() const;
};

} // namespace kvoTerrain

namespace kvoSDK {

%nodefaultctor LinkedStructure;
class LinkedStructure : public kvoSDK::Assembly {
};

} // namespace kvoSDK

namespace kvoVehicle {

%nodefaultctor Track;
class Track : public kvoSDK::LinkedStructure {
};

} // namespace kvoVehicle
