#include "kvovelmora/MemberIndex.h"

#include <algorithm>
#include <utility>

namespace kvovelmora {

namespace {

// Tells whether a field repeats the object of an earlier field. The few fields of most objects
// are compared with the earlier ones, without a list allocated for each object; the many fields
// of a system are sorted by object and place, which shows the later fields of an object.
class RepeatedFields {
public:
    explicit RepeatedFields(const velmora::Core::LentObjects& fields)
        : m_fields(fields)
    {
        constexpr std::size_t compared = 16;
        if (fields.size() <= compared) {
            return;
        }
        std::vector<std::pair<const velmora::Core::Object*, std::size_t>> places;
        places.reserve(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            places.emplace_back(&fields[i].object(), i);
        }
        std::sort(places.begin(), places.end());
        m_sorted.assign(fields.size(), false);
        for (std::size_t i = 1; i < places.size(); ++i) {
            if (places[i].first == places[i - 1].first) {
                m_sorted[places[i].second] = true;
            }
        }
    }

    bool operator()(std::size_t i) const
    {
        if (!m_sorted.empty()) {
            return m_sorted[i];
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (&m_fields[j].object() == &m_fields[i].object()) {
                return true;
            }
        }
        return false;
    }

private:
    const velmora::Core::LentObjects& m_fields;
    // By place, for fields too many to compare; else empty.
    std::vector<bool> m_sorted;
};

} // namespace

std::size_t MemberClasses::idOf(const velmora::Core::Object& object)
{
    const auto [entry, added] = m_ids.try_emplace(&typeid(object), m_classes.size());
    if (added) {
        m_classes.push_back(&object);
    }
    return entry->second;
}

MemberIndex::MemberIndex(const velmora::Core::Object& object, MemberClasses& classes)
    : m_object(object)
    , m_classes(classes)
{
    object.lendObjectFieldsTo(m_lent);
    const RepeatedFields repeated(m_lent);
    m_fields.members.reserve(m_lent.size());
    for (std::size_t i = 0; i < m_lent.size(); ++i) {
        if (!repeated(i)) {
            m_fields.add(Field{&m_lent[i]}, m_classes);
        }
    }
}

void MemberIndex::readEntries()
{
    if (m_entriesRead) {
        return;
    }
    m_entriesRead = true;
    // Room for an entry per object field and a few plain ones: grown by doubling, the list of a
    // large system's members would be written about twice over.
    constexpr std::size_t plainEntries = 16;
    std::vector<std::pair<std::string, velmora::Core::Any>> entries;
    entries.reserve(m_lent.size() + plainEntries);
    m_object.extractEntriesTo(entries);
    const auto objects = static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [](const auto& entry) { return entry.second.isObject(); }));
    m_entryNames.reserve(objects);
    m_entries.members.reserve(objects);
    for (auto& [name, value] : entries) {
        if (value.isObject()) {
            m_entryNames.push_back(std::move(name));
            m_entries.add(value.asObject(), m_classes);
        }
    }
}

} // namespace kvovelmora
