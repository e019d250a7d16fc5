#pragma once
// Shared ownership for objects that one thread uses: plain counts instead of std::shared_ptr's atomic ones, which
// matters where a pointer is copied at every step (the interpreter's variable blocks).
#include <memory>
#include <utility>

namespace base {

#if defined(__GLIBCXX__)
template <typename T> using LocalShared = std::__shared_ptr<T, __gnu_cxx::_S_single>;
template <typename T> using EnableLocalShared = std::__enable_shared_from_this<T, __gnu_cxx::_S_single>;
template <typename T, typename... A> LocalShared<T> makeLocalShared(A&&... args) {
    return std::__make_shared<T, __gnu_cxx::_S_single>(std::forward<A>(args)...);
}
template <typename T, typename Alloc, typename... A> LocalShared<T> allocateLocalShared(const Alloc& alloc, A&&... args) {
    return std::__allocate_shared<T, __gnu_cxx::_S_single>(alloc, std::forward<A>(args)...);
}
#else
template <typename T> using LocalShared = std::shared_ptr<T>;
template <typename T> using EnableLocalShared = std::enable_shared_from_this<T>;
template <typename T, typename... A> LocalShared<T> makeLocalShared(A&&... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
}
template <typename T, typename Alloc, typename... A> LocalShared<T> allocateLocalShared(const Alloc& alloc, A&&... args) {
    return std::allocate_shared<T>(alloc, std::forward<A>(args)...);
}
#endif

} // namespace base
