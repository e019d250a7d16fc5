/*
 * Plain aggregates with memberwise equality, so two values are equal only when every field matches
 * exactly, doubles included. They can be filled by position, which makes the order of the fields
 * part of their contract: reordering them would change such code without an error wherever the
 * types agree.
 */
#pragma once
// The composite property values that component JSON carries, in the shapes the views consume.
#include <QtCore/QDateTime>

#include <chrono>
#include <cstdint>
#include <optional>

namespace cv {

// Alpha sits in the top byte, so the default 0 is fully transparent, not opaque black.
struct Color {
    std::uint32_t value = 0;
    bool operator==(const Color&) const = default;
};

struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Radius {
    double x = 0;
    double y = 0;
    static Radius circular(double r) { return {r, r}; }
    bool operator==(const Radius&) const = default;
};

// The bottom left corner comes before the bottom right one, so the order does not run clockwise.
struct BorderRadius {
    Radius topLeft, topRight, bottomLeft, bottomRight;
    bool operator==(const BorderRadius&) const = default;
};

enum class BorderStyle { none, solid };

// A side left at its defaults is visible: opaque black, one unit wide and solid.
struct BorderSide {
    Color color{0xFF000000};
    double width = 1;
    BorderStyle style = BorderStyle::solid;
    bool operator==(const BorderSide&) const = default;
};

struct Border {
    BorderSide top, right, bottom, left;
    bool operator==(const Border&) const = default;
};

struct Offset {
    double dx = 0;
    double dy = 0;
    bool operator==(const Offset&) const = default;
};

using Duration = std::chrono::microseconds;

enum class Brightness { light, dark };

// An empty field means that no choice was made, which is distinct from false or from either
// brightness.
struct SystemUiOverlayStyle {
    std::optional<Color> systemNavigationBarColor;
    std::optional<Color> systemNavigationBarDividerColor;
    std::optional<bool> systemNavigationBarContrastEnforced;
    std::optional<Color> statusBarColor;
    std::optional<Brightness> statusBarBrightness;
    std::optional<Brightness> statusBarIconBrightness;
    std::optional<bool> systemStatusBarContrastEnforced;
    std::optional<Brightness> systemNavigationBarIconBrightness;
    bool operator==(const SystemUiOverlayStyle&) const = default;
};

} // namespace cv
