#include "SceneParsing.h"

#include <array>
#include <set>

namespace kvoIO::scene {

namespace {

// The number text spells in place of one that JSON text cannot hold; none for any other text.
std::optional<double> nonFiniteNumber(std::string_view text)
{
    if (text == "inf") {
        return std::numeric_limits<double>::infinity();
    }
    if (text == "-inf") {
        return -std::numeric_limits<double>::infinity();
    }
    if (text == "nan") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return std::nullopt;
}

// Hands a document's members to a DocumentReader as they are parsed: each table entry is parsed
// into one reused Entry, handed over and overwritten by the next; any other member kept is handed
// over as the scalar it is (OTHER for a container, whose content is passed over). Nesting beyond
// scene::maxDepth is refused before the parser descends into it; no tree of anything is built.
class MemberParser : public nlohmann::json_sax<Json> {
public:
    explicit MemberParser(DocumentReader& reader)
        : m_reader(reader)
    {}

    const std::string& error() const { return m_error; }
    bool notObject() const { return m_notObject; }
    std::optional<ReadError>& failure() { return m_failure; }

    bool null() override { return scalar(Scalar()); }
    bool boolean(bool flag) override
    {
        Scalar value(Scalar::Type::BOOLEAN);
        value.flag = flag;
        return scalar(value);
    }
    bool number_integer(number_integer_t number) override
    {
        Scalar value(Scalar::Type::INTEGER);
        value.integer = number;
        return scalar(value);
    }
    bool number_unsigned(number_unsigned_t number) override
    {
        Scalar value(Scalar::Type::UNSIGNED);
        value.whole = number;
        return scalar(value);
    }
    bool number_float(number_float_t number, const string_t&) override
    {
        Scalar value(Scalar::Type::REAL);
        value.real = number;
        return scalar(value);
    }
    bool string(string_t& text) override
    {
        if (m_inEntry && m_depth >= 3) {
            // Into the entry's storage as it is, without a copy of its own.
            if (Scalar* slot = memberValue()) {
                slot->type = Scalar::Type::TEXT;
                slot->text.assign(text);
            } else if (Entry::Member* array = itemArray()) {
                array->addText(text);
            }
            return true;
        }
        Scalar value(Scalar::Type::TEXT);
        if (m_depth == 1 && m_kind == MemberKind::VALUE) {
            value.text = std::move(text);
        }
        return scalar(value);
    }
    bool binary(binary_t&) override { return scalar(Scalar(Scalar::Type::OTHER)); }
    bool start_object(std::size_t size) override { return open(size, true); }
    bool key(string_t& text) override
    {
        if (m_depth == 1) {
            return member(text);
        }
        if (m_inEntry && m_depth == 3 && m_entry.isObject()) {
            m_current = &m_entry.add(text, {});
        }
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t size) override { return open(size, false); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override
    {
        m_error = cut(ex.what());
        return false;
    }

private:
    // A parser's message quotes what it read last, which can be a token of any length: it is
    // cut short, as every message that echoes input is.
    static std::string cut(std::string_view message)
    {
        constexpr std::size_t longest = 200;
        if (message.size() <= longest) {
            return std::string(message);
        }
        return std::string(message.substr(0, longest)) + "\xE2\x80\xA6";
    }

    bool member(const std::string& key)
    {
        if (!m_keys.insert(key).second) {
            m_error = "the document names \"" + cut(key) + "\" twice";
            return false;
        }
        m_key = key;
        m_kind = m_reader.kindOf(key);
        return true;
    }
    // The member whose value a scalar at depth 3 of an entry object is; null elsewhere.
    Scalar* memberValue()
    {
        return m_depth == 3 && m_entry.isObject() ? &m_current->value : nullptr;
    }
    // The array an item inside an entry joins: the current member's at depth 4, the entry's own
    // items at depth 3 of an entry that is an array; null inside an object member, whose content
    // no reader takes.
    Entry::Member* itemArray()
    {
        if (m_depth == 3 && !m_entry.isObject()) {
            return m_entry.items();
        }
        if (m_depth == 4 && m_entry.isObject() && m_current->array) {
            return m_current;
        }
        return nullptr;
    }
    // A table entry begins: parsed into the entry.
    void begin(bool object)
    {
        if (m_depth == 2 && m_kind == MemberKind::TABLE && !m_failure) {
            m_entry.reset(object, object ? ArrayForm{} : m_reader.arrayForm(m_key, {}));
            m_inEntry = true;
        }
    }
    // A table entry is complete when the parser is back at the depth where it began.
    void complete()
    {
        if (m_depth == 2 && m_inEntry) {
            m_inEntry = false;
            deliver([&] { m_reader.entry(m_key, m_entry); });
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
    // A value member is handed over as it begins: a container as OTHER.
    void value(const Scalar& scalar)
    {
        if (m_depth == 1 && m_kind == MemberKind::VALUE) {
            m_reader.value(m_key, scalar);
        }
    }
    bool scalar(const Scalar& value)
    {
        if (m_depth == 0) {
            m_notObject = true;
            return true;
        }
        if (m_inEntry && m_depth >= 3) {
            if (Scalar* slot = memberValue()) {
                *slot = value;
            } else if (Entry::Member* array = itemArray()) {
                array->addItem(value);
            }
            return true;
        }
        tableIsArray(false);
        this->value(value);
        begin(false);
        complete();
        return true;
    }
    bool open(std::size_t size, bool object)
    {
        if (m_depth == 0) {
            m_notObject = !object;
        } else if (m_inEntry && m_depth >= 3) {
            if (m_depth == 3 && m_entry.isObject()) {
                m_current->value = Scalar(Scalar::Type::OTHER);
                if (!object) {
                    m_current->startArray(m_reader.arrayForm(m_key, m_current->key));
                }
            } else if (Entry::Member* array = itemArray()) {
                array->addItem(Scalar(Scalar::Type::OTHER));
            }
        } else {
            tableIsArray(!object);
            value(Scalar(Scalar::Type::OTHER));
            begin(object);
        }
        return enter() && fits(size);
    }
    bool close()
    {
        --m_depth;
        complete();
        if (m_depth == 1 && m_kind == MemberKind::TABLE) {
            deliver([&] { m_reader.tableEnd(m_key); });
        }
        return true;
    }
    // A binary document declares its sizes; no file that is read has more entries than bytes.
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
};

} // namespace

void Entry::Member::startArray(const ArrayForm& arrayForm)
{
    array = true;
    form = arrayForm;
    items.clear();
    reals.clear();
    counts.clear();
    tooLong = false;
    misfit = false;
}

void Entry::Member::addItem(const Scalar& item)
{
    if (tooLong || misfit) {
        return;
    }
    switch (form.kind) {
    case ArrayForm::Kind::SCALARS:
        if (items.size() < form.limit) {
            items.push_back(item);
        } else {
            tooLong = true;
        }
        return;
    case ArrayForm::Kind::REALS:
        if (item.type == Scalar::Type::REAL) {
            reals.push_back(item.real);
        } else if (item.type == Scalar::Type::UNSIGNED) {
            reals.push_back(static_cast<double>(item.whole));
        } else if (item.type == Scalar::Type::INTEGER) {
            reals.push_back(static_cast<double>(item.integer));
        } else {
            misfit = true;
        }
        return;
    case ArrayForm::Kind::COUNTS:
        if (item.type == Scalar::Type::UNSIGNED &&
            item.whole <= std::numeric_limits<std::uint32_t>::max()) {
            counts.push_back(static_cast<std::uint32_t>(item.whole));
        } else {
            misfit = true;
        }
        return;
    }
}

void Entry::Member::addText(std::string_view text)
{
    if (tooLong || misfit) {
        return;
    }
    switch (form.kind) {
    case ArrayForm::Kind::SCALARS: {
        Scalar item(Scalar::Type::TEXT);
        item.text.assign(text);
        addItem(item);
        return;
    }
    case ArrayForm::Kind::REALS:
        if (const auto number = nonFiniteNumber(text)) {
            reals.push_back(*number);
        } else {
            misfit = true;
        }
        return;
    case ArrayForm::Kind::COUNTS:
        misfit = true;
        return;
    }
}

void Entry::reset(bool object, const ArrayForm& items)
{
    m_object = object;
    m_count = 0;
    if (!object) {
        add({}, {}).startArray(items);
    }
}

Entry::Member& Entry::add(const std::string& key, const ArrayForm& form)
{
    if (m_count == m_members.size()) {
        m_members.emplace_back();
    }
    Member& member = m_members[m_count++];
    member.key.assign(key);
    member.value = Scalar();
    member.array = false;
    member.form = form;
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
        if (const auto number = nonFiniteNumber(value.text)) {
            return *number;
        }
        break;
    default:
        break;
    }
    fail(std::string("\"") + key + "\" is not a number");
}

namespace {

// The parser's message with the line and column it gives replaced by those of the document as it
// was written (the parser is handed runs of blanks cut short).
std::string placed(const std::string& message, std::size_t line, std::size_t column)
{
    const auto at = message.find("at line ");
    const auto end = at == std::string::npos ? at : message.find(':', at);
    if (end == std::string::npos) {
        return message;
    }
    return message.substr(0, at) + "at line " + std::to_string(line) + ", column " +
           std::to_string(column) + message.substr(end);
}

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
    std::optional<DocumentBytes::BlankRuns> text;
    bool parsed = false;
    if (format == SceneFormat::TEXT) {
        text.emplace(bytes);
        parsed = Json::sax_parse(text->begin(), DocumentBytes::BlankRuns::end(), &parser,
                                 nlohmann::json::input_format_t::json);
    } else {
        parsed = Json::sax_parse(bytes.begin(), DocumentBytes::end(), &parser,
                                 nlohmann::json::input_format_t::cbor);
    }
    refuseUnread(bytes);
    if (!parsed) {
        if (parser.error().empty()) {
            throw ReadError("the document does not parse");
        }
        throw ReadError(text ? placed(parser.error(), text->line(), text->column())
                             : parser.error());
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
