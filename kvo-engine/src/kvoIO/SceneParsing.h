#pragma once

// Reading a scene document: parsing its bytes member by member with nesting cut off, and typed access to the
// members of its objects, every failure raised as a ReadError that names the object.

#include "SceneDocument.h"
#include "kvoIO/SceneFile.h"

#include "kvo/Frame.h"
#include "kvo/Name.h"
#include "kvo/Quat.h"
#include "kvo/Uuid.h"
#include "kvo/Vec3.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kvoIO::scene {

// Why a document is refused.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a document's top-level members are to the one who reads it.
enum class MemberKind {
    // An array whose entries are handed over one at a time, each as soon as it is parsed.
    TABLE,
    // A value handed over whole.
    VALUE,
    // A member that is parsed but not kept.
    SKIPPED,
};

// Takes a document's members as they are parsed, so that no tree of the whole is built.
class DocumentReader {
public:
    virtual ~DocumentReader() = default;

    virtual MemberKind kindOf(const std::string& key) const = 0;
    // The next entry of a table; may take the value. A ReadError raised here is kept
    // while the rest is parsed: parsing that fails still comes first.
    virtual void entry(const std::string& table, Json& value) = 0;
    // A table whose entries have all been handed over.
    virtual void tableEnd(const std::string& table) = 0;
    virtual void value(const std::string& key, Json value) = 0;
};

// Parses the document in the given form into `reader`. Raises ReadError when it does not
// parse, nests too deep, is no object or names a member twice. Returns the first ReadError that
// `reader` raised (after which it is handed no more entries or table ends), if any.
std::optional<ReadError> parse(std::string_view bytes, SceneFormat format, DocumentReader& reader);

// Typed access to the members of one object of the document; every failure names the object.
class Fields {
public:
    Fields(const Json& object, std::string where)
        : m_object(object)
        , m_where(std::move(where))
    {
        if (!object.is_object()) {
            fail("is not an object");
        }
    }

    [[noreturn]] void fail(const std::string& what) const { throw ReadError(m_where + " " + what); }

    bool has(const char* key) const { return m_object.contains(key); }
    const Json& at(const char* key) const
    {
        const auto found = m_object.find(key);
        if (found == m_object.end()) {
            fail(std::string("has no \"") + key + "\"");
        }
        return *found;
    }
    const Json& array(const char* key, std::size_t size = 0) const
    {
        const auto& value = at(key);
        if (!value.is_array() || (size && value.size() != size)) {
            fail(std::string("\"") + key + "\" is not an array" +
                 (size ? " of " + std::to_string(size) : std::string()));
        }
        return value;
    }
    double real(const Json& value, const char* key) const
    {
        if (value.is_number()) {
            return value.get<double>();
        }
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            if (text == "inf") {
                return std::numeric_limits<double>::infinity();
            }
            if (text == "-inf") {
                return -std::numeric_limits<double>::infinity();
            }
            if (text == "nan") {
                return std::numeric_limits<double>::quiet_NaN();
            }
        }
        fail(std::string("\"") + key + "\" is not a number");
    }
    double real(const char* key) const { return real(at(key), key); }
    std::vector<double> reals(const char* key, std::size_t size = 0) const
    {
        std::vector<double> values;
        for (const auto& value : array(key, size)) {
            values.push_back(real(value, key));
        }
        return values;
    }
    kvo::Vec3 vec(const char* key) const
    {
        const auto v = reals(key, 3);
        return {v[0], v[1], v[2]};
    }
    kvo::Quat quat(const char* key) const
    {
        const auto q = reals(key, 4);
        return {q[0], q[1], q[2], q[3]};
    }
    std::uint64_t count(const Json& value, const char* key,
                        std::uint64_t max = std::numeric_limits<std::uint32_t>::max()) const
    {
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() > max) {
            fail(std::string("\"") + key + "\" is not a whole number up to " + std::to_string(max));
        }
        return value.get<std::uint64_t>();
    }
    std::uint64_t count(const char* key,
                        std::uint64_t max = std::numeric_limits<std::uint32_t>::max()) const
    {
        return count(at(key), key, max);
    }
    bool flag(const char* key) const
    {
        const auto& value = at(key);
        if (!value.is_boolean()) {
            fail(std::string("\"") + key + "\" is not true or false");
        }
        return value.get<bool>();
    }
    const std::string& text(const Json& value, const char* key) const
    {
        if (!value.is_string()) {
            fail(std::string("\"") + key + "\" is not a string");
        }
        return value.get_ref<const std::string&>();
    }
    const std::string& text(const char* key) const { return text(at(key), key); }
    kvo::Name name() const { return kvo::Name(text("name")); }
    // The uuid text of a reference, or none for null.
    std::optional<std::string> reference(const char* key) const
    {
        const auto& value = at(key);
        if (value.is_null()) {
            return std::nullopt;
        }
        return text(value, key);
    }
    void frame(kvo::Frame& frame, const char* rotate = "rotate",
               const char* translate = "translate") const
    {
        frame.setLocalRotate(quat(rotate));
        frame.setLocalTranslate(vec(translate));
    }

private:
    const Json& m_object;
    std::string m_where;
};

// The uuid of lowercase 8-4-4-4-12 text, or none for any other text.
std::optional<kvo::Uuid> parseUuid(const std::string& text);

} // namespace kvoIO::scene
