#pragma once

#include "SceneDocument.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

    // Hands the document's bytes to `out` in order, piece by piece: JSON text ending in a line
    // break, or CBOR. The pieces are the tables' blocks and the short runs between them, so no
    // copy of the whole is made.
    void write(const std::function<void(std::string_view)>& out) const;
    // The size of the document's bytes, so that a caller that joins them reserves memory once.
    std::size_t size() const;

private:
    // A table's encoded entries in blocks of about blockBytes each: a growing table is never
    // copied, and blocks are of a size the heap serves again for the next scene, where one
    // string of tens of megabytes would be mapped fresh and faulted in page by page each time.
    static constexpr std::size_t blockBytes = std::size_t{1} << 20;
    struct Member {
        Json value;
        bool table = true;
        std::size_t entries = 0;
        std::vector<std::string> blocks;
        std::size_t bytes = 0;
    };
    // The block to append the next entry to.
    static std::string& block(Member& member);

    bool m_text;
    std::map<std::string, Member> m_members;
};

} // namespace kvoIO::scene
