#include "kvovelmora/MemberIndex.h"

#include <unordered_set>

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
    std::unordered_set<const velmora::Core::Object*> seen;
    for (auto& field : fields) {
        if (field && seen.insert(field.get()).second) {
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
