// The outermost system is the world frame: Snap never turns or slides it. When a joint's
// connector sits on a sub-system that is the joint's common ancestor, the other side of the
// joint is placed and takes the joint's starting value, whatever the nesting and the order of
// the charges.

#include "SnapFixture.h"

#include "velmora/Physics3D/Placement.h"

#include <tuple>

namespace velmora::Physics3D::Snap::test {
namespace {

struct OutermostCase {
    std::string name;
    // How deep the joint's system `Sub` lies below the outermost one: 0 places the joint in the
    // outermost system itself, 1 in a sub-system of it.
    int nesting;
    // The body's connector is the first charge.
    bool bodyFirst;
    // The joint with its starting value, and the range, as lines of `Sub`.
    std::string jointLines;
    // The joint's value after the snap: the turn about the main axis from the first connector's
    // normal to the second's, or the slide of the second along it.
    double angle;
    double slide;
};

void PrintTo(const OutermostCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string hingeJoint(const std::string& extra)
{
    return "    h is Physics3D.Interactions.Hinge:\n        charges: CHARGES\n" + extra;
}

std::string prismaticJoint(const std::string& extra)
{
    return "    h is Physics3D.Interactions.Prismatic:\n        charges: CHARGES\n" + extra;
}

std::string jointRange(const std::string& type)
{
    return "    r is Physics3D.Interactions." + type +
           ":\n        charges: CHARGES\n        start: 0.2\n        end: 1.0\n";
}

// `Sub` holds the connector `mc` at its origin and the free body `b` with a connector at
// (1, 0, 0), and the joint between the two with the charges "CHARGES" stands for; the outermost
// system `S` holds `Sub` at the case's depth, each system as its member `T`.
std::string outermostModel(const OutermostCase& c)
{
    const std::string charges = c.bodyFirst ? "[b.mc, mc]" : "[mc, b.mc]";
    std::string joint = c.jointLines;
    for (auto at = joint.find("CHARGES"); at != std::string::npos; at = joint.find("CHARGES")) {
        joint.replace(at, 7, charges);
    }
    const std::string sub = "    mc is Physics3D.Charges.MateConnector\n"
                            "    b is Physics3D.Bodies.RigidBody:\n"
                            "        mc is Physics3D.Charges.MateConnector:\n"
                            "            position: Math.Vec3.from_xyz(1, 0, 0)\n" +
                            joint;
    if (c.nesting == 0) {
        return "S is Physics3D.System:\n" + sub;
    }
    std::string text = "Sub is Physics3D.System:\n" + sub;
    std::string inner = "Sub";
    for (int level = 1; level < c.nesting; ++level) {
        const auto holder = "Level" + std::to_string(level);
        text += holder + " is Physics3D.System:\n    T is " + inner + "\n";
        inner = holder;
    }
    return text + "S is Physics3D.System:\n    T is " + inner + "\n";
}

class OutermostSystem : public ::testing::TestWithParam<OutermostCase> {};

TEST_P(OutermostSystem, StaysWhereItIsAndTheBodyTakesTheStartingValue)
{
    const auto& c = GetParam();
    Testing::BundleContext bundles;
    const auto root = bundles.load(outermostModel(c));
    bundles.expectNoErrors();
    ASSERT_TRUE(root);

    // Every system from the outermost down to Sub keeps its identity placement.
    std::string subPath;
    std::shared_ptr<Core::Object> sub = root;
    for (int level = 0; level <= c.nesting; ++level) {
        if (level > 0) {
            subPath += level == 1 ? "T" : ".T";
            sub = root->resolveObjectPath(subPath);
        }
        const auto system = std::dynamic_pointer_cast<System>(sub);
        ASSERT_TRUE(system) << subPath;
        EXPECT_TRUE(sameTransform(system->local_transform(), Math::AffineTransform::create()))
            << "the system at \"" << subPath << "\" moved";
    }
    const std::string prefix = subPath.empty() ? "" : subPath + ".";
    const auto subConnector =
        std::dynamic_pointer_cast<Charges::MateConnector>(root->resolveObjectPath(prefix + "mc"));
    const auto body = root->resolveObjectPath(prefix + "b");
    const auto bodyConnector =
        std::dynamic_pointer_cast<Charges::MateConnector>(root->resolveObjectPath(prefix + "b.mc"));
    ASSERT_TRUE(subConnector && body && bodyConnector);

    // The connectors in the world, first charge first.
    struct Placed {
        std::shared_ptr<Math::Vec3> position, axis, normal;
    };
    const auto place = [](const Core::Object& holder, const Charges::MateConnector& connector) {
        const auto world = reduceToWorldSystemTransform(holder);
        return Placed{world->transform_vec3_point(connector.position()),
                      world->transform_vec3_vector(connector.main_axis()),
                      world->transform_vec3_vector(connector.normal())};
    };
    const auto onSub = place(*sub, *subConnector);
    const auto onBody = place(*body, *bodyConnector);
    const auto& first = c.bodyFirst ? onBody : onSub;
    const auto& second = c.bodyFirst ? onSub : onBody;
    EXPECT_TRUE(near(first.axis, second.axis, 1e-12));
    EXPECT_NEAR(Math::Vec3::angle_between_vectors(first.normal, second.normal, first.axis), c.angle,
                1e-12);
    const auto offset = second.position - first.position;
    EXPECT_NEAR(offset->dot(first.axis), c.slide, 1e-12);
    EXPECT_LT((offset - first.axis * offset->dot(first.axis))->length(), 1e-12);
}

std::vector<OutermostCase> outermostCases()
{
    const std::vector<std::tuple<std::string, std::string, double, double>> joints{
        {"FromARotationalRange", hingeJoint("") + jointRange("RotationalRange"), 0.2, 0.0},
        {"FromAnInitialAngle", hingeJoint("        initial_angle: 0.5\n"), 0.5, 0.0},
        {"FromALinearRange", prismaticJoint("") + jointRange("LinearRange"), 0.0, 0.2},
        {"FromAnInitialPosition", prismaticJoint("        initial_position: 0.3\n"), 0.0, 0.3},
    };
    std::vector<OutermostCase> cases;
    for (const int nesting : {0, 1, 2}) {
        for (const bool bodyFirst : {true, false}) {
            for (const auto& [name, lines, angle, slide] : joints) {
                cases.push_back({name + (bodyFirst ? "BodyFirst" : "SystemFirst") + "Nesting" +
                                     std::to_string(nesting),
                                 nesting, bodyFirst, lines, angle, slide});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Snap, OutermostSystem, ::testing::ValuesIn(outermostCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::Physics3D::Snap::test
