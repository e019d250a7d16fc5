#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <utility>

namespace kit {

// An optional value held outside its holder and shared, unchanged, by the holder's copies: for large fields that most
// holders leave unset, so that an unset one costs a pointer instead of the whole value. Read as std::optional is.
template <class T> class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    template <class U = T>
        requires(!std::same_as<std::remove_cvref_t<U>, SharedOptional> &&
                 !std::same_as<std::remove_cvref_t<U>, std::optional<T>> && std::constructible_from<T, U &&>)
    SharedOptional(U&& value)
        : value_(std::make_shared<const T>(std::forward<U>(value))) {}
    SharedOptional(const std::optional<T>& value) {
        if (value) value_ = std::make_shared<const T>(*value);
    }
    SharedOptional(std::optional<T>&& value) {
        if (value) value_ = std::make_shared<const T>(std::move(*value));
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    template <class U> T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    std::optional<T> toOptional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
    void reset() { value_.reset(); }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
        if (a.value_ == b.value_) return true;
        return a.value_ && b.value_ && *a.value_ == *b.value_;
    }

private:
    std::shared_ptr<const T> value_{};
};

} // namespace kit
