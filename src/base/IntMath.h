#pragma once
// 64-bit integer arithmetic that wraps around as the script language's ints do, without undefined behaviour.
#include <cstdint>

namespace base {

constexpr std::int64_t wrapAdd(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapSub(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapMul(std::int64_t a, std::int64_t b) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
constexpr std::int64_t wrapNeg(std::int64_t a) noexcept {
    return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a));
}
// Truncating division (~/); the divisor must not be 0. The lowest value divided by -1 wraps to itself.
constexpr std::int64_t truncDiv(std::int64_t a, std::int64_t b) noexcept {
    return b == -1 ? wrapNeg(a) : a / b;
}
// Remainder with the sign of the dividend (remainder()); the divisor must not be 0.
constexpr std::int64_t truncRem(std::int64_t a, std::int64_t b) noexcept {
    return b == -1 ? 0 : a % b;
}
// Modulo that is never negative (%); the divisor must not be 0.
constexpr std::int64_t euclidMod(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t r = truncRem(a, b);
    if (r >= 0) return r;
    return b < 0 ? wrapSub(r, b) : wrapAdd(r, b);
}
// Shifts take counts of 0 or more; counts of 64 and beyond shift everything out.
constexpr std::int64_t shiftLeft(std::int64_t a, std::int64_t n) noexcept {
    return n >= 64 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << n);
}
constexpr std::int64_t shiftRight(std::int64_t a, std::int64_t n) noexcept {
    return n >= 64 ? (a < 0 ? -1 : 0) : a >> n;
}
constexpr std::int64_t shiftRightUnsigned(std::int64_t a, std::int64_t n) noexcept {
    return n >= 64 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(a) >> n);
}

} // namespace base
