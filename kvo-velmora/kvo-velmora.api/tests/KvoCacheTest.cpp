/*
 * Checks a cache of collision shapes keyed by the text of a shape's uuid. Shapes enter it one at a
 * time or by walking an assembly, which takes them out of the geometries of its bodies, and they
 * are read back by key alone or together with their local transform. Which keys count as consumed
 * is tracked apart from what is stored. Each test builds its own cache, so no state passes from
 * one to the next.
 */
#include "kvovelmora/KvoCache.h"

#include "kvo/RigidBody.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using kvoCollide::ShapeRef;

TEST(KvoCache, TheLastShapeWrittenUnderAUuidWinsWithOneWarning)
{
    KvoCache cache;
    ShapeRef first = new kvoCollide::Box(kvo::Vec3(1, 1, 1));
    ShapeRef second = new kvoCollide::Sphere(0.5);
    // Giving the sphere the box's uuid makes both shapes use one key, which forces the collision.
    second->setUuid(first->getUuid());
    const kvo::AffineMatrix4x4 placed(kvo::Quat(), kvo::Vec3(1, 2, 3));
    second->setLocalTransform(placed);
    const std::string key = first->getUuid().str();

    velmora::log::LogCapture capture(spdlog::level::warn);
    cache.writeCollisionShape(first);
    cache.writeCollisionShape(second);
    // Comparing the whole list also proves that the first write is silent, as a warning for it
    // would add a second text.
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Cache collision for shape uuid: " + key});
    EXPECT_EQ(cache.readCollisionShape(key), std::optional<ShapeRef>(second));
    const auto withTransform = cache.readCollisionShapeAndTransform(key);
    ASSERT_TRUE(withTransform);
    EXPECT_EQ(withTransform->first, second);
    EXPECT_EQ(withTransform->second, placed);
}

TEST(KvoCache, AbsentKeysReadEmptyAndTheConsumedSetHoldsEachKeyOnce)
{
    KvoCache cache;
    ShapeRef box = new kvoCollide::Box(kvo::Vec3(1, 1, 1));
    cache.writeCollisionShape(box);
    const std::string key = box->getUuid().str();
    const std::string upper = [&] {
        std::string text = key;
        for (auto& c : text) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return text;
    }();
    EXPECT_FALSE(cache.readCollisionShape("never written"));
    EXPECT_FALSE(cache.readCollisionShapeAndTransform("never written"));
    // Lookup is by exact text: neither letter case nor a leading space is forgiven.
    EXPECT_FALSE(cache.readCollisionShape(upper));
    EXPECT_FALSE(cache.readCollisionShape(" " + key));
    // Storing a shape does not mark its key as consumed.
    EXPECT_FALSE(cache.isConsumed(key));
    // Flagging a key twice is harmless, and a key that was never stored can be flagged too.
    cache.flagAsConsumed(key);
    cache.flagAsConsumed(key);
    cache.flagAsConsumed("not in the cache");
    EXPECT_TRUE(cache.isConsumed(key));
    EXPECT_TRUE(cache.isConsumed("not in the cache"));
    EXPECT_FALSE(cache.isConsumed(upper));
}

TEST(KvoCache, CachingAnAssemblyMovesTheShapesOfItsBodiesAndSubAssemblies)
{
    KvoCache cache;
    kvoSDK::AssemblyRef top = new kvoSDK::Assembly("top");
    kvoSDK::AssemblyRef inner = new kvoSDK::Assembly("inner");
    top->add(inner.get());

    // A body of the top assembly with a group of two boxes.
    kvo::ref_ptr<kvoCollide::ShapeGroup> group = new kvoCollide::ShapeGroup();
    ShapeRef left = new kvoCollide::Box(kvo::Vec3(1, 1, 1));
    ShapeRef right = new kvoCollide::Box(kvo::Vec3(2, 2, 2));
    group->add(left.get());
    group->add(right.get());
    kvoCollide::GeometryRef grouped = new kvoCollide::Geometry(group.get());
    kvo::RigidBodyRef body = new kvo::RigidBody("body");
    body->add(grouped.get());
    top->add(body.get());

    // A body only the sub-assembly holds, and a free geometry beside it.
    ShapeRef ball = new kvoCollide::Sphere(0.5);
    kvoCollide::GeometryRef single = new kvoCollide::Geometry(ball.get());
    kvo::RigidBodyRef innerBody = new kvo::RigidBody("inner body");
    innerBody->add(single.get());
    inner->add(innerBody.get());
    ShapeRef freeShape = new kvoCollide::Sphere(1.0);
    kvoCollide::GeometryRef free = new kvoCollide::Geometry(freeShape.get());
    inner->add(free.get());

    // The walk goes down into sub-assemblies and into groups, so the leaf shapes are what it
    // stores: left, right and ball.
    cache.cacheShapes(top);

    for (const auto& shape : {left, right, ball}) {
        EXPECT_EQ(cache.readCollisionShape(shape->getUuid().str()), std::optional<ShapeRef>(shape));
    }
    // A group stays in its geometry, emptied and not stored, while a geometry that held a leaf
    // shape directly is left with a null shape.
    EXPECT_EQ(grouped->getShape(), group.get());
    EXPECT_TRUE(group->getShapes().empty());
    EXPECT_FALSE(cache.readCollisionShape(group->getUuid().str()));
    EXPECT_EQ(single->getShape(), nullptr);
    // A geometry placed in an assembly without a body keeps its shape, and the cache does not
    // learn of it.
    EXPECT_EQ(free->getShape(), freeShape.get());
    EXPECT_FALSE(cache.readCollisionShape(freeShape->getUuid().str()));
}

} // namespace
} // namespace kvovelmora
