#include "SceneParsing.h"

#include <array>
#include <set>

namespace kvoIO::scene {

namespace {

using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

// Hands a document's members to a DocumentReader as they are parsed: each table entry is parsed
// into one reused Entry, handed over and overwritten by the next; any other member kept is built
// as a tree of its own (as nlohmann's own DOM parser builds one). Nesting beyond scene::maxDepth
// is refused before the parser descends into it.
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
        Scalar value;
        return scalar(value, [](Dom& dom) { return dom.null(); });
    }
    bool boolean(bool flag) override
    {
        Scalar value(Scalar::Type::BOOLEAN);
        value.flag = flag;
        return scalar(value, [&](Dom& dom) { return dom.boolean(flag); });
    }
    bool number_integer(number_integer_t number) override
    {
        Scalar value(Scalar::Type::INTEGER);
        value.integer = number;
        return scalar(value, [&](Dom& dom) { return dom.number_integer(number); });
    }
    bool number_unsigned(number_unsigned_t number) override
    {
        Scalar value(Scalar::Type::UNSIGNED);
        value.whole = number;
        return scalar(value, [&](Dom& dom) { return dom.number_unsigned(number); });
    }
    bool number_float(number_float_t number, const string_t& text) override
    {
        Scalar value(Scalar::Type::REAL);
        value.real = number;
        return scalar(value, [&](Dom& dom) { return dom.number_float(number, text); });
    }
    bool string(string_t& text) override
    {
        if (m_inEntry && m_depth >= 3 && m_entry.isObject()) {
            // Into the entry's storage as it is, without a copy of its own.
            if (Scalar* slot = entrySlot()) {
                slot->type = Scalar::Type::TEXT;
                slot->text.assign(text);
            }
            return true;
        }
        Scalar value(Scalar::Type::TEXT);
        return scalar(value, [&](Dom& dom) { return dom.string(text); });
    }
    bool binary(binary_t& data) override
    {
        return scalar(Scalar(Scalar::Type::OTHER), [&](Dom& dom) { return dom.binary(data); });
    }
    bool start_object(std::size_t size) override
    {
        return open(size, true, [&](Dom& dom) { return dom.start_object(size); });
    }
    bool key(string_t& text) override
    {
        if (m_depth == 1) {
            return member(text);
        }
        if (m_inEntry && m_depth == 3 && m_entry.isObject()) {
            m_current = &m_entry.add(text);
            return true;
        }
        return !m_dom || m_dom->key(text);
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
    // Where a scalar inside an entry goes: the current member's value at depth 3, the next
    // item of an array member at depth 4; null inside an object member, whose content no
    // reader takes.
    Scalar* entrySlot()
    {
        if (m_depth == 3) {
            return &m_current->value;
        }
        if (!m_current->array) {
            return nullptr;
        }
        return &m_current->items.emplace_back();
    }
    // A value begins where values are handed over: a table entry is parsed into the entry,
    // any other value kept into a fresh tree.
    void begin(bool object)
    {
        if (m_depth != valueDepth() || m_kind == MemberKind::SKIPPED) {
            return;
        }
        if (m_kind == MemberKind::TABLE) {
            if (!m_failure) {
                m_entry.reset(object);
                m_inEntry = true;
            }
            return;
        }
        m_value = nullptr;
        m_dom.emplace(m_value, false);
    }
    // A value handed over is complete when the parser is back at the depth where it began.
    void complete()
    {
        if (m_depth != valueDepth()) {
            return;
        }
        if (m_inEntry) {
            m_inEntry = false;
            deliver([&] { m_reader.entry(m_key, m_entry); });
        } else if (m_dom) {
            m_dom.reset();
            m_reader.value(m_key, std::move(m_value));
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
    bool scalar(const Scalar& value, Forward forward)
    {
        if (m_depth == 0) {
            m_notObject = true;
            return true;
        }
        if (m_inEntry && m_depth >= 3) {
            if (Scalar* slot = m_entry.isObject() ? entrySlot() : nullptr) {
                *slot = value;
            }
            return true;
        }
        tableIsArray(false);
        begin(false);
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
        } else if (m_inEntry && m_depth >= 3) {
            if (m_depth == 3 && m_entry.isObject()) {
                m_current->value = Scalar(Scalar::Type::OTHER);
                m_current->array = !object;
                m_current->items.clear();
            }
        } else {
            tableIsArray(!object);
            begin(object);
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
    // The table entry being parsed, and its member that takes the next value.
    bool m_inEntry = false;
    Entry m_entry;
    Entry::Member* m_current = nullptr;
    // A value handed over whole, as it is built.
    Json m_value;
    std::optional<Dom> m_dom;
};

} // namespace

Scalar scalarOf(const Json& value)
{
    Scalar scalar(Scalar::Type::OTHER);
    if (value.is_null()) {
        scalar.type = Scalar::Type::NONE;
    } else if (value.is_boolean()) {
        scalar.type = Scalar::Type::BOOLEAN;
        scalar.flag = value.get<bool>();
    } else if (value.is_number_unsigned()) {
        scalar.type = Scalar::Type::UNSIGNED;
        scalar.whole = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
        scalar.type = Scalar::Type::INTEGER;
        scalar.integer = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        scalar.type = Scalar::Type::REAL;
        scalar.real = value.get<double>();
    } else if (value.is_string()) {
        scalar.type = Scalar::Type::TEXT;
        scalar.text = value.get<std::string>();
    }
    return scalar;
}

Entry::Member& Entry::add(const std::string& key)
{
    if (m_count == m_members.size()) {
        m_members.emplace_back();
    }
    Member& member = m_members[m_count++];
    member.key.assign(key);
    member.value = Scalar();
    member.array = false;
    member.items.clear();
    return member;
}

const Entry::Member* Entry::find(std::string_view key) const
{
    for (std::size_t i = m_count; i > 0; --i) {
        if (m_members[i - 1].key == key) {
            return &m_members[i - 1];
        }
    }
    return nullptr;
}

void Fields::fail(const std::string& what) const
{
    std::string where(m_where);
    if (m_index) {
        where += "[" + std::to_string(*m_index) + "]";
    }
    throw ReadError(where + " " + what);
}

double Fields::real(const Scalar& value, const char* key) const
{
    switch (value.type) {
    case Scalar::Type::REAL:
        return value.real;
    case Scalar::Type::UNSIGNED:
        return static_cast<double>(value.whole);
    case Scalar::Type::INTEGER:
        return static_cast<double>(value.integer);
    case Scalar::Type::TEXT:
        if (value.text == "inf") {
            return std::numeric_limits<double>::infinity();
        }
        if (value.text == "-inf") {
            return -std::numeric_limits<double>::infinity();
        }
        if (value.text == "nan") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        break;
    default:
        break;
    }
    fail(std::string("\"") + key + "\" is not a number");
}

namespace {

// Refuses a document whose stream failed or went on beyond its limit: what was parsed of it
// tells nothing.
void refuseUnread(const DocumentBytes& bytes)
{
    if (bytes.failed()) {
        throw ReadError("the document cannot be read whole or is larger than 512 MiB");
    }
}

} // namespace

std::optional<ReadError> parse(DocumentBytes& bytes, SceneFormat format, DocumentReader& reader)
{
    MemberParser parser(reader);
    if (format == SceneFormat::BINARY) {
        std::array<char, scene::headerBytes> header{};
        const auto size = bytes.take(header.data(), header.size());
        const std::string_view head(header.data(), size);
        refuseUnread(bytes);
        if (size < scene::headerBytes || head.substr(0, scene::magic.size()) != scene::magic) {
            throw ReadError("not a binary scene file: the header is missing");
        }
        std::int64_t fileVersion = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            fileVersion |= std::int64_t{static_cast<std::uint8_t>(head[scene::magic.size() + i])}
                           << (8 * i);
        }
        if (fileVersion != scene::version) {
            throw ReadError("unknown scene file version " + std::to_string(fileVersion));
        }
    }
    const bool parsed =
        Json::sax_parse(bytes.begin(), DocumentBytes::end(), &parser,
                        format == SceneFormat::TEXT ? nlohmann::json::input_format_t::json
                                                    : nlohmann::json::input_format_t::cbor);
    refuseUnread(bytes);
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
