/*
 * Reads the geometry behind a contact point and swaps a manifold's points for new ones. A body and
 * child index lead through leafShape to a leaf placed in the world, from which roundOf takes the
 * core, axis and margin of a cylinder or capsule. For the points, nearestPoint looks up an old
 * point by its position on the first body, and replacePoints settles which new point keeps the
 * impulse of a shared old one before it overwrites the manifold.
 */
#include "ContactShapes.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace kvoBullet {

// The child index counts only for a compound; a body with a simple shape returns that shape
// whatever the index says.
const btCollisionShape* leafShape(const btCollisionObject* body, int child)
{
    const btCollisionShape* shape = body->getCollisionShape();
    if (!shape->isCompound()) {
        return shape;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (child < 0 || child >= compound->getNumChildShapes()) {
        return nullptr;
    }
    return compound->getChildShape(child);
}

bool leafOf(const btCollisionObject* body, int child, Leaf& leaf)
{
    const btCollisionShape* shape = leafShape(body, child);
    if (!shape) {
        return false;
    }
    leaf = {shape, body->getWorldTransform()};
    if (body->getCollisionShape()->isCompound()) {
        // The child's transform is relative to its body, so it goes on the right of the body's
        // world transform.
        leaf.place = leaf.place * static_cast<const btCompoundShape*>(body->getCollisionShape())
                                      ->getChildTransform(child);
    }
    return true;
}

bool isRound(const btCollisionShape* shape)
{
    return shape && (shape->getShapeType() == CYLINDER_SHAPE_PROXYTYPE ||
                     shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE);
}

bool roundOf(const Leaf& leaf, Round& round)
{
    const btMatrix3x3& basis = leaf.place.getBasis();
    switch (leaf.shape->getShapeType()) {
    case CYLINDER_SHAPE_PROXYTYPE: {
        const auto* cylinder = static_cast<const btCylinderShape*>(leaf.shape);
        const int up = cylinder->getUpAxis();
        const btVector3 core = cylinder->getHalfExtentsWithoutMargin();
        // The radius is read from an axis other than the cylinder's own: axis 1 when up is 0,
        // otherwise axis 0. The half extents leave out the margin, which is passed separately, so
        // it isn't counted twice.
        round = {leaf.place.getOrigin(), basis.getColumn(up), core[up], core[up == 0 ? 1 : 0],
                 cylinder->getMargin()};
        return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(leaf.shape);
        round = {leaf.place.getOrigin(), basis.getColumn(capsule->getUpAxis()),
                 capsule->getHalfHeight(), 0.0, capsule->getRadius()};
        return true;
    }
    default:
        return false;
    }
}

// Equal distances keep the lower index. An empty manifold also gives 0, which then names no point,
// so check for contacts before using the result.
int nearestPoint(const btPersistentManifold& manifold, const btVector3& onA)
{
    int best = 0;
    for (int i = 1; i < manifold.getNumContacts(); ++i) {
        if ((manifold.getContactPoint(i).getPositionWorldOnA() - onA).length2() <
            (manifold.getContactPoint(best).getPositionWorldOnA() - onA).length2()) {
            best = i;
        }
    }
    return best;
}

void replacePoints(btPersistentManifold& manifold, btManifoldPoint* points, const int* from,
                   int count)
{
    // Two points taking over one would start the solve from its push twice.
    for (int i = 0; i < count; ++i) {
        if (from[i] < 0) {
            continue;
        }
        const btVector3 kept = manifold.getContactPoint(from[i]).getPositionWorldOnA();
        const double own = (points[i].getPositionWorldOnA() - kept).length2();
        for (int j = 0; j < count; ++j) {
            const double other = (points[j].getPositionWorldOnA() - kept).length2();
            // A new point loses its impulse if a rival for the same old point is nearer, or
            // equally near with a lower index, so one of them keeps it. With squared distances
            // 0.04 and 0.01, the first starts from zero.
            if (j != i && from[j] == from[i] && (other < own || (other == own && j < i))) {
                points[i].m_appliedImpulse = 0.0;
                break;
            }
        }
    }
    // This must follow the loop above, which still reads the old points through from.
    while (manifold.getNumContacts() > count) {
        manifold.removeContactPoint(manifold.getNumContacts() - 1);
    }
    for (int i = 0; i < count; ++i) {
        if (i < manifold.getNumContacts()) {
            manifold.getContactPoint(i) = points[i];
        } else {
            manifold.addManifoldPoint(points[i]);
        }
    }
}

} // namespace kvoBullet
