#pragma once
// Measuring, styling and drawing every text of a chart: laid out left to right, centred, without a width limit,
// and rotated about an anchor by whole degrees.

#include "kit/text/TextStyle.h"

#include <array>
#include <optional>

namespace kit {
class Canvas;
}

namespace charts {

// Single precision, as the rotation of text bounds is done.
struct Vector2 {
    float x = 0;
    float y = 0;
};

// Entries (cos a, sin a, -sin a, cos a) in column order.
struct Matrix2 {
    std::array<float, 4> m{1, 0, 0, 1};
    static Matrix2 rotation(double radians);
    Vector2 operator*(Vector2 v) const { return {m[0] * v.x + m[2] * v.y, m[1] * v.x + m[3] * v.y}; }
};

// The number of lines: the parts split at "\n" when the text holds one, else 1.
int getMaxLinesContent(const std::optional<QString>& text);

// The laid-out size; with an angle, the size of the rotated text's bounding box.
kit::Size measureText(const QString& text, const kit::TextStyle& style, std::optional<int> angle = {});

// The bounding box, about the centre, of a box of `size` rotated by `angle` degrees.
kit::Rect rotatedTextSize(kit::Size size, int angle);

kit::Offset transform(const Matrix2& matrix, kit::Offset point);
Vector2 offsetToVector2(kit::Offset point);
kit::Offset vector2ToOffset(Vector2 v);

// Draws with its top-left corner on `point`, or, for an angle of 1 or more, rotated and centred on it.
void drawText(kit::Canvas& canvas, const QString& text, kit::Offset point, const kit::TextStyle& style,
              std::optional<int> angle = {});

struct TextStyleArgs {
    std::optional<kit::Color> fontColor{};
    std::optional<QString> fontFamily{};
    std::optional<double> fontSize{};
    std::optional<kit::FontStyle> fontStyle{};
    std::optional<kit::FontWeight> fontWeight{};
    std::optional<bool> takeFontColorValue{};
};

// The style with the arguments filling what it leaves open; the colour is `fontColor` when the style has none or
// `takeFontColorValue` is true.
kit::TextStyle getTextStyle(const std::optional<kit::TextStyle>& textStyle, const TextStyleArgs& args);

} // namespace charts
