#pragma once

namespace kit {

// Where text sits vertically inside a field taller than the text: y from -1 (top) to 1 (bottom).
struct TextAlignVertical {
    double y = -1;

    static constexpr TextAlignVertical top() { return {-1}; }
    static constexpr TextAlignVertical center() { return {0}; }
    static constexpr TextAlignVertical bottom() { return {1}; }
    constexpr bool operator==(const TextAlignVertical&) const = default;
};

} // namespace kit
