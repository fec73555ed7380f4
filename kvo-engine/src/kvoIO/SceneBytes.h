#pragma once

// The bytes of a scene document as the parser takes them: all of them in memory, or read from
// a stream a block at a time, so that reading a file makes no copy of the whole of it.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <iterator>
#include <memory>
#include <string_view>

namespace kvoIO::scene {

// What an iterator over a document's bytes says of itself, and its step that answers where it
// was.
template <typename Derived>
class ByteIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Derived operator++(int)
    {
        auto before = static_cast<Derived&>(*this);
        ++static_cast<Derived&>(*this);
        return before;
    }
};

class DocumentBytes {
public:
    explicit DocumentBytes(std::string_view bytes)
        : m_next(bytes.data())
        , m_stop(bytes.data() + bytes.size())
    {}
    // At most `limit` bytes of the stream; a stream that holds more, or fails, has failed().
    DocumentBytes(std::istream& in, std::size_t limit)
        : m_in(&in)
        , m_left(limit)
        , m_block(new char[blockBytes])
    {}

    bool atEnd() { return m_next == m_stop && !refill(); }
    // Copies up to `count` bytes to `out`; how many there were.
    std::size_t take(char* out, std::size_t count);
    // The stream could not be read to its end, or held more than the limit.
    bool failed() const { return m_failed; }

    // The rest of the bytes, handed to one iterator that the parser advances (no other use of
    // the bytes may follow). It holds its place itself, as a pointer into memory would be held,
    // and loads the next block when it steps past the last byte of one: `end()` is reached with
    // the last byte of all.
    class Iterator : public ByteIterator<Iterator> {
    public:
        using ByteIterator<Iterator>::operator++;
        Iterator() = default;
        explicit Iterator(DocumentBytes* bytes)
            : m_next(bytes->m_next)
            , m_stop(bytes->m_stop)
            , m_bytes(bytes)
        {
            if (m_next == m_stop) {
                load();
            }
        }
        reference operator*() const { return *m_next; }
        Iterator& operator++()
        {
            if (++m_next == m_stop) {
                load();
            }
            return *this;
        }
        bool operator==(const Iterator& other) const
        {
            return (m_next == m_stop) == (other.m_next == other.m_stop);
        }

    private:
        void load()
        {
            if (m_bytes->refill()) {
                m_next = m_bytes->m_next;
                m_stop = m_bytes->m_stop;
            }
        }

        const char* m_next = nullptr;
        const char* m_stop = nullptr;
        DocumentBytes* m_bytes = nullptr;
    };
    Iterator begin() { return Iterator(this); }
    static Iterator end() { return Iterator(); }

    class BlankRuns;

private:
    // A block fits the second-level cache, where it is read again as it is parsed.
    static constexpr std::size_t blockBytes = std::size_t{64} << 10;
    // Reads the next block; false at the end of the bytes.
    bool refill();

    const char* m_next = nullptr;
    const char* m_stop = nullptr;
    std::istream* m_in = nullptr;
    // The bytes the limit still allows.
    std::size_t m_left = 0;
    std::unique_ptr<char[]> m_block;
    bool m_failed = false;
};

// The bytes of a JSON text handed to the parser with each run of blanks outside strings cut to
// its first blank: the parser keeps every byte it reads since its last token, which for a run of
// blanks would be all of them. Counts the lines and columns of the bytes in the document's own
// terms, for messages.
class DocumentBytes::BlankRuns {
public:
    explicit BlankRuns(DocumentBytes& bytes)
        : m_next(&bytes)
    {}

    class Iterator : public ByteIterator<Iterator> {
    public:
        using ByteIterator<Iterator>::operator++;
        Iterator() = default;
        explicit Iterator(BlankRuns* runs)
            : m_runs(runs)
        {}
        reference operator*() const { return *m_runs->m_next; }
        Iterator& operator++()
        {
            m_runs->advance();
            return *this;
        }
        bool operator==(const Iterator& other) const { return position() == other.position(); }

    private:
        DocumentBytes::Iterator position() const
        {
            return m_runs ? m_runs->m_next : DocumentBytes::end();
        }

        BlankRuns* m_runs = nullptr;
    };
    Iterator begin() { return Iterator(this); }
    static Iterator end() { return Iterator(); }

    // Where the last byte handed over stands: line and column from 1.
    std::size_t line() const { return m_line; }
    std::size_t column() const { return m_column; }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void count(char c)
    {
        if (c == '\n') {
            ++m_line;
            m_column = 0;
        } else {
            ++m_column;
        }
    }
    void advance()
    {
        const char c = *m_next;
        count(c);
        if (m_inString) {
            if (m_escaped) {
                m_escaped = false;
            } else if (c == '\\') {
                m_escaped = true;
            } else if (c == '"') {
                m_inString = false;
            }
        } else if (c == '"') {
            m_inString = true;
        }
        ++m_next;
        if (!m_inString && isBlank(c)) {
            for (; m_next != DocumentBytes::end() && isBlank(*m_next); ++m_next) {
                count(*m_next);
            }
        }
    }

    DocumentBytes::Iterator m_next;
    std::size_t m_line = 1;
    std::size_t m_column = 0;
    bool m_inString = false;
    bool m_escaped = false;
};

} // namespace kvoIO::scene
