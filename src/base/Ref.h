#pragma once
// Intrusive reference counting for the shared payloads of Value (lists, maps, strings, host objects). Values live on
// the one UI thread that runs scripts and builds components (work off it, as a zip's extraction, takes no values),
// so the counts are plain: an atomic count costs a locked instruction at every copy of a value, about a third of a
// script's time where reads copy values.
#include <cstddef>
#include <type_traits>
#include <utility>

namespace base {

class Shared {
public:
    Shared() = default;
    Shared(const Shared&)
        : refs_(0) {}
    Shared& operator=(const Shared&) { return *this; }
    virtual ~Shared() = default;

    void retain() const noexcept { ++refs_; }
    void release() const noexcept {
        if (--refs_ == 0) delete this;
    }
    int useCount() const noexcept { return refs_; }

private:
    mutable int refs_ = 0;
};

// Owning pointer to a Shared; copies share the object.
template <typename T> class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* p) noexcept
        : p_(p) {
        if (p_) p_->retain();
    }
    Ref(const Ref& o) noexcept
        : Ref(o.p_) {}
    Ref(Ref&& o) noexcept
        : p_(std::exchange(o.p_, nullptr)) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) noexcept
        : Ref(o.get()) {}
    ~Ref() {
        if (p_) p_->release();
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }

    // Hands the reference over to the caller, who must release it.
    T* leak() noexcept { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

template <typename T, typename... A> Ref<T> makeRef(A&&... args) {
    return Ref<T>(new T(std::forward<A>(args)...));
}

} // namespace base
