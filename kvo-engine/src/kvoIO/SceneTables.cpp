/*
 * Collects the members of a scene document and writes them as JSON text or as CBOR. add serializes
 * an entry at once into the blocks of its table, which must have been opened before, while set
 * keeps a plain value until write. write then puts heads, keys, brackets and plain values between
 * the blocks and hands everything to a callback in pieces. m_text must be the same for add and
 * write, since the blocks already hold finished output.
 */
#include "SceneTables.h"

#include <cstdint>
#include <stdexcept>

namespace kvoIO::scene {

namespace {

// Text at a nesting level: each line after the first indented by as many more tabs.
void appendIndented(std::string& out, const std::string& text, std::size_t level)
{
    const std::string newline = "\n" + std::string(level, '\t');
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        out.append(text, start, end - start);
        out += newline;
    }
    out.append(text, start, std::string::npos);
}

// The head of a CBOR item of a major type (4 an array, 5 a map) and a length, in the
// shortest form, as the library writes it.
void appendCborHead(std::string& out, std::uint8_t major, std::uint64_t length)
{
    // The major type fills the top 3 bits. The head of an array of 10 is the single byte 0x8a;
    // that of an array of 300 is 0x99, 0x01, 0x2c, the length's high byte first.
    const auto type = static_cast<std::uint8_t>(major << 5);
    int bytes = 0;
    if (length <= 0x17) {
        out.push_back(static_cast<char>(type | length));
        return;
    }
    if (length <= 0xff) {
        out.push_back(static_cast<char>(type | 24));
        bytes = 1;
    } else if (length <= 0xffff) {
        out.push_back(static_cast<char>(type | 25));
        bytes = 2;
    } else if (length <= 0xffffffff) {
        out.push_back(static_cast<char>(type | 26));
        bytes = 4;
    } else {
        out.push_back(static_cast<char>(type | 27));
        bytes = 8;
    }
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((length >> shift) & 0xff));
    }
}

} // namespace

std::string& SceneTables::block(Member& member)
{
    // An entry is not split between blocks: it goes whole into the last one, which may thus grow
    // past blockBytes. The extra sixteenth is room for that.
    if (member.blocks.empty() || member.blocks.back().size() >= blockBytes) {
        member.blocks.emplace_back().reserve(blockBytes + blockBytes / 16);
    }
    return member.blocks.back();
}

void SceneTables::add(std::string_view table, const Json& entry)
{
    const auto found = m_members.find(std::string(table));
    if (found == m_members.end() || !found->second.table) {
        throw std::logic_error("scene table " + std::string(table) + " was not opened");
    }
    Member& member = found->second;
    std::string& out = block(member);
    // Taken before the separator, so that the member's byte count includes it.
    const auto before = out.size();
    if (m_text) {
        out += member.entries == 0 ? "\n\t\t" : ",\n\t\t";
        appendIndented(out, entry.dump(1, '\t'), 2);
    } else {
        Json::to_cbor(entry, out);
    }
    member.bytes += out.size() - before;
    ++member.entries;
}

void SceneTables::set(std::string_view key, Json value)
{
    // Replaces whatever the key held before, even a table with its entries.
    m_members[std::string(key)] = Member{std::move(value), false, 0, {}, 0};
}

std::size_t SceneTables::size() const
{
    std::size_t size = 16;
    for (const auto& [key, member] : m_members) {
        size += key.size() + member.bytes + 32;
    }
    return size;
}

void SceneTables::write(const std::function<void(std::string_view)>& out) const
{
    // What comes between the tables' blocks, handed over before each run of blocks.
    std::string between;
    const auto blocks = [&](const Member& member) {
        // The callback must use or copy the text during the call, because between is cleared right
        // after it.
        out(between);
        between.clear();
        for (const auto& block : member.blocks) {
            out(block);
        }
    };
    if (m_text) {
        between += "{";
    } else {
        appendCborHead(between, 5, m_members.size());
    }
    bool first = true;
    for (const auto& [key, member] : m_members) {
        if (!m_text) {
            Json::to_cbor(Json(key), between);
            if (member.table) {
                appendCborHead(between, 4, member.entries);
                blocks(member);
            } else {
                Json::to_cbor(member.value, between);
            }
            continue;
        }
        between += first ? "\n\t" : ",\n\t";
        first = false;
        between += Json(key).dump();
        between += ": ";
        if (!member.table) {
            appendIndented(between, member.value.dump(1, '\t'), 1);
        } else if (member.entries == 0) {
            // The line break after the bracket comes from a table's first entry, so an empty table
            // is closed on the same line.
            between += "[]";
        } else {
            between += "[";
            blocks(member);
            between += "\n\t]";
        }
    }
    if (m_text) {
        between += m_members.empty() ? "}\n" : "\n}\n";
    }
    // This last piece is empty when CBOR output ends with a table.
    out(between);
}

} // namespace kvoIO::scene
