// A snapped mechanism depends on its model alone: the same text snaps to the same bits, members
// Snap does not gather change nothing, and the order of the mates of a mechanism with one
// solution changes the result by rounding at most. Every load is a whole load of a top-level
// system, which snaps at its initialisation.

#include "DriverFixture.h"

#include "velmora/Mechanisms.h"

#include <bit>
#include <cstdint>
#include <map>

namespace velmora::Physics3D::Snap::test {
namespace {

// A loaded top-level system with a solver's model of it (gathered, not snapped), to read its
// frames and check its mates.
class Loaded {
public:
    explicit Loaded(const std::string& text)
    {
        m_root = m_bundles.load(text);
        m_bundles.expectNoErrors();
        const auto system = std::dynamic_pointer_cast<System>(m_root);
        if (!system) {
            ADD_FAILURE() << "no system loaded";
            return;
        }
        RotationalRanges rotational;
        LinearRanges linear;
        FixedList fixed;
        m_model.collectRanges(*system, rotational, linear);
        m_model.collectFramesAndMates(*system, fixed, rotational, linear);
        m_model.buildHierarchy();
    }

    // The connectors of every mate meet and every rotation has w >= 0.
    void expectPostConditions() const
    {
        expectConnectorsMeet(m_model, [](const SnapMate&) { return true; });
        expectRotationsWithNonNegativeW(m_model);
    }

    // The transform of every frame, by the name of the object holding it.
    std::map<std::string, std::shared_ptr<Math::AffineTransform>> transforms() const
    {
        std::map<std::string, std::shared_ptr<Math::AffineTransform>> result;
        for (const auto& [object, frame] : m_model.frames()) {
            result[frame->holderName] = frame->transform;
        }
        return result;
    }

    // The bits of every number of every frame's transform, by holder name.
    std::map<std::string, std::vector<std::uint64_t>> bits() const
    {
        std::map<std::string, std::vector<std::uint64_t>> result;
        for (const auto& [name, transform] : transforms()) {
            for (const double value : transformValues(*transform)) {
                result[name].push_back(std::bit_cast<std::uint64_t>(value));
            }
        }
        return result;
    }

private:
    Testing::BundleContext m_bundles;
    std::shared_ptr<Core::Object> m_root;
    Snap m_model;
};

// Chains with and without initial angles and rows of four-bar linkages; `extra` members come
// first or last.
std::string determinismMechanism(const std::string& extraFirst, const std::string& extraLast,
                                 bool reversedMates = false)
{
    return "Mech is Physics3D.System:\n" + extraFirst +
           velmora::Testing::hingedChain(8, true, "a", "    ", "") +
           velmora::Testing::hingedChain(5, false, "c", "    ", "") +
           velmora::Testing::fourBarRows(3, "f", "    ", "", reversedMates) + extraLast;
}

const std::string unrelated = "    box is Physics3D.Charges.Box\n"
                              "    steel is Physics.Charges.Material:\n"
                              "        density: 7800\n"
                              "    out is Physics3D.Signals.Position3DOutput\n";

TEST(SnapDeterminism, TheSameTextTwiceSnapsToTheSameBits)
{
    const Loaded first(determinismMechanism("", ""));
    const Loaded second(determinismMechanism("", ""));
    first.expectPostConditions();
    second.expectPostConditions();
    ASSERT_FALSE(first.bits().empty());
    EXPECT_EQ(first.bits(), second.bits());
}

TEST(SnapDeterminism, MembersSnapDoesNotGatherChangeNoBit)
{
    const Loaded plain(determinismMechanism("", ""));
    for (const auto& [before, after] :
         {std::pair{unrelated, std::string()}, std::pair{std::string(), unrelated}}) {
        const Loaded withOthers(determinismMechanism(before, after));
        withOthers.expectPostConditions();
        auto bits = withOthers.bits();
        EXPECT_EQ(bits, plain.bits()) << before << after;
    }
}

TEST(SnapDeterminism, MatesInAnotherOrderMoveNothingBeyondRounding)
{
    const Loaded forward(determinismMechanism("", ""));
    const Loaded reversed(determinismMechanism("", "", true));
    reversed.expectPostConditions();
    const auto expected = forward.transforms();
    const auto actual = reversed.transforms();
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [name, transform] : expected) {
        ASSERT_TRUE(actual.count(name)) << name;
        EXPECT_TRUE(sameTransform(actual.at(name), transform)) << name;
    }
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
