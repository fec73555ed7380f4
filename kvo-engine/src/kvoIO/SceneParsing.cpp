#include "SceneParsing.h"

#include <array>

namespace kvoIO::scene {

namespace {

// Builds the document as nlohmann's own DOM parser does, but refuses nesting beyond
// scene::maxDepth before the parser descends into it.
class DepthLimitedBuilder : public nlohmann::json_sax<Json> {
public:
    explicit DepthLimitedBuilder(Json& result)
        : m_dom(result, false)
    {}

    const std::string& error() const { return m_error; }

    bool null() override { return m_dom.null(); }
    bool boolean(bool value) override { return m_dom.boolean(value); }
    bool number_integer(number_integer_t value) override { return m_dom.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return m_dom.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override
    {
        return m_dom.number_float(value, text);
    }
    bool string(string_t& value) override { return m_dom.string(value); }
    bool binary(binary_t& value) override { return m_dom.binary(value); }
    bool start_object(std::size_t size) override
    {
        return enter() && fits(size) && m_dom.start_object(size);
    }
    bool key(string_t& value) override { return m_dom.key(value); }
    bool end_object() override
    {
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t size) override
    {
        return enter() && fits(size) && m_dom.start_array(size);
    }
    bool end_array() override
    {
        --m_depth;
        return m_dom.end_array();
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override
    {
        m_error = ex.what();
        return false;
    }

private:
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

    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    std::size_t m_depth = 0;
    std::string m_error;
};

} // namespace

Json parse(std::string_view bytes, SceneFormat format)
{
    Json document;
    DepthLimitedBuilder builder(document);
    bool parsed = false;
    if (format == SceneFormat::TEXT) {
        parsed = Json::sax_parse(bytes.begin(), bytes.end(), &builder);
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
        parsed = Json::sax_parse(body.begin(), body.end(), &builder,
                                 nlohmann::json::input_format_t::cbor);
    }
    if (!parsed) {
        throw ReadError(builder.error().empty() ? "the document does not parse" : builder.error());
    }
    return document;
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
