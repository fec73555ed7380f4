#pragma once

// Engine values as scene-graph values. Both keep row vectors (v' = v · M, the translation in the
// fourth row), so a matrix carries over element by element.

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Vec3.h"
#include "kvoCollide/Color.h"

#include <osg/Matrixd>
#include <osg/Vec3>
#include <osg/Vec4>

namespace kvoOSG {

inline osg::Matrixd toOsg(const kvo::AffineMatrix4x4& m)
{
    return osg::Matrixd(m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(1, 0), m(1, 1), m(1, 2), m(1, 3),
                        m(2, 0), m(2, 1), m(2, 2), m(2, 3), m(3, 0), m(3, 1), m(3, 2), m(3, 3));
}

inline osg::Vec3 toOsg(const kvo::Vec3& v)
{
    return osg::Vec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

inline osg::Vec4 toOsg(const kvoCollide::Color& c)
{
    return osg::Vec4(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                     static_cast<float>(c.a));
}

} // namespace kvoOSG
