#include "kvovelmora/MemberIndex.h"

#include <algorithm>
#include <utility>

namespace kvovelmora {

std::size_t MemberClasses::idOf(const velmora::Core::Object& object)
{
    const auto [entry, added] =
        m_ids.try_emplace(std::type_index(typeid(object)), m_classes.size());
    if (added) {
        m_classes.push_back(&object);
    }
    return entry->second;
}

void MemberIndex::Members::add(std::shared_ptr<velmora::Core::Object> object,
                               MemberClasses& classes)
{
    classOf.push_back(object ? classes.idOf(*object) : none);
    objects.push_back(std::move(object));
}

MemberIndex::MemberIndex(const velmora::Core::Object& object, MemberClasses& classes)
    : m_object(object)
    , m_classes(classes)
{
    std::vector<std::shared_ptr<velmora::Core::Object>> fields;
    object.extractObjectFieldsTo(fields);
    // Each object at its first field: the places sorted by address, then by place, show the
    // later fields of an object, without a node allocated for each field.
    std::vector<std::pair<const velmora::Core::Object*, std::size_t>> places;
    places.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]) {
            places.emplace_back(fields[i].get(), i);
        }
    }
    std::sort(places.begin(), places.end());
    for (std::size_t i = 1; i < places.size(); ++i) {
        if (places[i].first == places[i - 1].first) {
            fields[places[i].second] = nullptr;
        }
    }
    m_fields.objects.reserve(places.size());
    m_fields.classOf.reserve(places.size());
    for (auto& field : fields) {
        if (field) {
            m_fields.add(std::move(field), m_classes);
        }
    }
}

void MemberIndex::readEntries()
{
    if (m_entriesRead) {
        return;
    }
    m_entriesRead = true;
    std::vector<std::pair<std::string, velmora::Core::Any>> entries;
    m_object.extractEntriesTo(entries);
    for (auto& [name, value] : entries) {
        if (value.isObject()) {
            m_entryNames.push_back(std::move(name));
            m_entries.add(value.asObject(), m_classes);
        }
    }
}

} // namespace kvovelmora
