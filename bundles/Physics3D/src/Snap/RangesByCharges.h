#pragma once

// The ranges of a system by the charges they act on. A mate takes the ranges whose charges are
// its own, the same objects in the same positions and number: made once per run, the index
// finds them for each mate at once instead of comparing the charges of every range.

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora::Physics3D::Snap {

template <typename Range>
class RangesByCharges {
public:
    using RangeList = std::vector<std::shared_ptr<Range>>;

    // Indexes the ranges, each under its charges; a range with a missing charge matches no mate.
    explicit RangesByCharges(const RangeList& ranges)
    {
        for (const auto& range : ranges) {
            auto key = keyOf(range->charges());
            if (!key.empty()) {
                m_ranges[std::move(key)].push_back(range);
            }
        }
    }

    // The ranges whose charges are `charges`, in the order they were given; none when a charge
    // is missing.
    template <typename Charge>
    RangeList find(const std::vector<std::shared_ptr<Charge>>& charges) const
    {
        const auto key = keyOf(charges);
        if (key.empty()) {
            return {};
        }
        const auto found = m_ranges.find(key);
        return found == m_ranges.end() ? RangeList{} : found->second;
    }

private:
    // The charges as whole objects, whatever class the list holds them as; empty when one is
    // missing or there are none.
    using Key = std::vector<const void*>;

    template <typename Charge>
    static Key keyOf(const std::vector<std::shared_ptr<Charge>>& charges)
    {
        Key key;
        key.reserve(charges.size());
        for (const auto& charge : charges) {
            if (!charge) {
                return {};
            }
            key.push_back(dynamic_cast<const void*>(charge.get()));
        }
        return key;
    }

    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            std::size_t hash = key.size();
            for (const auto* object : key) {
                hash = hash * 31 + std::hash<const void*>{}(object);
            }
            return hash;
        }
    };

    std::unordered_map<Key, RangeList, KeyHash> m_ranges;
};

} // namespace velmora::Physics3D::Snap
