#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace kit {

// Any callable but a FunctionRef itself, which is copied instead.
template <class F, class Self, class R, class... Args>
concept RefersToCallable = !std::is_same_v<std::remove_cvref_t<F>, Self> && std::is_invocable_r_v<R, F&, Args...>;

// A callable passed down a call and used only during it: a pointer to it and one to its call, with nothing to make,
// copy or drop, as tree walks over every object of a frame want.
template <class Signature> class FunctionRef;

template <class R, class... Args> class FunctionRef<R(Args...)> {
public:
    template <RefersToCallable<FunctionRef, R, Args...> F>
    FunctionRef(F&& f) noexcept
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f))))
        , call_([](void* o, Args... args) -> R {
            return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
        }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void*, Args...);
};

} // namespace kit
