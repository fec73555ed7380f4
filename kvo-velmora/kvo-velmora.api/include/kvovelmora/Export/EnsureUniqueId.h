#pragma once

#include "kvo/Uuid.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kvovelmora {

// An engine name as a model name: every ".", "`" and line break becomes "_" (a model name
// holds no dot, and the printer's backquotes hold neither a backquote nor a line break).
std::string exportedName(std::string_view name);

// The member name chosen for each engine uuid of one export. The names already taken are the
// caller's: every call is given that set and reserves the name it chooses in it.
class EnsureUniqueId {
public:
    // The empty name gives the uuid's text (a uuid met again keeps its first record). Any other
    // name gives exportedName(name), or, when that is taken, it followed by "_" and the uuid's
    // text. Raises std::runtime_error "UUID <uuid> used twice" for a non-empty name whose uuid
    // already has a record.
    std::string ensureUniqueId(const std::string& name, const kvo::Uuid& uuid,
                               std::unordered_set<std::string>& usedNames);
    // The name recorded for the uuid; raises std::runtime_error "UUID <uuid> not found in names
    // map" when there is none.
    const std::string& lookupId(const kvo::Uuid& uuid) const;
    // Forgets every recorded uuid.
    void clear() { m_names.clear(); }

private:
    std::unordered_map<std::string, std::string> m_names;
};

} // namespace kvovelmora
