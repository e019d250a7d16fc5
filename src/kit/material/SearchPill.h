#pragma once
// The look of a search bar in a pill-shaped box: corner radius 25, filled with the large label colour at 10 %,
// 8 pixels of margin and of inset around a row of an icon, the field and further icons.
#include "kit/material/TextField.h"
#include "kit/widgets/Framework.h"

namespace kit {

namespace search_pill {
inline constexpr char32_t searchGlyph = 0xE8B6;
inline constexpr char32_t clearGlyph = 0xE14C;
inline constexpr char32_t cameraGlyph = 0xE3B0;
} // namespace search_pill

WidgetRef searchPill(BuildContext& context, WidgetList row);
// A Material icon of the bar: the large label colour at alpha 153, 4 pixels of inset left and right.
WidgetRef searchPillIcon(BuildContext& context, char32_t materialCode);
// The field inside the bar: no border and no inset of its own, the hint at 14 pixels.
InputDecoration searchPillDecoration(const QString& hintText);

} // namespace kit
