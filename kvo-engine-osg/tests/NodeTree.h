#pragma once

// Reading the node trees that visuals make: children by name, the drawables of a visual, and a
// drawable told as one line of text ("Box 2 4 6", "Mesh of 12 triangles, flat").

#include "kvo/AffineMatrix4x4.h"

#include <fmt/format.h>
#include <osg/Geode>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kvoOSG::test {

// The root's children of the name, in order.
inline std::vector<osg::MatrixTransform*> childrenNamed(const osg::Group& root,
                                                        const std::string& name)
{
    std::vector<osg::MatrixTransform*> found;
    for (unsigned int i = 0; i < root.getNumChildren(); ++i) {
        auto* child = dynamic_cast<osg::MatrixTransform*>(const_cast<osg::Node*>(root.getChild(i)));
        if (child && child->getName() == name) {
            found.push_back(child);
        }
    }
    return found;
}

// The root's only child of the name; null, with a failure, unless there is exactly one.
inline osg::MatrixTransform* childNamed(const osg::Group& root, const std::string& name)
{
    const auto found = childrenNamed(root, name);
    EXPECT_EQ(found.size(), 1u) << name;
    return found.size() == 1 ? found.front() : nullptr;
}

inline std::vector<std::string> childNames(const osg::Group& root)
{
    std::vector<std::string> names;
    for (unsigned int i = 0; i < root.getNumChildren(); ++i) {
        names.push_back(root.getChild(i)->getName());
    }
    return names;
}

// The drawables of the Geodes right under the node, in order.
inline std::vector<osg::Drawable*> drawablesOf(const osg::Group& node)
{
    std::vector<osg::Drawable*> drawables;
    for (unsigned int i = 0; i < node.getNumChildren(); ++i) {
        if (const osg::Geode* geode = node.getChild(i)->asGeode()) {
            for (unsigned int k = 0; k < geode->getNumDrawables(); ++k) {
                drawables.push_back(const_cast<osg::Drawable*>(geode->getDrawable(k)));
            }
        }
    }
    return drawables;
}

inline std::string number(double value)
{
    // Single precision is what the scene graph keeps.
    return fmt::format("{:g}", static_cast<float>(value));
}

inline std::string direction(const osg::Vec3& v)
{
    const auto rounded = [](float c) {
        return std::abs(c) < 1e-6f ? 0.0 : std::round(c * 1e6) / 1e6;
    };
    return fmt::format("({:g}, {:g}, {:g})", rounded(v.x()), rounded(v.y()), rounded(v.z()));
}

inline std::size_t triangleCount(const osg::Geometry& geometry)
{
    std::size_t corners = 0;
    for (unsigned int i = 0; i < geometry.getNumPrimitiveSets(); ++i) {
        corners += geometry.getPrimitiveSet(i)->getNumIndices();
    }
    return corners / 3;
}

// What a drawable shows, as one line.
inline std::string describe(const osg::Drawable& drawable)
{
    if (const auto* shapeDrawable = dynamic_cast<const osg::ShapeDrawable*>(&drawable)) {
        const osg::Shape* shape = shapeDrawable->getShape();
        if (const auto* box = dynamic_cast<const osg::Box*>(shape)) {
            const osg::Vec3 size = box->getHalfLengths() * 2.0f;
            return "Box " + number(size.x()) + " " + number(size.y()) + " " + number(size.z());
        }
        if (const auto* sphere = dynamic_cast<const osg::Sphere*>(shape)) {
            return "Sphere " + number(sphere->getRadius());
        }
        if (const auto* cylinder = dynamic_cast<const osg::Cylinder*>(shape)) {
            return "Cylinder " + number(cylinder->getRadius()) + " " +
                   number(cylinder->getHeight()) + " along " +
                   direction(cylinder->getRotation() * osg::Vec3(0, 0, 1));
        }
        if (const auto* capsule = dynamic_cast<const osg::Capsule*>(shape)) {
            return "Capsule " + number(capsule->getRadius()) + " " + number(capsule->getHeight()) +
                   " along " + direction(capsule->getRotation() * osg::Vec3(0, 0, 1));
        }
        if (const auto* field = dynamic_cast<const osg::HeightField*>(shape)) {
            return fmt::format("HeightField {}x{}", field->getNumColumns(), field->getNumRows());
        }
        return "ShapeDrawable";
    }
    if (const osg::Geometry* geometry = drawable.asGeometry()) {
        if (geometry->getNumPrimitiveSets() > 0 &&
            geometry->getPrimitiveSet(0)->getMode() == GL_LINES) {
            return fmt::format("Lines of {} segments",
                               geometry->getPrimitiveSet(0)->getNumIndices() / 2);
        }
        // Shared vertices are drawn by index, a flat mesh's corners one after the other.
        const bool shared = geometry->getNumPrimitiveSets() > 0 &&
                            geometry->getPrimitiveSet(0)->getDrawElements() != nullptr;
        return fmt::format("Mesh of {} triangles, {}", triangleCount(*geometry),
                           shared ? "shared" : "flat");
    }
    return "Drawable";
}

inline std::vector<std::string> describeAll(const osg::Group& node)
{
    std::vector<std::string> lines;
    for (const auto* drawable : drawablesOf(node)) {
        lines.push_back(describe(*drawable));
    }
    return lines;
}

// Whether two matrices agree within the single precision of the scene graph's float values.
inline bool nearlyEqual(const osg::Matrixd& a, const osg::Matrixd& b, double tolerance = 1e-9)
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (std::abs(a(row, column) - b(row, column)) > tolerance) {
                return false;
            }
        }
    }
    return true;
}

inline osg::Matrixd asOsg(const kvo::AffineMatrix4x4& m)
{
    osg::Matrixd result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result(row, column) = m(row, column);
        }
    }
    return result;
}

} // namespace kvoOSG::test
