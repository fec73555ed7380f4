#include "velmora/DynamicFields.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace velmora::Core {

struct DynamicFields::Stored {
    // The place of `name` in entries; entries.size() when there is none.
    std::size_t positionOf(const std::string& name) const;
    // Fills the index with every entry once there are more than `scannedUpTo`.
    void indexEntries();

    std::vector<Entry> entries;
    // The rank of the entry last in `entries`.
    std::size_t lastRank = 0;
    // Whether the ranks of the entries ascend (equal ranks in the order first stored).
    bool ordered = true;
    // Name -> place in entries, kept only for more than `scannedUpTo` entries: most objects
    // hold a few members, which a scan finds as fast, and a map per object would make up much
    // of a large model's memory.
    static constexpr std::size_t scannedUpTo = 8;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
};

std::size_t DynamicFields::Stored::positionOf(const std::string& name) const
{
    if (index) {
        const auto found = index->find(name);
        return found == index->end() ? entries.size() : found->second;
    }
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& entry) { return entry.first == name; });
    return static_cast<std::size_t>(found - entries.begin());
}

void DynamicFields::Stored::indexEntries()
{
    if (entries.size() <= scannedUpTo) {
        return;
    }
    index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
    index->reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        index->emplace(entries[i].first, i);
    }
}

DynamicFields::DynamicFields() = default;

DynamicFields::~DynamicFields() = default;

const Any* DynamicFields::find(const std::string& name) const
{
    if (!m_stored) {
        return nullptr;
    }
    const auto position = m_stored->positionOf(name);
    return position == m_stored->entries.size() ? nullptr : &m_stored->entries[position].second;
}

void DynamicFields::store(const std::string& name, Any&& value)
{
    if (!m_stored) {
        m_stored = std::make_unique<Stored>();
    }
    auto& stored = *m_stored;
    if (const auto position = stored.positionOf(name); position != stored.entries.size()) {
        stored.entries[position].second = std::move(value);
        return;
    }
    // After every entry of the same or a lower rank once sorted: unnamed members keep the order
    // in which they were first stored.
    const std::size_t rank = rankOf(name);
    if (!stored.entries.empty() && rank < stored.lastRank) {
        stored.ordered = false;
    }
    stored.entries.emplace_back(name, std::move(value));
    stored.lastRank = rank;
    if (stored.index) {
        stored.index->emplace(name, stored.entries.size() - 1);
    } else {
        stored.indexEntries();
    }
}

void DynamicFields::setOrder(std::shared_ptr<const MemberOrder> order)
{
    m_order = std::move(order);
    if (!m_stored) {
        return;
    }
    const auto& entries = m_stored->entries;
    m_stored->ordered =
        std::is_sorted(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
            return rankOf(a.first) < rankOf(b.first);
        });
    m_stored->lastRank = rankOf(entries.back().first);
}

const DynamicFields::Entry* DynamicFields::begin() const
{
    return m_stored ? ordered().data() : nullptr;
}

const DynamicFields::Entry* DynamicFields::end() const
{
    return m_stored ? ordered().data() + m_stored->entries.size() : nullptr;
}

std::size_t DynamicFields::size() const
{
    return m_stored ? m_stored->entries.size() : 0;
}

const std::vector<DynamicFields::Entry>& DynamicFields::ordered() const
{
    auto& stored = *m_stored;
    if (stored.ordered) {
        return stored.entries;
    }
    std::vector<std::size_t> ranks(stored.entries.size());
    std::transform(stored.entries.begin(), stored.entries.end(), ranks.begin(),
                   [this](const Entry& entry) { return rankOf(entry.first); });
    std::vector<std::size_t> positions(stored.entries.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
    std::vector<Entry> entries;
    entries.reserve(stored.entries.size());
    for (const auto position : positions) {
        entries.push_back(std::move(stored.entries[position]));
    }
    stored.entries = std::move(entries);
    stored.lastRank = ranks[positions.back()];
    stored.index.reset();
    stored.indexEntries();
    stored.ordered = true;
    return stored.entries;
}

std::size_t DynamicFields::rankOf(const std::string& name) const
{
    if (m_order) {
        if (const auto found = m_order->find(name); found != m_order->end()) {
            return found->second;
        }
    }
    return std::numeric_limits<std::size_t>::max();
}

} // namespace velmora::Core
