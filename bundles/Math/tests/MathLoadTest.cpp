// Model text that calls the Math natives: static functions, methods, both operator kinds and
// Real lists, loaded with the Math bundle on the bundle path; and a kernel fault raised out of
// the load, after which the errors reported before it are readable and the context loads again.

#include "velmora/Math/Math.h"

#include "velmora/ErrorFormatter.h"
#include "velmora/LoadingContext.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmora::Math {
namespace {

using Core::Any;
using Testing::valueAt;

// GoogleTest builds a new fixture for each test, so errors and loaded models in the context do not
// carry over from one test to the next.
class MathLoad : public ::testing::Test {
protected:
    MathLoad()
        : m_context({VELMORA_BUNDLE_Math_MODEL_DIR})
    {
        // The natives have to be in the registry before the first load, because the model text
        // calls them while it is being evaluated.
        registerBundle(m_context.getRegistry());
    }

    // No file is named for the text, which is why the fault test expects its error position to
    // begin with "<no file>".
    std::shared_ptr<Core::Object> load(const std::string& text)
    {
        return Core::Api::loadModelFromString(text, std::nullopt, m_context);
    }

    Core::Api::VelmoraContext m_context;
};

TEST_F(MathLoad, NativesOperatorsAndMethods)
{
    // The text leans on several conventions: v * v is the dot product, 1 + 4 + 9 = 14; matrix *
    // X_AXIS picks the first column, (1, 4, 7); and arccos(0) is pi/2, so turn is a quarter turn
    // about z that carries x onto y. The attribute frame has no value and must still come out as
    // the identity transform, which leaves v unmoved.
    const auto root = load(R"(Use:
    v is Math.Vec3: Math.Vec3.from_xyz(1, 2, 3)
    dot is Real: v * v
    length is Real: Math.Vec3.from_xyz(3, 4, 0).length()
    unit is Math.Vec3: Math.Vec3.from_xyz(3, 4, 0).normal()
    negated is Math.Vec3: -v
    scaled is Math.Vec3: 2 * v
    median is Real: Math.Functions.median([3, 1, 2])
    close is Bool: Math.Functions.equals_approx(1, 1.00000001)
    turn is Math.Quat: Math.Quat.angle_axis(Math.Functions.arccos(0), Math.Vec3.Z_AXIS())
    turned is Math.Vec3: turn.rotate(Math.Vec3.X_AXIS())
    frame is Math.AffineTransform
    moved is Math.Vec3: frame.transform_vec3_point(v)
    matrix is Math.Matrix3x3: Math.Matrix3x3.from_rows([1, 2, 3], [4, 5, 6], [7, 8, 9])
    column is Math.Vec3: matrix * Math.Vec3.X_AXIS()
    unbounded is Real: Math.INF
    below is Real: Math.NEG_INF
)");
    ASSERT_TRUE(root);
    // A root can exist although errors were reported, so each error is added as a failure with its
    // formatted text.
    for (const auto& error : m_context.getErrors()) {
        ADD_FAILURE() << ErrorFormatter().format(*error);
    }
    struct Case {
        std::string path;
        Any expected;
    };
    // Values are compared exactly. For unit.x, 3 * (1.0 / 5) gives 0.6000000000000001 in doubles
    // while 3.0 / 5 gives 0.6, so the row fixes how the kernel rounds.
    const Case cases[] = {
        {"v.x", Any(1.0)},
        {"v.z", Any(3.0)},
        {"dot", Any(14.0)},
        {"length", Any(5.0)},
        {"unit.x", Any(0.6000000000000001)},
        {"negated.y", Any(-2.0)},
        {"scaled.z", Any(6.0)},
        {"median", Any(1.0)},
        {"close", Any(true)},
        {"turn.w", Any(0.7071067811865476)},
        {"frame.rotation.w", Any(1.0)},
        {"frame.position.x", Any(0.0)},
        {"moved.y", Any(2.0)},
        {"column.y", Any(4.0)},
        {"unbounded", Any(std::numeric_limits<double>::infinity())},
        {"below", Any(-std::numeric_limits<double>::infinity())},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valueAt(*root, c.path), c.expected) << c.path;
    }
    const auto v = root->resolveObjectPath("v");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->getTypeNames().back(), "velmora::Math::Vec3");
    // The rotation multiplies rounded sines and cosines, so this component gets a tolerance
    // instead of a row in the exact table.
    EXPECT_NEAR(valueAt(*root, "turned.y").asReal(), 1.0, 1e-15);
}

TEST_F(MathLoad, KernelFaultPropagatesAndTheContextLoadsAgain)
{
    // The order of the attributes matters: the unresolved name is reported as an error first, then
    // the short row makes from_rows throw and ends the load.
    const std::string faulty = R"(Faulty:
    broken is Real: missing_name
    m is Math.Matrix3x3: Math.Matrix3x3.from_rows([1, 2], [1, 2, 3], [1, 2, 3])
)";
    try {
        load(faulty);
        // Reached only when load returns normally, so a swallowed fault fails the test.
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "velmora::Math::Matrix3x3::from_rows: element 2 of row 0 is missing");
    }
    const auto reported = m_context.getErrors();
    // Stops the test here if nothing was reported, since front() on an empty list is undefined.
    ASSERT_FALSE(reported.empty());
    // Line and column count from 1: four spaces and "broken is Real: " fill 20 columns, so the
    // name starts at column 21.
    EXPECT_EQ(ErrorFormatter().format(*reported.front()),
              "<no file>:2:21 Variable \"missing_name\" not found");

    // Uses the same context that the exception just passed through, to show that the aborted load
    // does not block a later one.
    const auto root = load("Fine:\n    v is Math.Vec3: Math.Vec3.from_xyz(1, 2, 3)\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(valueAt(*root, "v.y"), Any(2.0));
}

} // namespace
} // namespace velmora::Math
