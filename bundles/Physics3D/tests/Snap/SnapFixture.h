#pragma once

// Loads a mechanism as the member `mech` of a plain root model: it is initialised but never
// snapped, so a test can build the solver's records on it and drive them step by step.

#include "../../src/Snap/Geometry.h"
#include "../../src/Snap/Snap.h"
#include "../Physics3DTestSupport.h"

#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velmora::Physics3D::Snap::test {

using Connector = std::shared_ptr<Charges::MateConnector>;

class SnapFixture : public ::testing::Test {
protected:
    // Loads `text` (its last model is the root) and expects no error.
    void load(const std::string& text)
    {
        m_root = m_bundles.load(text);
        m_bundles.expectNoErrors();
        ASSERT_TRUE(m_root);
    }

    // The object at a dotted path below the root, as a T; fails the test when there is none.
    template <typename T>
    std::shared_ptr<T> at(const std::string& path) const
    {
        auto object = std::dynamic_pointer_cast<T>(m_root->resolveObjectPath(path));
        EXPECT_TRUE(object) << path;
        return object;
    }

    // Gathers the system at `path`, builds the hierarchy, fixes the fixed frames and gives
    // every mate its common ancestor, as the solver does before it satisfies mates.
    void gather(const std::string& path = "mech")
    {
        const auto system = at<System>(path);
        ASSERT_TRUE(system);
        m_snap.collectRanges(*system, m_rotationalRanges, m_linearRanges);
        m_snap.collectFramesAndMates(*system, m_fixed, m_rotationalRanges, m_linearRanges);
        m_snap.buildHierarchy();
        m_snap.fixFrames(m_fixed);
        for (const auto& [mate, snapMate] : m_snap.mates()) {
            const auto charges = mate->charges();
            snapMate->ancestor =
                commonAncestor(m_snap.frameOf(*charges[0]), m_snap.frameOf(*charges[1]));
        }
    }

    std::shared_ptr<SnapFrame> frame(const std::string& path) const
    {
        const auto object = m_root->resolveObjectPath(path);
        return object ? m_snap.frameFor(*object) : nullptr;
    }

    std::shared_ptr<SnapMate> snapMate(const std::string& path) const
    {
        const auto mate = at<Interactions::Mate>(path);
        const auto* found = mate ? m_snap.mates().find(mate.get()) : nullptr;
        return found ? *found : nullptr;
    }

    Testing::BundleContext m_bundles;
    std::shared_ptr<Core::Object> m_root;
    Snap m_snap;
    RotationalRanges m_rotationalRanges;
    LinearRanges m_linearRanges;
    FixedList m_fixed;
};

// Leaves the object field empty: an object of no model class is stored as an empty pointer.
inline void clearField(Core::Object& object, const std::string& member)
{
    object.setDynamic(member, Core::Any(std::make_shared<Core::Object>()));
}

inline std::shared_ptr<Math::Vec3> vec(double x, double y, double z)
{
    return Math::Vec3::from_xyz(x, y, z);
}

inline std::array<double, 3> components(const std::shared_ptr<Math::Vec3>& v)
{
    return {v->x(), v->y(), v->z()};
}

inline ::testing::AssertionResult near(const std::shared_ptr<Math::Vec3>& actual,
                                       const std::shared_ptr<Math::Vec3>& expected,
                                       double tolerance)
{
    const auto a = components(actual);
    const auto e = components(expected);
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(std::abs(a[i] - e[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") is not (" << e[0] << ", "
                   << e[1] << ", " << e[2] << ") within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

// Two transforms that map the origin and the three unit points alike, within `tolerance`: so
// rotations near w = 0 compare as the turns they are, whatever the sign of the quaternion.
inline ::testing::AssertionResult sameTransform(const std::shared_ptr<Math::AffineTransform>& a,
                                                const std::shared_ptr<Math::AffineTransform>& b,
                                                double tolerance = 1e-12)
{
    for (const auto& point : {vec(0, 0, 0), vec(1, 0, 0), vec(0, 1, 0), vec(0, 0, 1)}) {
        auto result = near(copyOf(*a)->transform_vec3_point(point),
                           copyOf(*b)->transform_vec3_point(point), tolerance);
        if (!result) {
            return result;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace velmora::Physics3D::Snap::test
