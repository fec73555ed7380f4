#include "kvovelmora/MemberIndex.h"

#include <algorithm>
#include <utility>

namespace kvovelmora {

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
    // Each field's class is read below: the fields are fetched together, so that their misses
    // overlap.
    for (const auto& field : m_lent) {
        __builtin_prefetch(&field.object());
    }
    // Each object at its first field: the places sorted by address, then by place, show the
    // later fields of an object, without a node allocated for each field.
    std::vector<std::pair<const velmora::Core::Object*, std::size_t>> places;
    places.reserve(m_lent.size());
    for (std::size_t i = 0; i < m_lent.size(); ++i) {
        places.emplace_back(&m_lent[i].object(), i);
    }
    std::sort(places.begin(), places.end());
    std::vector<bool> repeated(m_lent.size(), false);
    for (std::size_t i = 1; i < places.size(); ++i) {
        if (places[i].first == places[i - 1].first) {
            repeated[places[i].second] = true;
        }
    }
    m_fields.objects.reserve(m_lent.size());
    m_fields.classOf.reserve(m_lent.size());
    for (std::size_t i = 0; i < m_lent.size(); ++i) {
        if (!repeated[i]) {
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
    m_entries.objects.reserve(objects);
    m_entries.classOf.reserve(objects);
    for (auto& [name, value] : entries) {
        if (value.isObject()) {
            m_entryNames.push_back(std::move(name));
            m_entries.add(value.asObject(), m_classes);
        }
    }
}

} // namespace kvovelmora
