#pragma once

// The engine's message stream: records with a notification level, each written as one line of
// the default logger. A record begins with the debug prefix "<function>:<line>: ", collects what
// is streamed into it and is written when it ends (kvo::endRecord, or when its Notify goes); its
// trailing line ends are dropped, so a record ended by "\n" and kvo::endRecord is still one line.
//
//     kvo::Notify(kvo::NOTIFY_ERROR, "apply", 12) << error.what() << '\n' << kvo::endRecord;
//
// Levels follow the logger's order, 0 (trace) to 5 (critical); a level outside is held to the
// nearer end. A NotifyCapture records the records written while it lives, for tests.

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

enum NotifyLevel : int {
    NOTIFY_TRACE = 0,
    NOTIFY_DEBUG = 1,
    NOTIFY_INFO = 2,
    NOTIFY_WARNING = 3,
    NOTIFY_ERROR = 4,
    NOTIFY_CRITICAL = 5,
};

// Ends the record it is streamed into.
struct EndRecord {};
inline constexpr EndRecord endRecord{};

// One record.
class Notify {
public:
    Notify(int level, std::string_view function, int line);
    // Writes the record when it was not ended.
    ~Notify();
    Notify(const Notify&) = delete;
    Notify& operator=(const Notify&) = delete;

    template <typename T>
    Notify& operator<<(const T& value)
    {
        if (!m_ended) {
            m_text << value;
        }
        return *this;
    }
    // Writes the record; what is streamed afterwards goes nowhere.
    Notify& operator<<(EndRecord);

private:
    int m_level;
    std::string m_function;
    int m_line;
    std::ostringstream m_text;
    bool m_ended = false;
};

// One record as written: its level (held to 0 to 5), where it was tagged, and its text without
// the prefix and the trailing line ends.
struct NotifyRecord {
    int level;
    std::string function;
    int line;
    std::string text;
};

// Records every record written, from any thread, while it lives.
class NotifyCapture {
public:
    NotifyCapture();
    ~NotifyCapture();
    NotifyCapture(const NotifyCapture&) = delete;
    NotifyCapture& operator=(const NotifyCapture&) = delete;

    std::vector<NotifyRecord> records() const;
    void clear();

    class Store;

private:
    std::shared_ptr<Store> m_store;
};

} // namespace kvo
