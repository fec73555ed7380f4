// The JSON text of an object: one line, no blanks.

#include "velmora/Object.h"

#include "velmora/Annotation.h"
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

private:
    std::string& m_text;
};

bool needsEscape(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
}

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

// A JSON string: tab, line feed, carriage return, double quote and backslash get their
// two-character escapes, any other control byte a \u escape; every other byte stays as it is.
// The bytes between escapes are found by a plain search and written in one piece.
template <typename Out>
void writeString(Out& out, std::string_view text)
{
    out.put('"');
    std::size_t runStart = 0;
    for (;;) {
        const auto escaped = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(runStart),
                                          text.end(), needsEscape);
        const auto runEnd = static_cast<std::size_t>(escaped - text.begin());
        out.write(text.data() + runStart, static_cast<std::streamsize>(runEnd - runStart));
        if (escaped == text.end()) {
            break;
        }
        writeEscape(out, *escaped);
        runStart = runEnd + 1;
    }
    out.put('"');
}

template <typename Out>
void writeKey(Out& out, std::string_view key)
{
    writeString(out, key);
    out << ':';
}

// A number formatted into a small buffer, the text the stream's default format gives ("%g":
// six significant digits; integers in full), without the stream's number formatting machinery.
template <typename Out, typename Number>
void writeNumber(Out& out, Number value)
{
    char text[32];
    char* end = text;
    if constexpr (std::is_floating_point_v<Number>) {
        end = fmt::format_to(text, "{:g}", value);
    } else {
        end = fmt::format_to(text, "{}", value);
    }
    out.write(text, end - text);
}

// Finite values in the stream's default format (six significant digits); others as null.
template <typename Out>
void writeReal(Out& out, double value)
{
    if (std::isfinite(value)) {
        writeNumber(out, value);
    } else {
        out << "null";
    }
}

// The three keys every object and every stub starts with.
template <typename Out>
void writeIdentity(Out& out, const Object& object)
{
    writeKey(out, "__name");
    writeString(out, object.getName());
    out << ',';
    writeKey(out, "__uuid");
    writeString(out, object.getUuid());
    out << ',';
    writeKey(out, "__type_list");
    out << '[';
    const auto& typeNames = object.getTypeNames();
    for (std::size_t i = 0; i < typeNames.size(); ++i) {
        if (i > 0) {
            out << ',';
        }
        writeString(out, typeNames[i]);
    }
    out << ']';
}

// Writes the annotation's value; false when the value is of no supported shape.
template <typename Out>
bool writeAnnotationValue(Out& out, const Annotation& annotation)
{
    if (annotation.isNumber()) {
        double number;
        try {
            number = annotation.asNumber();
        } catch (const std::exception&) {
            return false;
        }
        writeReal(out, number);
    } else if (annotation.isTrue()) {
        out << "true";
    } else if (annotation.isFalse()) {
        out << "false";
    } else if (annotation.isString()) {
        writeString(out, annotation.asString());
    } else {
        return false;
    }
    return true;
}

template <typename Out>
void writeValue(const Object& writer, Out& out, const Any& value,
                Object::ObjectsBeingWritten& beingWritten, bool writeNested);

template <typename Out>
void writeMembers(const Object& object, Out& out, Object::ObjectsBeingWritten& beingWritten,
                  bool writeNested)
{
    writeIdentity(out, object);
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    for (const auto& [name, value] : entries) {
        out << ',';
        writeKey(out, name);
        writeValue(object, out, value, beingWritten, writeNested);
    }
    for (const auto& annotation : object.getAnnotations()) {
        out << ',';
        writeKey(out, "." + annotation->getKey().text);
        if (!writeAnnotationValue(out, *annotation)) {
            VELMORA_LOG_ERROR("Unexpected annotation value in Object::writeMembersAsJson for {}",
                              object.getName());
            out << "null";
        }
    }
}

template <typename Out>
void writeValue(const Object& writer, Out& out, const Any& value,
                Object::ObjectsBeingWritten& beingWritten, bool writeNested)
{
    switch (value.getKind()) {
    case Any::Kind::Object:
    case Any::Kind::Reference: {
        const auto nested = value.asObject();
        if (!nested) {
            out << "null";
            return;
        }
        out << '{';
        if (writeNested || nested->getUuid().empty()) {
            if (beingWritten.count(nested.get()) > 0) {
                VELMORA_LOG_ERROR("Loop detected for {} in {}", nested->getName(),
                                  writer.getName());
            } else {
                beingWritten.insert(nested.get());
                writeMembers(*nested, out, beingWritten, writeNested);
                beingWritten.erase(nested.get());
            }
        } else {
            writeIdentity(out, *nested);
        }
        out << '}';
        return;
    }
    case Any::Kind::Array: {
        out << '[';
        bool first = true;
        for (const auto& element : value.asArray()) {
            if (!first) {
                out << ',';
            }
            first = false;
            writeValue(writer, out, element, beingWritten, writeNested);
        }
        out << ']';
        return;
    }
    case Any::Kind::Real:
        writeReal(out, value.asReal());
        return;
    case Any::Kind::Int:
        writeNumber(out, value.asInt());
        return;
    case Any::Kind::String:
        writeString(out, value.asString());
        return;
    case Any::Kind::Bool:
        out << (value.asBool() ? "true" : "false");
        return;
    case Any::Kind::Undefined:
        out << "null";
        return;
    }
}

} // namespace

std::string Object::toJson(bool writeNested) const
{
    std::string text;
    StringSink out(text);
    out << '{';
    ObjectsBeingWritten beingWritten{this};
    writeMembers(*this, out, beingWritten, writeNested);
    out << '}';
    return text;
}

void Object::writeMembersAsJson(std::ostream& out, ObjectsBeingWritten& beingWritten,
                                bool writeNested) const
{
    writeMembers(*this, out, beingWritten, writeNested);
}

void Object::writeValueAsJson(const Object& writer, std::ostream& out, const Any& value,
                              ObjectsBeingWritten& beingWritten, bool writeNested)
{
    writeValue(writer, out, value, beingWritten, writeNested);
}

} // namespace velmora::Core
