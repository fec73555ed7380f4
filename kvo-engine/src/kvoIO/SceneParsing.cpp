#include "SceneParsing.h"

#include <array>
#include <set>

namespace kvoIO::scene {

namespace {

using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

// Hands a document's members to a DocumentReader as they are parsed: each table entry is built
// as a tree of its own (as nlohmann's own DOM parser builds one), handed over and dropped, so
// memory holds one entry at a time instead of the whole document. Nesting beyond
// scene::maxDepth is refused before the parser descends into it.
class MemberParser : public nlohmann::json_sax<Json> {
public:
    explicit MemberParser(DocumentReader& reader)
        : m_reader(reader)
    {}

    const std::string& error() const { return m_error; }
    bool notObject() const { return m_notObject; }
    std::optional<ReadError>& failure() { return m_failure; }

    bool null() override
    {
        return scalar([](Dom& dom) { return dom.null(); });
    }
    bool boolean(bool value) override
    {
        return scalar([&](Dom& dom) { return dom.boolean(value); });
    }
    bool number_integer(number_integer_t value) override
    {
        return scalar([&](Dom& dom) { return dom.number_integer(value); });
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        return scalar([&](Dom& dom) { return dom.number_unsigned(value); });
    }
    bool number_float(number_float_t value, const string_t& text) override
    {
        return scalar([&](Dom& dom) { return dom.number_float(value, text); });
    }
    bool string(string_t& value) override
    {
        return scalar([&](Dom& dom) { return dom.string(value); });
    }
    bool binary(binary_t& value) override
    {
        return scalar([&](Dom& dom) { return dom.binary(value); });
    }
    bool start_object(std::size_t size) override
    {
        return open(size, true, [&](Dom& dom) { return dom.start_object(size); });
    }
    bool key(string_t& value) override
    {
        if (m_depth == 1) {
            return member(value);
        }
        return !m_dom || m_dom->key(value);
    }
    bool end_object() override
    {
        return close([](Dom& dom) { return dom.end_object(); });
    }
    bool start_array(std::size_t size) override
    {
        return open(size, false, [&](Dom& dom) { return dom.start_array(size); });
    }
    bool end_array() override
    {
        return close([](Dom& dom) { return dom.end_array(); });
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override
    {
        m_error = ex.what();
        return false;
    }

private:
    // The depth at which the values handed over begin: the entries of a table, or the member.
    std::size_t valueDepth() const { return m_kind == MemberKind::TABLE ? 2 : 1; }

    bool member(const std::string& key)
    {
        if (!m_keys.insert(key).second) {
            m_error = "the document names \"" + key + "\" twice";
            return false;
        }
        m_key = key;
        m_kind = m_reader.kindOf(key);
        return true;
    }
    // A value begins where values are handed over: a fresh tree for it, unless it is not kept.
    void begin()
    {
        if (m_depth == valueDepth() && m_kind != MemberKind::SKIPPED &&
            !(m_kind == MemberKind::TABLE && m_failure)) {
            m_value = nullptr;
            m_dom.emplace(m_value, false);
        }
    }
    // A value handed over is complete when the parser is back at the depth where it began.
    void complete()
    {
        if (!m_dom || m_depth != valueDepth()) {
            return;
        }
        m_dom.reset();
        if (m_kind == MemberKind::VALUE) {
            m_reader.value(m_key, std::move(m_value));
        } else {
            deliver([&] { m_reader.entry(m_key, m_value); });
        }
    }
    template <typename Call>
    void deliver(Call call)
    {
        if (m_failure) {
            return;
        }
        try {
            call();
        } catch (const ReadError& e) {
            m_failure = e;
        }
    }
    // A table member that holds no array is kept as the reader's failure and skipped.
    void tableIsArray(bool array)
    {
        if (m_depth == 1 && m_kind == MemberKind::TABLE && !array) {
            deliver([&] { throw ReadError("the document has no table \"" + m_key + "\""); });
            m_kind = MemberKind::SKIPPED;
        }
    }
    template <typename Forward>
    bool scalar(Forward forward)
    {
        if (m_depth == 0) {
            m_notObject = true;
            return true;
        }
        tableIsArray(false);
        begin();
        if (m_dom && !forward(*m_dom)) {
            return false;
        }
        complete();
        return true;
    }
    template <typename Forward>
    bool open(std::size_t size, bool object, Forward forward)
    {
        if (m_depth == 0) {
            m_notObject = !object;
        } else {
            tableIsArray(!object);
            begin();
        }
        if (!enter() || !fits(size)) {
            return false;
        }
        return !m_dom || forward(*m_dom);
    }
    template <typename Forward>
    bool close(Forward forward)
    {
        if (m_dom && !forward(*m_dom)) {
            return false;
        }
        --m_depth;
        complete();
        if (m_depth == 1 && m_kind == MemberKind::TABLE) {
            deliver([&] { m_reader.tableEnd(m_key); });
        }
        return true;
    }
    // A binary document declares its sizes; the DOM parser would throw for one beyond what a
    // container can hold. No file that is read has that many entries.
    bool fits(std::size_t size)
    {
        if (size != static_cast<std::size_t>(-1) && size > maxSceneFileBytes) {
            m_error = "the document declares " + std::to_string(size) + " entries";
            return false;
        }
        return true;
    }
    bool enter()
    {
        if (++m_depth > scene::maxDepth) {
            m_error =
                "the document nests deeper than " + std::to_string(scene::maxDepth) + " levels";
            return false;
        }
        return true;
    }

    DocumentReader& m_reader;
    std::size_t m_depth = 0;
    std::string m_error;
    std::optional<ReadError> m_failure;
    // Set for a document that is no object: it is parsed (depth cut off) but nothing is kept.
    bool m_notObject = false;
    std::set<std::string> m_keys;
    std::string m_key;
    MemberKind m_kind = MemberKind::SKIPPED;
    Json m_value;
    std::optional<Dom> m_dom;
};

} // namespace

std::optional<ReadError> parse(std::string_view bytes, SceneFormat format, DocumentReader& reader)
{
    MemberParser parser(reader);
    bool parsed = false;
    if (format == SceneFormat::TEXT) {
        parsed = Json::sax_parse(bytes.begin(), bytes.end(), &parser);
    } else {
        if (bytes.size() < scene::headerBytes ||
            bytes.substr(0, scene::magic.size()) != scene::magic) {
            throw ReadError("not a binary scene file: the header is missing");
        }
        std::int64_t fileVersion = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            fileVersion |= std::int64_t{static_cast<std::uint8_t>(bytes[scene::magic.size() + i])}
                           << (8 * i);
        }
        if (fileVersion != scene::version) {
            throw ReadError("unknown scene file version " + std::to_string(fileVersion));
        }
        const auto body = bytes.substr(scene::headerBytes);
        parsed = Json::sax_parse(body.begin(), body.end(), &parser,
                                 nlohmann::json::input_format_t::cbor);
    }
    if (!parsed) {
        throw ReadError(parser.error().empty() ? "the document does not parse" : parser.error());
    }
    if (parser.notObject()) {
        throw ReadError("the document is not an object");
    }
    return std::move(parser.failure());
}

std::optional<kvo::Uuid> parseUuid(const std::string& text)
{
    if (text.size() != 36) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return std::nullopt;
            }
            continue;
        }
        int value = 0;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        bytes[nibble / 2] =
            static_cast<std::uint8_t>(bytes[nibble / 2] | (value << (nibble % 2 ? 0 : 4)));
        ++nibble;
    }
    return kvo::Uuid(bytes);
}

} // namespace kvoIO::scene
