/*
 * Keeps collision shapes by uuid, each with its local transform, and moves those of a whole
 * assembly here out of their geometries. A separate set records which uuids were consumed;
 * flagging one does not remove its shape.
 */
#include "kvovelmora/KvoCache.h"

#include "kvoCollide/ShapeGroup.h"
#include "velmora/Log.h"

#include <vector>

namespace kvovelmora {

void KvoCache::writeCollisionShape(const kvoCollide::ShapeRef& shape)
{
    if (!shape) {
        VELMORA_LOG_WARN("An empty shape has no uuid and is not written to the shape cache");
        return;
    }
    const std::string key = shape->getUuid().str();
    VELMORA_LOG_TRACE("Writing {} to shape cache", key);
    // The old entry has to go first, because emplace leaves an existing key as it is. The latest
    // shape wins.
    if (m_shapes.erase(key) > 0) {
        VELMORA_LOG_WARN("Cache collision for shape uuid: {}", key);
    }
    // The transform is stored as it is at this moment, beside the shape.
    m_shapes.emplace(key, std::make_pair(shape, shape->getLocalTransform()));
}

std::optional<kvoCollide::ShapeRef> KvoCache::readCollisionShape(const std::string& uuid) const
{
    const auto found = m_shapes.find(uuid);
    if (found == m_shapes.end()) {
        return std::nullopt;
    }
    return found->second.first;
}

std::optional<std::pair<kvoCollide::ShapeRef, kvo::AffineMatrix4x4>>
KvoCache::readCollisionShapeAndTransform(const std::string& uuid) const
{
    const auto found = m_shapes.find(uuid);
    if (found == m_shapes.end()) {
        return std::nullopt;
    }
    return found->second;
}

void KvoCache::flagAsConsumed(const std::string& uuid)
{
    m_consumed.insert(uuid);
}

bool KvoCache::isConsumed(const std::string& uuid) const
{
    return m_consumed.count(uuid) > 0;
}

void KvoCache::cacheShapes(const kvoSDK::AssemblyRef& assembly)
{
    for (const auto& body : assembly->getRigidBodies()) {
        for (const auto& geometry : body->getGeometries()) {
            kvoCollide::Shape* root = geometry->getShape();
            if (root == nullptr) {
                continue;
            }
            // A group's children are cached one by one; the group itself stays in place.
            std::vector<kvoCollide::ShapeRef> moved;
            if (root->getType() == kvoCollide::Shape::GROUP) {
                moved = static_cast<kvoCollide::ShapeGroup*>(root)->getShapes();
            } else {
                moved.push_back(root);
            }
            // Every shape is written before any is removed, so its transform is read while it is
            // still in the geometry. The separate list keeps the shapes referenced and the
            // iteration unaffected by the removals.
            for (const auto& shape : moved) {
                writeCollisionShape(shape);
            }
            for (const auto& shape : moved) {
                geometry->remove(shape.get());
            }
        }
    }
    // Nested assemblies are emptied in the same way, to any depth.
    for (const auto& child : assembly->getAssemblies()) {
        cacheShapes(child);
    }
}

} // namespace kvovelmora
