/*
 * Gives exported objects names that are free within the caller's set and remembers each under the
 * text of its UUID. The two ensureUniqueId overloads differ in the set type alone and share
 * chooseName. lookupId later answers from m_names, so an object has to be named before anything
 * refers to it, or the lookup throws.
 */
#include "kvovelmora/Export/EnsureUniqueId.h"

#include "velmora/Log.h"

#include <fmt/format.h>

#include <stdexcept>

namespace kvovelmora {

// Dots separate the segments of a path in the export, so a name such as "a.b" has to become the
// single segment "a_b".
std::string exportedName(std::string_view name)
{
    std::string result(name);
    for (char& c : result) {
        if (c == '.' || c == '`' || c == '\n' || c == '\r') {
            c = '_';
        }
    }
    return result;
}

template <typename Names>
std::string EnsureUniqueId::chooseName(const std::string& name, const kvo::Uuid& uuid,
                                       Names& usedNames)
{
    const auto u = uuid.str();
    if (name.empty()) {
        VELMORA_LOG_TRACE("Adding name {} to UUID {}", u, u);
        usedNames.insert(u);
        m_names.try_emplace(u, u);
        return u;
    }
    if (m_names.contains(u)) {
        throw std::runtime_error(fmt::format("UUID {} used twice", u));
    }
    auto chosen = exportedName(name);
    // Cleaning can make two names collide: after "a.b" took "a_b", a second object named "a_b"
    // gets "a_b_" plus its UUID.
    if (!usedNames.insert(chosen).second) {
        chosen += "_" + u;
        usedNames.insert(chosen);
    }
    VELMORA_LOG_TRACE("Adding name {} to UUID {}", chosen, u);
    m_names.emplace(u, chosen);
    return chosen;
}

std::string EnsureUniqueId::ensureUniqueId(const std::string& name, const kvo::Uuid& uuid,
                                           NameSet& usedNames)
{
    return chooseName(name, uuid, usedNames);
}

std::string EnsureUniqueId::ensureUniqueId(const std::string& name, const kvo::Uuid& uuid,
                                           std::unordered_set<std::string>& usedNames)
{
    return chooseName(name, uuid, usedNames);
}

const std::string& EnsureUniqueId::lookupId(const kvo::Uuid& uuid) const
{
    const auto u = uuid.str();
    VELMORA_LOG_TRACE("Lookup up UUID {}", u);
    const auto found = m_names.find(u);
    if (found == m_names.end()) {
        throw std::runtime_error(fmt::format("UUID {} not found in names map", u));
    }
    return found->second;
}

} // namespace kvovelmora
