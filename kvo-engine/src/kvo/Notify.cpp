/*
 * Collects streamed text into one notification record, then hands it to the live captures and to
 * the logger. A Notify emits its record at endRecord or, failing that, on destruction. Each
 * NotifyCapture registers a store in a process-wide list for its lifetime, and the list's mutex is
 * taken before a store's own.
 */
#include "kvo/Notify.h"

#include "velmora/Log.h"

#include <algorithm>
#include <mutex>

namespace kvo {

class NotifyCapture::Store {
public:
    void add(const NotifyRecord& record)
    {
        std::lock_guard lock(m_mutex);
        m_records.push_back(record);
    }
    std::vector<NotifyRecord> records() const
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_records.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<NotifyRecord> m_records;
};

namespace {

// The stores of the captures alive.
struct NotifyCaptures {
    std::mutex mutex;
    std::vector<std::shared_ptr<NotifyCapture::Store>> stores;
};

// A function-local static is built on first use, so captures and notifications made during static
// initialisation find it ready.
NotifyCaptures& notifyCaptures()
{
    static NotifyCaptures captures;
    return captures;
}

} // namespace

// A level out of range is moved to the nearest end, which keeps the later cast to the spdlog level
// within bounds.
Notify::Notify(int level, std::string_view function, int line)
    : m_level(std::clamp(level, static_cast<int>(NOTIFY_TRACE), static_cast<int>(NOTIFY_CRITICAL)))
    , m_function(function)
    , m_line(line)
{}

Notify::~Notify()
{
    *this << endRecord;
}

Notify& Notify::operator<<(EndRecord)
{
    // The destructor streams endRecord too, so this flag keeps a record that was ended explicitly
    // from being sent twice.
    if (m_ended) {
        return *this;
    }
    m_ended = true;
    std::string text = m_text.str();
    // Trailing line breaks are dropped, so "a\n\n" is recorded as "a"; breaks inside the text
    // stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const NotifyRecord record{m_level, m_function, m_line, std::move(text)};
    {
        auto& captures = notifyCaptures();
        std::lock_guard lock(captures.mutex);
        for (const auto& store : captures.stores) {
            store->add(record);
        }
    }
    velmora::log::logger().log(static_cast<spdlog::level::level_enum>(record.level), "{}:{}: {}",
                               record.function, record.line, record.text);
    return *this;
}

NotifyCapture::NotifyCapture()
    : m_store(std::make_shared<Store>())
{
    auto& captures = notifyCaptures();
    std::lock_guard lock(captures.mutex);
    captures.stores.push_back(m_store);
}

NotifyCapture::~NotifyCapture()
{
    auto& captures = notifyCaptures();
    std::lock_guard lock(captures.mutex);
    // Once this returns, no later notification reaches the store.
    std::erase(captures.stores, m_store);
}

std::vector<NotifyRecord> NotifyCapture::records() const
{
    return m_store->records();
}

void NotifyCapture::clear()
{
    m_store->clear();
}

} // namespace kvo
