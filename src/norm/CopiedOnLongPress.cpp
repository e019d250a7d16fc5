/*
 * Gives a view one copy action for both long press and keyboard activation, calling `text` afresh
 * each time it runs.
 */
#include "norm/CopiedOnLongPress.h"

#include "kit/widgets/GestureDetector.h"
#include "norm/NormUi.h"

kit::WidgetRef copiedOnLongPress(std::function<QString()> text, kit::WidgetRef child) {
    const auto copy = [text = std::move(text)] { copyWithToast(text()); };
    return kit::make<kit::TapFocus>(
        {.onActivate = copy,
         .child = kit::make<kit::GestureDetector>({.onLongPress = copy, .child = std::move(child)})});
}
