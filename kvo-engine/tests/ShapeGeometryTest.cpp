// Shapes (type codes and names, deep clones, groups) and collision geometries.

#include "kvo/RigidBody.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/CollisionGroupManager.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kvoCollide {
namespace {

// The codes and names are spelled out as literals, so changing one in a shape class fails here.
// The code 5 is not used by these kinds, and a group and a height field share the name
// ContactGeometry, so the name alone does not identify a kind.
TEST(ShapeGeometryTest, TypeCodesAndNamesOfEveryKind)
{
    const struct {
        ShapeRef shape;
        int code;
        const char* name;
    } cases[] = {
        {new ShapeGroup(), 0, "ContactGeometry"},
        {new Box({1, 2, 3}), 1, "Box"},
        {new Capsule(0.5, 1.0), 2, "Capsule"},
        {new Cylinder(0.5, 1.0), 3, "Cylinder"},
        {new Convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 4, "ConvexMesh"},
        {new Sphere(0.5), 6, "Sphere"},
        {new Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 64), 7, "TriMesh"},
        {new HeightField(2, 2, 1.0, 1.0), 8, "ContactGeometry"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shape->getType(), c.code) << c.name;
        EXPECT_EQ(c.shape->getTypeName(), c.name);
        const auto copy = c.shape->clone();
        EXPECT_EQ(copy->getType(), c.code);
        // A clone is a new object with its own uuid; only its kind and values match the source.
        EXPECT_NE(copy->getUuid(), c.shape->getUuid());
        EXPECT_NE(copy.get(), c.shape.get());
    }
}

TEST(ShapeGeometryTest, CloneCopiesValuesTransformAndRenderDataDeeply)
{
    BoxRef box(new Box({1, 2, 3}));
    box->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {4, 5, 6}));
    box->setRenderData(new RenderData({0.1, 0.2, 0.3, 1.0}));
    ShapeGroupRef group(new ShapeGroup());
    ASSERT_TRUE(group->add(box.get()));
    ASSERT_TRUE(group->add(new Sphere(2.0)));

    // clone() hands back the base type, so the cast both reaches the children and shows that a
    // group clones into a group.
    const auto copy = kvo::dynamic_ref_cast<ShapeGroup>(group->clone());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->getShapes().size(), 2u);
    const auto* boxCopy = dynamic_cast<const Box*>(copy->getShapes()[0].get());
    ASSERT_NE(boxCopy, nullptr);
    EXPECT_NE(boxCopy, box.get());
    EXPECT_NE(boxCopy->getUuid(), box->getUuid());
    EXPECT_EQ(boxCopy->getHalfExtents(), kvo::Vec3(1, 2, 3));
    EXPECT_EQ(boxCopy->getLocalTransform(), box->getLocalTransform());
    ASSERT_NE(boxCopy->getRenderData(), nullptr);
    // The render data is another object of equal color, so recoloring the source cannot change the
    // copy.
    EXPECT_NE(boxCopy->getRenderData(), box->getRenderData());
    EXPECT_EQ(boxCopy->getRenderData()->getColor(), box->getRenderData()->getColor());
    EXPECT_EQ(dynamic_cast<const Sphere*>(copy->getShapes()[1].get())->getRadius(), 2.0);
    // Changing the source afterwards is the real test of depth: had the two shared their data, the
    // copy would now read 7, 7, 7.
    box->setHalfExtents({7, 7, 7});
    EXPECT_EQ(boxCopy->getHalfExtents(), kvo::Vec3(1, 2, 3));
}

TEST(ShapeGeometryTest, GroupsRefuseNullDuplicatesAndCycles)
{
    ShapeGroupRef outer(new ShapeGroup());
    ShapeGroupRef inner(new ShapeGroup());
    ShapeRef sphere(new Sphere(1.0));
    EXPECT_FALSE(outer->add(nullptr));
    EXPECT_FALSE(outer->add(outer.get()));
    EXPECT_TRUE(outer->add(inner.get()));
    EXPECT_TRUE(inner->add(sphere.get()));
    // The sphere already sits in inner, which is in outer, so outer refuses it although it is not
    // a direct child.
    EXPECT_FALSE(outer->add(sphere.get()));
    // Accepting this would make each group contain the other, and a walk down the shapes would not
    // end.
    EXPECT_FALSE(inner->add(outer.get()));
    // Only inner counts; the refused adds left nothing behind.
    EXPECT_EQ(outer->getShapes().size(), 1u);
}

TEST(ShapeGeometryTest, GeometryHasOneRootShapeOrNone)
{
    // A geometry may be made without a shape. It then reports null and an empty list, and removing
    // null from it is refused rather than taken as a match for the missing shape.
    GeometryRef empty(new Geometry(nullptr));
    EXPECT_EQ(empty->getShape(), nullptr);
    EXPECT_TRUE(empty->getShapes().empty());
    EXPECT_FALSE(empty->remove(nullptr));

    ShapeRef box(new Box({1, 1, 1}));
    box->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {1, 0, 0}));
    GeometryRef single(new Geometry(box.get()));
    // The shape is placed by the transform the geometry was made with.
    EXPECT_EQ(box->getLocalTransform(), kvo::AffineMatrix4x4());
    EXPECT_EQ(single->getShapes(), std::vector<ShapeRef>{box});
    // The temporary reference owns the sphere during the call, so the refused shape is freed at
    // the end of the statement.
    EXPECT_FALSE(single->add(ShapeRef(new Sphere(1.0)).get()));
    EXPECT_TRUE(single->remove(box.get()));
    EXPECT_EQ(single->getShape(), nullptr);
    // Removing the root shape frees its place, so the geometry takes a shape again.
    EXPECT_TRUE(single->add(box.get()));

    ShapeGroupRef group(new ShapeGroup());
    ShapeRef a(new Sphere(1.0));
    ShapeRef b(new Cylinder(1.0, 2.0));
    group->add(a.get());
    group->add(b.get());
    GeometryRef grouped(new Geometry(group.get()));
    // With a group as root, getShape() gives the group itself while getShapes() gives its
    // children.
    EXPECT_EQ(grouped->getShape(), group.get());
    EXPECT_EQ(grouped->getShapes(), (std::vector<ShapeRef>{a, b}));
    EXPECT_TRUE(grouped->remove(a.get()));
    EXPECT_EQ(grouped->getShapes(), std::vector<ShapeRef>{b});
    // The box is not in this group, so nothing is removed and the call says so.
    EXPECT_FALSE(grouped->remove(box.get()));
}

TEST(ShapeGeometryTest, GroupChildrenCanBeRemovedWhileWalkingThem)
{
    ShapeGroupRef group(new ShapeGroup());
    for (double radius : {1.0, 2.0, 3.0}) {
        group->add(ShapeRef(new Sphere(radius)).get());
    }
    GeometryRef geometry(new Geometry(group.get()));
    std::vector<double> removed;
    // The loop needs a list that removal does not alter. On a live list, taking out the sphere of
    // radius 1 would move the one of radius 2 into the place already passed and skip it. The
    // references in the list also keep each removed shape alive for the read of its radius.
    for (const auto& shape : geometry->getShapes()) {
        EXPECT_TRUE(geometry->remove(shape.get()));
        removed.push_back(dynamic_cast<const Sphere&>(*shape).getRadius());
    }
    EXPECT_EQ(removed, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(geometry->getShapes().empty());
    // An emptied group stays as the root, unlike a single root shape, whose removal leaves null.
    EXPECT_EQ(geometry->getShape(), group.get());
}

TEST(ShapeGeometryTest, GeometryKeepsItsSettingsAndGroups)
{
    GeometryRef geometry(new Geometry(new Sphere(1.0)));
    geometry->setName("hook.plate");
    geometry->setEnableCollisions(false);
    geometry->setEnableMassProperties(false);
    kvo::MaterialRef material(new kvo::Material("steel"));
    geometry->setMaterial(material.get());
    EXPECT_EQ(geometry->getName(), kvo::Name("hook.plate"));
    EXPECT_FALSE(geometry->getEnableCollisions());
    EXPECT_FALSE(geometry->getEnableMassProperties());
    EXPECT_EQ(geometry->getMaterial(), material.get());

    EXPECT_TRUE(geometry->addGroup(kvo::Name("wheels")));
    // Groups may be given by number as well as by name. The number does not appear in getNames(),
    // which lists the two names in the order they were added.
    EXPECT_TRUE(geometry->addGroup(7u));
    EXPECT_TRUE(geometry->addGroup(kvo::Name("body")));
    EXPECT_FALSE(geometry->addGroup(kvo::Name("wheels")));
    EXPECT_EQ(geometry->getGroups().getNames(),
              (std::vector<kvo::Name>{kvo::Name("wheels"), kvo::Name("body")}));
    EXPECT_TRUE(CollisionGroupManager::hasGroup(geometry->getGroups(), 7u));
    EXPECT_FALSE(CollisionGroupManager::hasGroup(geometry->getGroups(), 8u));
    EXPECT_TRUE(CollisionGroupManager::hasGroup(geometry->getGroups(), kvo::Name("body")));
    EXPECT_TRUE(geometry->removeGroup(kvo::Name("wheels")));
    EXPECT_FALSE(CollisionGroupManager::hasGroup(geometry->getGroups(), kvo::Name("wheels")));
}

TEST(ShapeGeometryTest, GeometryFollowsItsBody)
{
    kvo::RigidBodyRef body(new kvo::RigidBody("b"));
    body->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, 2}));
    GeometryRef geometry(new Geometry(new Box({1, 1, 1})));
    geometry->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {1, 0, 0}));
    ASSERT_TRUE(body->add(geometry.get(), false));
    EXPECT_EQ(geometry->getRigidBody(), body.get());
    // The geometry's offset (1, 0, 0) and the body's place (0, 0, 2) add up to (1, 0, 2), as
    // neither is rotated.
    EXPECT_EQ(geometry->getFrame()->getTranslate(), kvo::Vec3(1, 0, 2));
    // The geometry's frame is not a body frame.
    EXPECT_EQ(geometry->getFrame()->getRigidBody(), nullptr);
    // Drops the last reference to the body while the geometry lives on through its own. The link
    // back to the body must become null, or it would point at freed memory.
    body = nullptr;
    EXPECT_EQ(geometry->getRigidBody(), nullptr);
}

TEST(ShapeGeometryTest, HeightFieldRefusesBadGridsBeforeAllocating)
{
    // Refused are fewer than two points along a side, a grid of 10,000,000,000 points, a side that
    // is zero, negative or NaN, and a count whose product with 2 does not fit in size_t.
    const struct {
        std::size_t x, y;
        double sizeX, sizeY;
    } refused[] = {
        {1, 2, 1.0, 1.0},    {2, 0, 1.0, 1.0},  {100'000, 100'000, 1.0, 1.0},
        {2, 2, 0.0, 1.0},    {2, 2, 1.0, -1.0}, {2, 2, 1.0, std::nan("")},
        {SIZE_MAX, 2, 1, 1},
    };
    for (const auto& c : refused) {
        EXPECT_THROW(HeightField(c.x, c.y, c.sizeX, c.sizeY), std::invalid_argument);
    }
    HeightField field(3, 2, 2.0, 1.0);
    EXPECT_TRUE(field.setHeight(2, 1, 0.5));
    EXPECT_EQ(field.getHeight(2, 1), 0.5);
    // For 3 by 2 points x runs from 0 to 2 and y from 0 to 1. Outside that a write returns false
    // and a read gives 0.0; neither throws.
    EXPECT_FALSE(field.setHeight(3, 0, 1.0));
    EXPECT_EQ(field.getHeight(0, 2), 0.0);
}

} // namespace
} // namespace kvoCollide
