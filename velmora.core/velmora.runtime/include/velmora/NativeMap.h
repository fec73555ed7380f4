#pragma once

// velmora::Core::NativeMap: one kind of native function of a Registry, by key. Entries of its
// own lie over an optional shared layer, the own map of another NativeMap that many registries
// read and none changes (the built-in bundles' natives, registered once per process). An own
// entry replaces a shared one of the same key; the size counts each key once.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

namespace velmora::Core {

template <typename Function>
class NativeMap {
public:
    // The function registered under exactly `key`, or nullptr.
    Function find(const std::string& key) const
    {
        if (!m_own.empty()) {
            const auto found = m_own.find(key);
            if (found != m_own.end())
                return found->second;
        }
        if (m_shared) {
            const auto found = m_shared->find(key);
            if (found != m_shared->end())
                return found->second;
        }
        return nullptr;
    }

    // The number of keys, each once.
    std::size_t size() const
    {
        return m_own.size() + (m_shared ? m_shared->size() : 0) - m_ownAlsoShared;
    }

    // True when the map holds entries of its own (shared ones do not count).
    bool hasOwnEntries() const { return !m_own.empty(); }

    // Enters `function` under `key`, replacing an earlier entry of the key.
    void assign(std::string key, Function function)
    {
        const bool overShared = m_shared && m_shared->contains(key);
        const bool inserted = m_own.insert_or_assign(std::move(key), function).second;
        if (inserted && overShared)
            ++m_ownAlsoShared;
    }

    // Enters every entry of `other` as assign does, its shared layer first, so that what wins
    // in `other` wins here too.
    void assignAll(const NativeMap& other)
    {
        if (other.m_shared) {
            for (const auto& [key, function] : *other.m_shared)
                assign(key, function);
        }
        for (const auto& [key, function] : other.m_own)
            assign(key, function);
    }

    // Makes `other`'s own entries this map's shared layer. Only for a map with no entries of its
    // own; `other` must outlive this map and never change again.
    void share(const NativeMap& other) { m_shared = &other.m_own; }

private:
    std::unordered_map<std::string, Function> m_own;
    const std::unordered_map<std::string, Function>* m_shared = nullptr;
    // The own keys that the shared layer holds too.
    std::size_t m_ownAlsoShared = 0;
};

} // namespace velmora::Core
