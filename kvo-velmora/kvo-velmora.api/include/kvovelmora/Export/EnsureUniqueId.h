#pragma once

#include "kvo/Uuid.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <string>
#include <string_view>
#include <unordered_set>

namespace kvovelmora {

// The names taken in one export. A flat table: a lookup reads one or two cache lines, not a
// chain of nodes, and a large export looks up several names for every body.
using NameSet = absl::flat_hash_set<std::string>;

// An engine name as a model name: every ".", "`" and line break becomes "_" (a model name
// holds no dot, and the printer's backquotes hold neither a backquote nor a line break).
std::string exportedName(std::string_view name);

// The member name chosen for each engine uuid of one export. The names already taken are the
// caller's: every call is given that set and reserves the name it chooses in it.
class EnsureUniqueId {
public:
    // The empty name gives the uuid's text, also for a uuid named before (which keeps its first
    // record). Any other
    // name gives exportedName(name), or, when that is taken, it followed by "_" and the uuid's
    // text. Raises std::runtime_error "UUID <uuid> used twice" for a non-empty name whose uuid
    // already has a record.
    std::string ensureUniqueId(const std::string& name, const kvo::Uuid& uuid, NameSet& usedNames);
    // The same over a standard set of names, as callers from outside hold them.
    std::string ensureUniqueId(const std::string& name, const kvo::Uuid& uuid,
                               std::unordered_set<std::string>& usedNames);
    // The name recorded for the uuid; raises std::runtime_error "UUID <uuid> not found in names
    // map" when there is none.
    const std::string& lookupId(const kvo::Uuid& uuid) const;
    // Forgets every recorded uuid.
    void clear() { m_names.clear(); }

private:
    template <typename Names>
    std::string chooseName(const std::string& name, const kvo::Uuid& uuid, Names& usedNames);

    absl::flat_hash_map<std::string, std::string> m_names;
};

} // namespace kvovelmora
