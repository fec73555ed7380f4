#pragma once

#include "kvo/AffineMatrix4x4.h"
#include "kvoCollide/Shape.h"
#include "kvoSDK/Assembly.h"

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace kvovelmora {

// Engine collision shapes kept by the text of their uuids between reading an engine file and
// mapping the model made of it, with each shape's transform in its geometry when cached. The
// cache holds a reference to each shape; it only grows.
class KvoCache {
public:
    // Stores the shape under its uuid's text; a shape already there under that text is replaced,
    // with a warning.
    void writeCollisionShape(const kvoCollide::ShapeRef& shape);
    // Empty when nothing was written under `uuid`.
    std::optional<kvoCollide::ShapeRef> readCollisionShape(const std::string& uuid) const;
    std::optional<std::pair<kvoCollide::ShapeRef, kvo::AffineMatrix4x4>>
    readCollisionShapeAndTransform(const std::string& uuid) const;

    // The uuids whose cached shape some engine geometry has taken; later takers use a clone.
    void flagAsConsumed(const std::string& uuid);
    bool isConsumed(const std::string& uuid) const;

    // Moves the shapes of every geometry of the assembly's rigid bodies, and of its
    // sub-assemblies', into the cache: a group's children are moved and the group stays.
    // Geometries without a rigid body keep their shapes.
    void cacheShapes(const kvoSDK::AssemblyRef& assembly);

private:
    std::unordered_map<std::string, std::pair<kvoCollide::ShapeRef, kvo::AffineMatrix4x4>> m_shapes;
    std::set<std::string> m_consumed;
};

} // namespace kvovelmora
