#pragma once

// Interpolation of the composite values that animations move between: decorations, transforms, text styles.
// Parts that cannot be blended (images, gradients, shapes, font families ...) switch halfway.

#include "kit/painting/Decoration.h"
#include "kit/rendering/RenderProxyBox.h"

#include <optional>

namespace kit {

struct TextStyle;

// An absent colour reads as the other one fully transparent, so a colour fades in or out.
std::optional<Color> lerpColor(const std::optional<Color>& a, const std::optional<Color>& b, double t);
BorderSide lerpBorderSide(const BorderSide& a, const BorderSide& b, double t);
Border lerpBorder(const Border& a, const Border& b, double t);
BoxShadow lerpBoxShadow(const BoxShadow& a, const BoxShadow& b, double t);
// Shadows pair up by position; one without a partner grows from or shrinks to nothing.
std::vector<BoxShadow> lerpBoxShadows(const std::vector<BoxShadow>& a, const std::vector<BoxShadow>& b, double t);
BoxDecoration lerpBoxDecoration(const BoxDecoration& a, const BoxDecoration& b, double t);
// Rounded and plain rectangles blend their corners and sides; other kinds switch halfway.
ShapeBorder lerpShapeBorder(const ShapeBorder& a, const ShapeBorder& b, double t);
ShapeDecoration lerpShapeDecoration(const ShapeDecoration& a, const ShapeDecoration& b, double t);
// Decorations of one kind blend; of different kinds they switch halfway.
Decoration lerpDecoration(const Decoration& a, const Decoration& b, double t);
// As lerpValue of two optional values: only two present decorations blend, else the second one shows at once.
std::optional<Decoration> lerpDecoration(const std::optional<Decoration>& a, const std::optional<Decoration>& b,
                                         double t);
// Translation and scale blend linearly; rotation blends as a unit quaternion (normalised after a straight blend,
// along the shorter arc), so a turn keeps its size.
Matrix4 lerpMatrix(const Matrix4& a, const Matrix4& b, double t);
TextStyle lerpTextStyle(const TextStyle& a, const TextStyle& b, double t);

} // namespace kit
