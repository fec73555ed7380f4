// KvoCache: the collision-shape cache, held through a shared pointer, so that it lives as long as
// Python, a plug-in or a mapper holds it. Its reads answer optional holders (of no bound class),
// owned, each holding one more engine reference to the cached shape when there is one.

%{
#include "kvovelmora/KvoCache.h"
%}

%feature("autodoc", "KvoCache_writeCollisionShape(KvoCache self, ShapeRef shape)") kvovelmora::KvoCache::writeCollisionShape;
%feature("autodoc", "KvoCache_cacheShapes(KvoCache self, AssemblyRef assembly)") kvovelmora::KvoCache::cacheShapes;

// The reads are const; their wrappers convert `self` as a plain cache pointer, isConsumed's as a
// const one.
namespace kvovelmora {

class KvoCache {
public:
    KvoCache();
    std::optional< kvoCollide::ShapeRef > readCollisionShape(std::string const & uuid);
    std::optional< std::pair< kvoCollide::ShapeRef,kvo::AffineMatrix4x4 > > readCollisionShapeAndTransform(std::string const & uuid);
    void writeCollisionShape(kvoCollide::ShapeRef const & shape);
    void cacheShapes(kvoSDK::AssemblyRef const & assembly);
    void flagAsConsumed(std::string const & uuid);
    bool isConsumed(std::string const & uuid) const;
};

} // namespace kvovelmora

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<std::shared_ptr<kvovelmora::KvoCache>>("std::shared_ptr< kvovelmora::KvoCache > *");
%}
