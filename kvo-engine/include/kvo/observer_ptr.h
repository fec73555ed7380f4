#pragma once

#include "kvo/ref_ptr.h"

#include <atomic>
#include <memory>

namespace kvo {

// Non-owning pointer to a kvo::Referenced object that reads as empty once the object is gone.
template <typename T>
class observer_ptr {
public:
    observer_ptr() = default;
    observer_ptr(T* object)
        : m_ptr(object)
        , m_alive(object ? object->getAliveFlag() : nullptr)
    {}
    observer_ptr(const ref_ptr<T>& object)
        : observer_ptr(object.get())
    {}

    T* get() const { return m_alive && m_alive->load() ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    bool valid() const { return get() != nullptr; }
    explicit operator bool() const { return valid(); }
    ref_ptr<T> lock() const { return ref_ptr<T>(get()); }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<const std::atomic<bool>> m_alive;
};

} // namespace kvo
