#pragma once
// The basic text: one run of text in its style, shrunk until it fits its box, translated through the
// application's texts, optionally a link that opens an address when tapped.
#include "component/enum/TextAlign.h"
#include "component/enum/TextDecoration.h"
#include "component/enum/TextDirection.h"
#include "component/enum/TextOverflow.h"
#include "component/staticConst/FontWeight.h"
#include "component/widget/LayoutFamily.h"

#include <limits>

namespace kit {
class AutoSizeGroup;
}

// A bound that may be infinite: JSON cannot hold infinity, so "no bound" is written as null; "Infinity" reads back.
// Scripts set it by cast, like the other number keys.
struct UnboundedDouble : CastDouble {
    static base::Value write(const std::optional<double>& v);
    static base::Value get(const std::optional<double>& v) { return v ? base::Value(*v) : base::Value(); }
};

class TextT final : public Descriptor<TextT> {
public:
    TextT();

    // The palette's new text.
    std::optional<QString> data = QStringLiteral("文本");
    std::optional<double> height;
    std::optional<double> letterSpacing;
    std::optional<double> wordSpacing;
    std::optional<QString> fontFamily;
    std::optional<kit::TextAlign> textAlign;
    std::optional<kit::TextDirection> textDirection;
    std::optional<bool> softWrap;
    std::optional<kit::TextOverflow> overflow;
    std::optional<double> textScaleFactor;
    std::optional<std::int64_t> maxLines;
    std::optional<QString> semanticsLabel;
    std::optional<kit::Color> textColor;
    std::optional<double> textSize;
    std::optional<double> maxTextSize = std::numeric_limits<double>::infinity();
    std::optional<double> minTextSize = 12.0;
    std::optional<double> stepGranularity = 1.0;
    std::optional<kit::FontWeight> fontWeight;
    std::optional<kit::TextDecoration> textDecoration;
    std::optional<bool> isLink = false;
    std::optional<QString> linkData;

    static KeyTable<TextT> describe();
    kit::WidgetRef build() override;
};

// The size group of the nearest auto-size text group above `component` (through the copies' sources), or null.
std::shared_ptr<kit::AutoSizeGroup> autoSizeGroupOf(Component* component);
