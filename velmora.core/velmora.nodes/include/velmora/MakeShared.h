#pragma once

#include <memory>
#include <utility>

namespace velmora {

namespace detail {

// Opens the protected constructors of T to std::make_shared and std::allocate_shared and to
// nothing else.
template <class T>
struct SharedAllocated final : T {
    template <class... Args>
    explicit SharedAllocated(Args&&... args)
        : T(std::forward<Args>(args)...)
    {}
};

} // namespace detail

// A new T and its shared-pointer bookkeeping in one allocation, so that reference counting
// touches the object's own memory. For classes that only their factories may construct:
// T's constructors must be at least protected.
template <class T, class... Args>
std::shared_ptr<T> makeShared(Args&&... args)
{
    return std::make_shared<detail::SharedAllocated<T>>(std::forward<Args>(args)...);
}

} // namespace velmora
