// Engine reference holders (kvo::ref_ptr<T>): each holds one engine reference to its object, or
// nothing. get() gives the object (None when empty); a holder also passes wherever its object is
// expected (EngineRefs.i).

namespace kvo {

template <typename T>
class ref_ptr {
public:
    ref_ptr();
    ref_ptr(T* object);
    bool valid() const;
    %newobject get;
    T* get() const;
};

} // namespace kvo

%template(AssemblyRef) kvo::ref_ptr< kvoSDK::Assembly >;
%template(PowerLineRef) kvo::ref_ptr< kvoPowerLine::PowerLine >;
%template(RigidBodyRef) kvo::ref_ptr< kvo::RigidBody >;
%template(ShapeRef) kvo::ref_ptr< kvoCollide::Shape >;
%template(TerrainRef) kvo::ref_ptr< kvoTerrain::Terrain >;
%template(GearBoxRef) kvo::ref_ptr< kvoDriveTrain::GearBox >;
%template(EventListenerRef) kvo::ref_ptr< kvoSDK::EventListener >;
%template(TrackRef) kvo::ref_ptr< kvoVehicle::Track >;
