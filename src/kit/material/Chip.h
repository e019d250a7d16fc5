#pragma once

// Compact stadium-shaped elements: a plain chip, and chips that choose, filter or stand for an input.

#include "kit/material/InkWell.h"

namespace kit {

// Everything a chip can show; the chip classes below fill in what they use.
struct ChipProps {
    KeyRef key{};
    WidgetRef avatar{};
    WidgetRef label{};
    std::optional<TextStyle> labelStyle{};
    std::optional<EdgeInsets> labelPadding{};
    std::optional<EdgeInsets> padding{};
    WidgetRef deleteIcon{};
    std::optional<Color> deleteIconColor{};
    std::optional<QString> deleteButtonTooltipMessage{};
    std::optional<Color> backgroundColor{};
    std::optional<Color> selectedColor{};
    std::optional<Color> disabledColor{};
    std::optional<Color> shadowColor{};
    std::optional<Color> checkmarkColor{};
    std::optional<ShapeBorder> shape{};
    std::optional<BorderSide> side{};
    std::optional<double> elevation{};
    std::optional<double> pressElevation{};
    std::optional<MaterialTapTargetSize> materialTapTargetSize{};
    Clip clipBehavior = Clip::none;
    bool selected = false;
    bool showCheckmark = false;
    bool isEnabled = true;
    bool autofocus = false;
    std::function<void()> onPressed{};
    std::function<void(bool)> onSelected{};
    std::function<void()> onDeleted{};
};

// The chip all others build on.
class RawChip : public StatelessWidget {
public:
    using Props = ChipProps;
    explicit RawChip(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

enum class ChipKind {
    plain,  // a label with an optional avatar and delete button
    choice, // one choice among several, in the selected colour when chosen
    filter, // a filter that is on or off, with a check mark when on
    input,  // a piece of input (a contact, a tag): pressable, selectable and deletable
};

// The props a chip of that kind uses, from everything a caller set.
ChipProps chipPropsFor(ChipKind kind, ChipProps p);

template <ChipKind K> class KindChip : public StatelessWidget {
public:
    using Props = ChipProps;
    explicit KindChip(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext&) const override { return make<RawChip>(chipPropsFor(K, props)); }
};

using Chip = KindChip<ChipKind::plain>;
using ChoiceChip = KindChip<ChipKind::choice>;
using FilterChip = KindChip<ChipKind::filter>;
using InputChip = KindChip<ChipKind::input>;

} // namespace kit
