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

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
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

// How an array member of a table entry is held while the entry is parsed. The reader names the
// form of each key, so that an array takes no more memory than what it is read into: a short
// array's items as they are, up to a known count; a long one's items as the numbers or whole
// numbers it is made of.
struct ArrayForm {
    enum class Kind {
        // At most `limit` items; more mark the array as too long and are not held.
        SCALARS,
        // Numbers, as doubles ("inf", "-inf" and "nan" texts included).
        REALS,
        // Whole numbers up to 2^32 - 1.
        COUNTS,
    };
    Kind kind = Kind::SCALARS;
    std::size_t limit = 0;
};

// One entry of a table as it was parsed: its members by key, each a scalar or an array (documents
// nest no deeper), the array held in the form the reader gave its key. An entry that is itself an
// array (a pair of a pair table) holds its items as one member with an empty key. Entries are
// parsed into the same storage one after the other, so that reading a table allocates nothing per
// entry once the first few are read.
class Entry {
public:
    struct Member {
        std::string key;
        // OTHER for an array (its items below) or an object.
        Scalar value;
        bool array = false;
        ArrayForm form;
        // The items of a SCALARS array, at most `form.limit` of them.
        std::vector<Scalar> items;
        // The items of the other forms.
        std::deque<double> reals;
        std::deque<std::uint32_t> counts;
        // A SCALARS array with more items than its limit.
        bool tooLong = false;
        // An array of another form with an item that is not of its kind.
        bool misfit = false;

        // Makes the member an empty array of the form.
        void startArray(const ArrayForm& arrayForm);
        // The next item of the array, held as its form holds it.
        void addItem(const Scalar& item);
        void addText(std::string_view text);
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

    // Starts the next entry: an object, or any other value (whose items, for an array, go to
    // one member with an empty key, in the form given).
    void reset(bool object, const ArrayForm& items = {});
    bool isObject() const { return m_object; }
    // A member after those before; a key given twice takes the later value, as in a tree.
    Member& add(const std::string& key, const ArrayForm& form);
    // The member that holds the items of an entry that is an array.
    Member* items() { return m_object || m_count == 0 ? nullptr : &m_members.front(); }
    const Member* items() const { return m_object || m_count == 0 ? nullptr : &m_members.front(); }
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
    // A value handed over as the scalar it is (OTHER for a container).
    VALUE,
    // A member that is parsed but not kept.
    SKIPPED,
};

// Takes a document's members as they are parsed, so that no tree of the whole is built.
class DocumentReader {
public:
    virtual ~DocumentReader() = default;

    virtual MemberKind kindOf(const std::string& key) const = 0;
    // How an array member of a table entry under the key is held; for the empty key, how the
    // items of an entry that is an array are held.
    virtual ArrayForm arrayForm(const std::string& table, const std::string& key) const = 0;
    // The next entry of a table, valid until this returns. A ReadError raised here is kept
    // while the rest is parsed: parsing that fails still comes first.
    virtual void entry(const std::string& table, const Entry& entry) = 0;
    // A table whose entries have all been handed over.
    virtual void tableEnd(const std::string& table) = 0;
    virtual void value(const std::string& key, const Scalar& value) = 0;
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
    // An entry of a table of objects, or of arrays when `arrays` is set.
    Fields(const Entry& entry, std::string_view where,
           std::optional<std::size_t> index = std::nullopt, bool arrays = false)
        : m_entry(entry)
        , m_where(where)
        , m_index(index)
    {
        if (!arrays && !entry.isObject()) {
            fail("is not an object");
        }
    }

    [[noreturn]] void fail(const std::string& what) const;

    bool has(const char* key) const { return m_entry.find(key) != nullptr; }
    // The two items of an entry that is a pair.
    std::span<const Scalar> pair() const
    {
        const Entry::Member* items = m_entry.items();
        if (!items || items->tooLong || items->items.size() != 2) {
            fail("is not a pair");
        }
        return items->items;
    }
    const Scalar& at(const char* key) const { return member(key).value; }
    // The items of a SCALARS array (of `size` items unless 0).
    std::span<const Scalar> array(const char* key, std::size_t size = 0) const
    {
        const auto& found = member(key);
        if (found.array && found.tooLong && !size) {
            fail(std::string("\"") + key + "\" has more than " + std::to_string(found.form.limit) +
                 " items");
        }
        if (!found.array || found.tooLong || (size && found.items.size() != size)) {
            failNotArray(key, size);
        }
        return found.items;
    }
    // The numbers of a REALS array (of `size` numbers unless 0).
    const std::deque<double>& numbers(const char* key, std::size_t size = 0) const
    {
        const auto& found = typedArray(key, ArrayForm::Kind::REALS);
        if (found.misfit) {
            fail(std::string("\"") + key + "\" is not a number");
        }
        if (size && found.reals.size() != size) {
            failNotArray(key, size);
        }
        return found.reals;
    }
    // The whole numbers of a COUNTS array, each at most `max`.
    const std::deque<std::uint32_t>& counts(const char* key, std::uint64_t max) const
    {
        const auto& found = typedArray(key, ArrayForm::Kind::COUNTS);
        if (found.misfit || std::any_of(found.counts.begin(), found.counts.end(),
                                        [max](std::uint32_t value) { return value > max; })) {
            failNotCount(key, max);
        }
        return found.counts;
    }
    double real(const Scalar& value, const char* key) const;
    double real(const char* key) const { return real(at(key), key); }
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
            failNotCount(key, max);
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
    [[noreturn]] void failNotArray(const char* key, std::size_t size) const
    {
        fail(std::string("\"") + key + "\" is not an array" +
             (size ? " of " + std::to_string(size) : std::string()));
    }
    [[noreturn]] void failNotCount(const char* key, std::uint64_t max) const
    {
        fail(std::string("\"") + key + "\" is not a whole number up to " + std::to_string(max));
    }
    const Entry::Member& typedArray(const char* key, ArrayForm::Kind kind) const
    {
        const auto& found = member(key);
        if (!found.array || found.form.kind != kind) {
            failNotArray(key, 0);
        }
        return found;
    }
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
