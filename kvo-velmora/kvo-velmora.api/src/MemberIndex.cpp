#include "kvovelmora/MemberIndex.h"

#include <unordered_set>

namespace kvovelmora {

void MemberIndex::Members::add(std::shared_ptr<velmora::Core::Object> object)
{
    std::size_t at = none;
    if (object) {
        const auto [entry, added] =
            classIndex.try_emplace(std::type_index(typeid(*object)), classes.size());
        if (added) {
            classes.push_back(object.get());
        }
        at = entry->second;
    }
    objects.push_back(std::move(object));
    classOf.push_back(at);
}

MemberIndex::MemberIndex(const velmora::Core::Object& object)
    : m_object(object)
{
    std::vector<std::shared_ptr<velmora::Core::Object>> fields;
    object.extractObjectFieldsTo(fields);
    std::unordered_set<const velmora::Core::Object*> seen;
    for (auto& field : fields) {
        if (field && seen.insert(field.get()).second) {
            m_fields.add(std::move(field));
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
            m_entries.add(value.asObject());
        }
    }
}

} // namespace kvovelmora
