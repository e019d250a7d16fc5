#pragma once

#include "kit/rendering/MouseCursor.h"
#include "kit/text/TextStyle.h"

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace kit {

class Widget;
using WidgetRef = std::shared_ptr<const Widget>;

enum class PlaceholderAlignment { baseline, aboveBaseline, belowBaseline, top, bottom, middle };

struct InlineSpan;

// A run of text with its own style over the inherited one; children follow the text.
struct TextSpan {
    QString text{};
    std::optional<TextStyle> style{};
#if defined(__clang__)
    // Clang wants the element type complete for a default member initializer; it is not yet.
    std::vector<InlineSpan> children;
#else
    std::vector<InlineSpan> children{};
#endif
    // Called when the span is tapped (the paragraph hit-tests spans).
    std::function<void()> onTap{};
    // The cursor over this span's own text; its children choose their own.
    MouseCursor mouseCursor{};
};

// A widget laid out inline with the text.
struct WidgetSpan {
    PlaceholderAlignment alignment = PlaceholderAlignment::bottom;
    std::optional<TextBaseline> baseline{};
    std::optional<TextStyle> style{};
    WidgetRef child{};
};

struct InlineSpan : std::variant<TextSpan, WidgetSpan> {
    using variant::variant;
    const TextSpan* textSpan() const { return std::get_if<TextSpan>(this); }
    const WidgetSpan* widgetSpan() const { return std::get_if<WidgetSpan>(this); }
    // The plain text, with U+FFFC for each inline widget.
    QString toPlainText() const;
    // Inline widgets in text order.
    std::vector<const WidgetSpan*> widgetSpans() const;
};

inline constexpr char16_t kPlaceholderChar = 0xFFFC;

} // namespace kit
