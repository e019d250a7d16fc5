#pragma once
// Shared ownership for objects that one thread uses: a plain count inside the object instead of std::shared_ptr's
// atomic counts and separate control block, which matters where a pointer is copied at every step (the
// interpreter's variable blocks). A holder works with an incomplete type: it reaches the count through the base.
#include <cstddef>
#include <utility>

namespace base {

// The count of an object that LocalShared holders share; the last holder deletes it.
class LocalCounted {
public:
    LocalCounted() = default;
    LocalCounted(const LocalCounted&) = delete;
    LocalCounted& operator=(const LocalCounted&) = delete;

    void retainLocal() noexcept { ++refs_; }
    // Holders now.
    long localUseCount() const noexcept { return refs_; }
    void releaseLocal() noexcept {
        if (--refs_ == 0) delete this;
    }

protected:
    virtual ~LocalCounted() = default;

private:
    long refs_ = 0;
};

template <typename T> class LocalShared {
public:
    LocalShared() noexcept = default;
    LocalShared(std::nullptr_t) noexcept {}
    // A share of an object whose class derives from LocalCounted; a new object's first holder owns it.
    template <typename U>
    explicit LocalShared(U* object) noexcept
        : p_(object)
        , count_(object) {
        if (count_) count_->retainLocal();
    }
    LocalShared(const LocalShared& o) noexcept
        : p_(o.p_)
        , count_(o.count_) {
        if (count_) count_->retainLocal();
    }
    LocalShared(LocalShared&& o) noexcept
        : p_(std::exchange(o.p_, nullptr))
        , count_(std::exchange(o.count_, nullptr)) {}
    LocalShared& operator=(const LocalShared& o) noexcept {
        LocalShared(o).swap(*this);
        return *this;
    }
    LocalShared& operator=(LocalShared&& o) noexcept {
        LocalShared(std::move(o)).swap(*this);
        return *this;
    }
    ~LocalShared() {
        if (count_) count_->releaseLocal();
    }

    void swap(LocalShared& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(count_, o.count_);
    }
    void reset() noexcept { LocalShared().swap(*this); }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const LocalShared& a, const LocalShared& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const LocalShared& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
    LocalCounted* count_ = nullptr;
};

// A class whose objects hand out shares of themselves.
template <typename T> class EnableLocalShared : public LocalCounted {
public:
    LocalShared<T> shared_from_this() { return LocalShared<T>(static_cast<T*>(this)); }
};

template <typename T, typename... A> LocalShared<T> makeLocalShared(A&&... args) {
    return LocalShared<T>(new T(std::forward<A>(args)...));
}

} // namespace base
