// The JSON text of an object: one line, no blanks.

#include "velmora/Object.h"

#include "velmora/Annotation.h"
#include "velmora/JsonText.h"
#include "velmora/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velmora::Core {

namespace {

// Appends to a string what a stream's put, write and insertions of characters and texts would
// write there: toJson fills its text without a stream's overhead on every call.
class StringSink {
public:
    explicit StringSink(std::string& text)
        : m_text(text)
    {}
    void put(char c) { m_text.push_back(c); }
    void write(const char* data, std::streamsize size)
    {
        m_text.append(data, static_cast<std::size_t>(size));
    }
    StringSink& operator<<(char c)
    {
        m_text.push_back(c);
        return *this;
    }
    StringSink& operator<<(const char* text)
    {
        m_text.append(text);
        return *this;
    }
    std::string& text() { return m_text; }

private:
    std::string& m_text;
};

template <typename Out>
void writeEscape(Out& out, char c)
{
    switch (c) {
    case '\t':
        out << "\\t";
        return;
    case '\n':
        out << "\\n";
        return;
    case '\r':
        out << "\\r";
        return;
    case '"':
        out << "\\\"";
        return;
    case '\\':
        out << "\\\\";
        return;
    default: {
        char unicodeEscape[7];
        std::snprintf(unicodeEscape, sizeof unicodeEscape, "\\u%04x", static_cast<unsigned>(c));
        out << unicodeEscape;
    }
    }
}

// Appends through `append` (a function of a std::string) to the text a StringSink fills, or
// by way of a string to a stream.
template <typename Out, typename Append>
void appendVia(Out& out, Append&& append)
{
    if constexpr (std::is_same_v<Out, StringSink>) {
        append(out.text());
    } else {
        std::string text;
        append(text);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

// Writes one object, its members and values as JSON text into `out` (a stream, or a
// StringSink), in the form `options` choose. `beingWritten` holds the objects whose members
// are being written (a reference back to one is a loop, cut with a log); with eachObjectOnce
// it keeps every object with a uuid once written, whose later references are stubs.
template <typename Out>
class JsonWriter {
public:
    JsonWriter(Out& out, const JsonOptions& options, Object::ObjectsBeingWritten& beingWritten)
        : m_out(out)
        , m_options(options)
        , m_beingWritten(beingWritten)
    {}

    void writeMembers(const Object& object)
    {
        writeIdentity(object);
        std::vector<std::pair<std::string, Any>> entries;
        object.extractEntriesTo(entries);
        for (const auto& [name, value] : entries) {
            m_out << ',';
            writeKey(name);
            writeValue(object, value);
        }
        for (const auto& annotation : object.getAnnotations()) {
            m_out << ',';
            writeKey("." + annotation->getKey().text);
            if (!writeAnnotationValue(*annotation)) {
                VELMORA_LOG_ERROR(
                    "Unexpected annotation value in Object::writeMembersAsJson for {}",
                    object.getName());
                m_out << "null";
            }
        }
    }

    void writeValue(const Object& writer, const Any& value)
    {
        switch (value.getKind()) {
        case Any::Kind::Object:
        case Any::Kind::Reference:
            writeNestedObject(writer, value.asObject().get());
            return;
        case Any::Kind::Array: {
            m_out << '[';
            bool first = true;
            for (const auto& element : value.asArray()) {
                if (!first) {
                    m_out << ',';
                }
                first = false;
                writeValue(writer, element);
            }
            m_out << ']';
            return;
        }
        case Any::Kind::Real:
            writeReal(value.asReal());
            return;
        case Any::Kind::Int:
            writeNumber(value.asInt());
            return;
        case Any::Kind::String:
            writeString(value.asString());
            return;
        case Any::Kind::Bool:
            m_out << (value.asBool() ? "true" : "false");
            return;
        case Any::Kind::Undefined:
            m_out << "null";
            return;
        }
    }

private:
    void writeNestedObject(const Object& writer, const Object* nested)
    {
        if (!nested) {
            m_out << "null";
            return;
        }
        m_out << '{';
        const bool hasUuid = !nested->getUuid().empty();
        const bool once = m_options.eachObjectOnce && hasUuid;
        if (m_options.writeNested || !hasUuid) {
            if (m_beingWritten.count(nested) == 0) {
                m_beingWritten.insert(nested);
                writeMembers(*nested);
                if (!once) {
                    m_beingWritten.erase(nested);
                }
            } else if (once) {
                writeIdentity(*nested);
            } else {
                VELMORA_LOG_ERROR("Loop detected for {} in {}", nested->getName(),
                                  writer.getName());
            }
        } else {
            writeIdentity(*nested);
        }
        m_out << '}';
    }

    // A JSON string. With replaceInvalidUtf8 as json::appendString writes it; else tab, line
    // feed, carriage return, double quote and backslash get their two-character escapes, any
    // other control byte a \u escape, and every other byte stays as it is. The bytes between
    // escapes are found by a plain search and written in one piece.
    void writeString(std::string_view text)
    {
        if (m_options.replaceInvalidUtf8) {
            appendVia(m_out, [text](std::string& out) { json::appendString(out, text); });
            return;
        }
        m_out.put('"');
        std::size_t runStart = 0;
        for (;;) {
            const auto escaped = std::find_if(
                text.begin() + static_cast<std::ptrdiff_t>(runStart), text.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
                });
            const auto runEnd = static_cast<std::size_t>(escaped - text.begin());
            m_out.write(text.data() + runStart, static_cast<std::streamsize>(runEnd - runStart));
            if (escaped == text.end()) {
                break;
            }
            runStart = runEnd + 1;
            writeEscape(m_out, *escaped);
        }
        m_out.put('"');
    }

    void writeKey(std::string_view key)
    {
        writeString(key);
        m_out << ':';
    }

    // A number formatted into a small buffer without the stream's number formatting machinery:
    // integers in full, reals in the stream's default format ("%g": six significant digits).
    template <typename Number>
    void writeNumber(Number value)
    {
        char text[32];
        char* end = text;
        if constexpr (std::is_floating_point_v<Number>) {
            end = fmt::format_to(text, "{:g}", value);
        } else {
            end = fmt::format_to(text, "{}", value);
        }
        m_out.write(text, end - text);
    }

    // With exactReals as json::appendReal writes it; else finite values by writeNumber and
    // others as null.
    void writeReal(double value)
    {
        if (m_options.exactReals) {
            appendVia(m_out, [value](std::string& out) { json::appendReal(out, value); });
        } else if (std::isfinite(value)) {
            writeNumber(value);
        } else {
            m_out << "null";
        }
    }

    // The three keys every object and every stub starts with.
    void writeIdentity(const Object& object)
    {
        writeKey("__name");
        writeString(object.getName());
        m_out << ',';
        writeKey("__uuid");
        writeString(object.getUuid());
        m_out << ',';
        writeKey("__type_list");
        m_out << '[';
        const auto& typeNames = object.getTypeNames();
        for (std::size_t i = 0; i < typeNames.size(); ++i) {
            if (i > 0) {
                m_out << ',';
            }
            writeString(typeNames[i]);
        }
        m_out << ']';
    }

    // Writes the annotation's value; false when the value is of no supported shape.
    bool writeAnnotationValue(const Annotation& annotation)
    {
        if (annotation.isNumber()) {
            double number;
            try {
                number = annotation.asNumber();
            } catch (const std::exception&) {
                return false;
            }
            writeReal(number);
        } else if (annotation.isTrue()) {
            m_out << "true";
        } else if (annotation.isFalse()) {
            m_out << "false";
        } else if (annotation.isString()) {
            writeString(annotation.asString());
        } else {
            return false;
        }
        return true;
    }

    Out& m_out;
    const JsonOptions& m_options;
    Object::ObjectsBeingWritten& m_beingWritten;
};

} // namespace

std::string Object::toJson(bool writeNested) const
{
    return toJson(JsonOptions{.writeNested = writeNested});
}

std::string Object::toJson(const JsonOptions& options) const
{
    std::string text;
    StringSink out(text);
    out << '{';
    ObjectsBeingWritten beingWritten{this};
    JsonWriter(out, options, beingWritten).writeMembers(*this);
    out << '}';
    return text;
}

void Object::writeMembersAsJson(std::ostream& out, ObjectsBeingWritten& beingWritten,
                                bool writeNested) const
{
    const JsonOptions options{.writeNested = writeNested};
    JsonWriter(out, options, beingWritten).writeMembers(*this);
}

void Object::writeValueAsJson(const Object& writer, std::ostream& out, const Any& value,
                              ObjectsBeingWritten& beingWritten, bool writeNested)
{
    const JsonOptions options{.writeNested = writeNested};
    JsonWriter(out, options, beingWritten).writeValue(writer, value);
}

} // namespace velmora::Core
