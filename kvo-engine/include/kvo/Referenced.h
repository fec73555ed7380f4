#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace kvo {

// Base of every engine object: an intrusive reference count, a creation serial that orders
// objects deterministically (never their addresses), and the liveness flag observers share.
class Referenced {
public:
    Referenced();
    // A copy is a new object: its own serial, no references, no observers.
    Referenced(const Referenced&);
    Referenced& operator=(const Referenced&) { return *this; }

    void ref() const { m_count.fetch_add(1, std::memory_order_relaxed); }
    void unref() const;
    int referenceCount() const { return m_count.load(std::memory_order_relaxed); }

    // Increasing in creation order over the whole process.
    std::uint64_t getSerial() const { return m_serial; }

    // Shared with observer pointers; false once the object is destroyed.
    std::shared_ptr<const std::atomic<bool>> getAliveFlag() const;

protected:
    virtual ~Referenced();

private:
    mutable std::atomic<int> m_count{0};
    std::uint64_t m_serial;
    mutable std::shared_ptr<std::atomic<bool>> m_alive;
};

} // namespace kvo
