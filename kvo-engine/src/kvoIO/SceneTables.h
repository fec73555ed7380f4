#pragma once

#include "SceneDocument.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace kvoIO::scene {

// A scene document written as it is built: each table entry is encoded when it is added and
// only its bytes are kept, so that writing a scene takes time and memory in proportion to it
// instead of holding the whole document as one tree. The result has the bytes the library
// gives for the whole tree (members in key order; text indented by one tab per level).
class SceneTables {
public:
    explicit SceneTables(bool text)
        : m_text(text)
    {}

    // An empty table; every table named by add must be opened first.
    void open(std::string_view table) { m_members[std::string(table)] = Member{}; }
    void add(std::string_view table, const Json& entry);
    // A member that is no table.
    void set(std::string_view key, Json value);

    // The document as JSON text ending in a line break, or appended to `bytes` as CBOR.
    std::string text() const;
    void appendCbor(std::string& bytes) const;

private:
    struct Member {
        Json value;
        bool table = true;
        std::size_t entries = 0;
        std::string encoded;
    };

    bool m_text;
    std::map<std::string, Member> m_members;
};

} // namespace kvoIO::scene
