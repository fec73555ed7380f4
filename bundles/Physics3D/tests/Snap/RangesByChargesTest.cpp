// The index of ranges by their charges: a mate finds the ranges whose charges are its own, the same
// objects in the same positions and number, in the order the ranges were given.

#include "../../src/Snap/RangesByCharges.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::Physics3D::Snap::test {
namespace {

struct IndexedCharge {
    virtual ~IndexedCharge() = default;
};

struct IndexedConnectorBase {
    virtual ~IndexedConnectorBase() = default;
    int padding = 0;
};

// A charge seen through either of two bases, at different addresses.
struct IndexedConnector : IndexedConnectorBase, IndexedCharge {};

struct IndexedRange {
    std::string name;
    std::vector<std::shared_ptr<IndexedCharge>> held;
    std::vector<std::shared_ptr<IndexedCharge>> charges() const { return held; }
};

struct RangeLookupCase {
    std::string description;
    std::vector<int> mate; // indices into the connectors; -1: missing
    std::vector<std::string> expected;
};

TEST(RangesByCharges, FindTheRangesOfExactlyTheMatesCharges)
{
    std::vector<std::shared_ptr<IndexedConnector>> connectors;
    for (int k = 0; k < 3; ++k) {
        connectors.push_back(std::make_shared<IndexedConnector>());
    }
    const auto charge = [&](int k) -> std::shared_ptr<IndexedCharge> {
        return k < 0 ? nullptr : connectors[static_cast<std::size_t>(k)];
    };
    const auto range = [&](std::string name, std::vector<int> indices) {
        auto made = std::make_shared<IndexedRange>();
        made->name = std::move(name);
        for (const int k : indices) {
            made->held.push_back(charge(k));
        }
        return made;
    };
    const RangesByCharges<IndexedRange> index({range("first", {0, 1}), range("reversed", {1, 0}),
                                               range("three", {0, 1, 2}), range("second", {0, 1}),
                                               range("one", {0}), range("missing", {0, -1})});

    const std::vector<RangeLookupCase> cases = {
        {"the same charges, every such range in order", {0, 1}, {"first", "second"}},
        {"the order of the charges counts", {1, 0}, {"reversed"}},
        {"their number counts", {0, 1, 2}, {"three"}},
        {"a single charge", {0}, {"one"}},
        {"no range of these charges", {2, 0}, {}},
        {"a mate with a missing charge", {0, -1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // The mate holds its connectors as their own class: the same objects all the same.
        std::vector<std::shared_ptr<IndexedConnector>> mate;
        for (const int k : c.mate) {
            mate.push_back(k < 0 ? nullptr : connectors[static_cast<std::size_t>(k)]);
        }
        std::vector<std::string> found;
        for (const auto& match : index.find(mate)) {
            found.push_back(match->name);
        }
        EXPECT_EQ(found, c.expected);
    }
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
