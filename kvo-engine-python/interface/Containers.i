// The standard containers as far as the engine's objects hand them out: only their names, by
// which the type records of the modules match; what Python sees of one is declared where it is
// bound.

namespace std {
template <class T> class allocator;
template <class T, class A = std::allocator< T > > class vector {
};
template <class K, class V> class unordered_map {
};
template <class T> class shared_ptr;
} // namespace std
