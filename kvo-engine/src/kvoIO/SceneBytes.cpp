/*
 * Loads a stream into one reused block and copies bytes out of it; both methods move the same
 * m_next and m_stop, so a refill overwrites the bytes handed out before it.
 */
#include "SceneBytes.h"

#include <algorithm>
#include <cstring>

namespace kvoIO::scene {

bool DocumentBytes::refill()
{
    if (!m_in || m_failed) {
        return false;
    }
    // One byte beyond the limit tells a stream that holds more.
    const auto wanted = std::min(blockBytes, m_left + 1);
    m_in->read(m_block.get(), static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::size_t>(m_in->gcount());
    // With a limit of 10, a stream of 11 bytes gives got 11 and fails; one of 10 passes, and the
    // next refill asks for 1 byte and gets none.
    if (m_in->bad() || got > m_left) {
        m_failed = true;
        return false;
    }
    m_left -= got;
    m_next = m_block.get();
    m_stop = m_next + got;
    return got != 0;
}

std::size_t DocumentBytes::take(char* out, std::size_t count)
{
    std::size_t taken = 0;
    while (taken < count && !atEnd()) {
        const auto step = std::min(count - taken, static_cast<std::size_t>(m_stop - m_next));
        std::memcpy(out + taken, m_next, step);
        m_next += step;
        taken += step;
    }
    return taken;
}

} // namespace kvoIO::scene
