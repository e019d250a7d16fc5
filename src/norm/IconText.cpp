/*
 * Picks one of three forms: text alone without an icon, the icon alone without text, or both as
 * spans of a single text, so that they wrap together.
 */
#include "norm/IconText.h"

#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace kit;

WidgetRef IconText::build(BuildContext&) const {
    const QString text = props.text.value_or(QString());
    if (!props.icon) return make<Text>({.data = text, .style = TextStyle{.color = Colors::black}});
    // A lone icon is returned untouched; size 16 and black apply only beside text.
    if (text.isEmpty()) return props.icon;
    WidgetRef icon = make<IconTheme>({.data = {.size = 16, .color = Colors::black}, .child = props.icon});
    TextSpan span{.style = TextStyle{.color = Colors::black}};
    span.children.push_back(WidgetSpan{.child = icon});
    span.children.push_back(TextSpan{.text = text});
    return make<Text>({.textSpan = InlineSpan(std::move(span)),
                       .textAlign = TextAlign::start,
                       .softWrap = true,
                       .overflow = props.overflow});
}
