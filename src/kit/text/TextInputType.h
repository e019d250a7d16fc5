#pragma once

#include <optional>

namespace kit {

// The keyboard an input field asks for. Only the number kind uses the two flags; elsewhere they stay unset.
struct TextInputType {
    int index = 0;
    std::optional<bool> signedNumber{};
    std::optional<bool> decimal{};

    static constexpr TextInputType text() { return {0}; }
    static constexpr TextInputType multiline() { return {1}; }
    static constexpr TextInputType numberWithOptions(bool signedNumber = false, bool decimal = false) {
        return {2, signedNumber, decimal};
    }
    static constexpr TextInputType number() { return numberWithOptions(); }
    static constexpr TextInputType phone() { return {3}; }
    static constexpr TextInputType datetime() { return {4}; }
    static constexpr TextInputType emailAddress() { return {5}; }
    static constexpr TextInputType url() { return {6}; }
    static constexpr TextInputType visiblePassword() { return {7}; }
    static constexpr TextInputType name() { return {8}; }
    static constexpr TextInputType streetAddress() { return {9}; }
    // No on-screen keyboard at all.
    static constexpr TextInputType none() { return {10}; }
    constexpr bool operator==(const TextInputType&) const = default;
};

// What the input method's action key says and what pressing it (Enter in a one-line field) does after
// onSubmitted: next and previous move the focus, done, go, search and send give it up unless onEditingComplete
// takes over.
enum class TextInputAction { none, unspecified, done, go, search, send, next, previous, newline };

} // namespace kit
