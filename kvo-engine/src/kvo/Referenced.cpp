/*
 * Gives objects a unique serial, an intrusive reference count and a flag that outlives them to
 * tell whether they are alive.
 */
#include "kvo/Referenced.h"

namespace kvo {
namespace {
std::atomic<std::uint64_t> nextSerial{1};
} // namespace

Referenced::Referenced()
    : m_serial(nextSerial.fetch_add(1, std::memory_order_relaxed))
{}

// A copy is a new object: it draws its own serial and takes nothing from the source.
Referenced::Referenced(const Referenced&)
    : Referenced()
{}

Referenced::~Referenced()
{
    if (m_alive) {
        m_alive->store(false);
    }
}

void Referenced::unref() const
{
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

std::shared_ptr<const std::atomic<bool>> Referenced::getAliveFlag() const
{
    if (!m_alive) {
        m_alive = std::make_shared<std::atomic<bool>>(true);
    }
    return m_alive;
}

} // namespace kvo
