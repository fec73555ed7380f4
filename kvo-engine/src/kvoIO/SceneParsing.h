#pragma once

// Reading a scene document: parsing its bytes member by member with nesting cut off, each table
// entry into reused flat storage, and typed access to the members of the entries, every failure
// raised as a ReadError that names the entry.

#include "SceneBytes.h"
#include "SceneDocument.h"
#include "kvoIO/SceneFile.h"

#include "kvo/Frame.h"
#include "kvo/Name.h"
#include "kvo/Quat.h"
#include "kvo/Uuid.h"
#include "kvo/Vec3.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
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

// A value of a table entry's member, or an item of a member that is an array. Containers have
// no place here: a member that is one (or an item that is binary data) is of type OTHER, as no
// member the reader takes holds one.
struct Scalar {
    enum class Type {
        NONE,
        BOOLEAN,
        INTEGER,
        UNSIGNED,
        REAL,
        TEXT,
        OTHER,
    };
    explicit Scalar(Type of = Type::NONE)
        : type(of)
    {}

    Type type;
    bool flag = false;
    std::int64_t integer = 0;
    std::uint64_t whole = 0;
    double real = 0.0;
    std::string text;
};

// The scalar of a value of the document tree (OTHER for a container or binary data).
Scalar scalarOf(const Json& value);

// One entry of a table as it was parsed: its members by key, each a scalar or an array of
// scalars (documents nest no deeper). Entries are parsed into the same storage one after the
// other, so that reading a table allocates nothing per entry once the first few are read.
class Entry {
public:
    struct Member {
        std::string key;
        // OTHER for an array (its items below) or an object.
        Scalar value;
        bool array = false;
        std::vector<Scalar> items;
    };

    Entry() = default;
    // A copy holds the members in use only: an entry kept until the tables it refers to are
    // read takes no more memory than it needs.
    Entry(const Entry& other)
        : m_object(other.m_object)
        , m_count(other.m_count)
        , m_members(other.m_members.begin(),
                    other.m_members.begin() + static_cast<std::ptrdiff_t>(other.m_count))
    {}
    Entry(Entry&&) = default;
    Entry& operator=(const Entry&) = delete;
    Entry& operator=(Entry&&) = default;

    // Starts the next entry: an object, or any other value (which no reader takes).
    void reset(bool object)
    {
        m_object = object;
        m_count = 0;
    }
    bool isObject() const { return m_object; }
    // A member after those before; a key given twice takes the later value, as in a tree.
    Member& add(const std::string& key);
    // The last member of the key; null for none.
    const Member* find(std::string_view key) const;

private:
    bool m_object = false;
    // The members in use; those beyond keep their storage for the next entry.
    std::size_t m_count = 0;
    std::vector<Member> m_members;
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
    // The next entry of a table, valid until this returns. A ReadError raised here is kept
    // while the rest is parsed: parsing that fails still comes first.
    virtual void entry(const std::string& table, const Entry& entry) = 0;
    // A table whose entries have all been handed over.
    virtual void tableEnd(const std::string& table) = 0;
    virtual void value(const std::string& key, Json value) = 0;
};

// Parses the document in the given form into `reader`. Raises ReadError when it does not
// parse, nests too deep, is no object or names a member twice. Returns the first ReadError that
// `reader` raised (after which it is handed no more entries or table ends), if any.
// A stream that fails, or holds more than its limit, is refused for that.
std::optional<ReadError> parse(DocumentBytes& bytes, SceneFormat format, DocumentReader& reader);

// Typed access to the members of one entry; every failure names the entry: `where`, followed
// by "[index]" when an index is given.
class Fields {
public:
    Fields(const Entry& entry, std::string_view where,
           std::optional<std::size_t> index = std::nullopt)
        : m_entry(entry)
        , m_where(where)
        , m_index(index)
    {
        if (!entry.isObject()) {
            fail("is not an object");
        }
    }

    [[noreturn]] void fail(const std::string& what) const;

    bool has(const char* key) const { return m_entry.find(key) != nullptr; }
    const Scalar& at(const char* key) const { return member(key).value; }
    std::span<const Scalar> array(const char* key, std::size_t size = 0) const
    {
        const auto& found = member(key);
        if (!found.array || (size && found.items.size() != size)) {
            fail(std::string("\"") + key + "\" is not an array" +
                 (size ? " of " + std::to_string(size) : std::string()));
        }
        return found.items;
    }
    double real(const Scalar& value, const char* key) const;
    double real(const char* key) const { return real(at(key), key); }
    // The numbers of an array (of `size` numbers unless 0) into `values`, whose storage a
    // reader keeps from entry to entry.
    void reals(const char* key, std::size_t size, std::vector<double>& values) const
    {
        const auto items = array(key, size);
        values.clear();
        for (const auto& item : items) {
            values.push_back(real(item, key));
        }
    }
    std::vector<double> reals(const char* key) const
    {
        std::vector<double> values;
        reals(key, 0, values);
        return values;
    }
    template <std::size_t N>
    std::array<double, N> reals(const char* key) const
    {
        const auto items = array(key, N);
        std::array<double, N> values{};
        for (std::size_t i = 0; i < N; ++i) {
            values[i] = real(items[i], key);
        }
        return values;
    }
    kvo::Vec3 vec(const char* key) const
    {
        const auto v = reals<3>(key);
        return {v[0], v[1], v[2]};
    }
    kvo::Quat quat(const char* key) const
    {
        const auto q = reals<4>(key);
        return {q[0], q[1], q[2], q[3]};
    }
    std::uint64_t count(const Scalar& value, const char* key,
                        std::uint64_t max = std::numeric_limits<std::uint32_t>::max()) const
    {
        if (value.type != Scalar::Type::UNSIGNED || value.whole > max) {
            fail(std::string("\"") + key + "\" is not a whole number up to " + std::to_string(max));
        }
        return value.whole;
    }
    std::uint64_t count(const char* key,
                        std::uint64_t max = std::numeric_limits<std::uint32_t>::max()) const
    {
        return count(at(key), key, max);
    }
    bool flag(const char* key) const
    {
        const auto& value = at(key);
        if (value.type != Scalar::Type::BOOLEAN) {
            fail(std::string("\"") + key + "\" is not true or false");
        }
        return value.flag;
    }
    const std::string& text(const Scalar& value, const char* key) const
    {
        if (value.type != Scalar::Type::TEXT) {
            fail(std::string("\"") + key + "\" is not a string");
        }
        return value.text;
    }
    const std::string& text(const char* key) const { return text(at(key), key); }
    kvo::Name name() const { return kvo::Name(text("name")); }
    // The uuid text of a reference, or null for null.
    const std::string* reference(const char* key) const
    {
        const auto& value = at(key);
        if (value.type == Scalar::Type::NONE) {
            return nullptr;
        }
        return &text(value, key);
    }
    void frame(kvo::Frame& frame, const char* rotate = "rotate",
               const char* translate = "translate") const
    {
        frame.setLocalRotate(quat(rotate));
        frame.setLocalTranslate(vec(translate));
    }

private:
    const Entry::Member& member(const char* key) const
    {
        const auto* found = m_entry.find(key);
        if (!found) {
            fail(std::string("has no \"") + key + "\"");
        }
        return *found;
    }

    const Entry& m_entry;
    std::string_view m_where;
    std::optional<std::size_t> m_index;
};

// The uuid of lowercase 8-4-4-4-12 text, or none for any other text.
std::optional<kvo::Uuid> parseUuid(const std::string& text);

} // namespace kvoIO::scene
