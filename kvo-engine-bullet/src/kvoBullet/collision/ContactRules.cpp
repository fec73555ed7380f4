#include "kvoBullet/collision/ContactRules.h"

#include "kvoBullet/world/Nodes.h"

#include "kvo/Defaults.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

const GeometryTag* tagOf(const btCollisionShape* shape)
{
    return shape ? static_cast<const GeometryTag*>(shape->getUserPointer()) : nullptr;
}

// The tag of the geometry a contact point lies on: the nearest tagged shape from the touched
// leaf (a triangle or a group's child) up to the body's shape.
const GeometryTag* tagOf(const btCollisionObjectWrapper* wrapper)
{
    for (; wrapper; wrapper = wrapper->m_parent) {
        if (const auto* tag = tagOf(wrapper->getCollisionShape())) {
            return tag;
        }
    }
    return nullptr;
}

bool groupsDisabled(const kvoCollide::Space& space, const kvoCollide::CollisionGroupSet& a,
                    const kvoCollide::CollisionGroupSet& b)
{
    for (std::uint32_t ida : a.getIds()) {
        for (std::uint32_t idb : b.getIds()) {
            if (!space.getEnablePair(ida, idb)) {
                return true;
            }
        }
    }
    for (const kvo::Name& namea : a.getNames()) {
        for (const kvo::Name& nameb : b.getNames()) {
            if (!space.getEnablePair(namea, nameb)) {
                return true;
            }
        }
    }
    return false;
}

bool childPairCollides(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const GeometryTag* a = tagOf(shape0);
    const GeometryTag* b = tagOf(shape1);
    return !a || !b || mayCollide(*a, *b);
}

bool contactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                  const btCollisionObjectWrapper* wrapper1, int, int)
{
    double friction = kvo::defaults::frictionCoefficient;
    double restitution = kvo::defaults::restitution;
    const GeometryTag* a = tagOf(wrapper0);
    const GeometryTag* b = tagOf(wrapper1);
    const kvo::ContactMaterial* contact =
        a && b && a->rules->materials ? a->rules->materials->getContactMaterial(
                                            a->geometry->getMaterial(), b->geometry->getMaterial())
                                      : nullptr;
    if (contact) {
        friction = contact->getFrictionCoefficient();
        restitution = contact->getRestitution();
    }
    point.m_combinedFriction = friction;
    point.m_combinedRestitution = restitution;
    // The contact is a spring of the material's Young's modulus (N/m) whose damping is the
    // material's damping time (s) times that stiffness; the solver makes it an implicit one.
    // The default modulus, kept by a contact material that gives none or taken without one, is
    // taken over a contact as large as the smaller body (its reach from its origin, in metres),
    // and no softer than the modulus alone: a spring of one stiffness for bodies of every size let
    // a 20 m cube rest 49 mm deep in the floor, a 100 m one sink 12 m and a 1,000 m one fall
    // through, as they still did by a contact material that gives a friction and a restitution
    // alone.
    double stiffness = contact ? contact->getYoungsModulus() : kvo::defaults::contactYoungsModulus;
    const double damping = contact ? contact->getDamping() : kvo::defaults::contactDamping;
    if (stiffness == kvo::defaults::contactYoungsModulus) {
        const double size = std::min(shapeReach(*wrapper0->getCollisionObject()),
                                     shapeReach(*wrapper1->getCollisionObject()));
        stiffness *= std::max(1.0, size);
    }
    if (stiffness > 0.0 && std::isfinite(stiffness) && damping >= 0.0 && std::isfinite(damping)) {
        point.m_contactPointFlags |= BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING;
        point.m_combinedContactStiffness1 = stiffness;
        point.m_combinedContactDamping1 = damping * stiffness;
    }
    return true;
}

} // namespace

bool mayCollide(const GeometryTag& a, const GeometryTag& b)
{
    if (!a.geometry->getEnableCollisions() || !b.geometry->getEnableCollisions()) {
        return false;
    }
    const kvoCollide::Space* space = a.rules->space;
    return !space || !groupsDisabled(*space, a.geometry->getGroups(), b.geometry->getGroups());
}

void installContactHooks()
{
    gCompoundCompoundChildShapePairCallback = childPairCollides;
    gCompoundChildShapePairCallback = childPairCollides;
    gContactAddedCallback = contactAdded;
}

} // namespace kvoBullet
