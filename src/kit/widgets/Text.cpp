/*
 * Turns text widgets into a configured paragraph. Text fills the values its caller left unset from
 * the nearest DefaultTextStyle and MediaQuery and builds a RichText, which adds the text direction
 * and passes the result to RenderParagraph. Widgets embedded in the text become the children of
 * RichText.
 */
#include "kit/widgets/Text.h"

#include "kit/widgets/Basic.h"
#include "kit/widgets/MediaQuery.h"

namespace kit {

bool DefaultTextStyle::updateShouldNotify(const InheritedWidget& old) const {
    const auto& o = static_cast<const DefaultTextStyle&>(old).props;
    // The child is left out, since a new child alone does not alter the defaults.
    return !(o.style == props.style) || o.textAlign != props.textAlign || o.softWrap != props.softWrap ||
           o.overflow != props.overflow || o.maxLines != props.maxLines;
}

DefaultTextStyle::Props DefaultTextStyle::of(BuildContext& context) {
    if (auto* w = context.dependOnInheritedWidgetOfExactType<DefaultTextStyle>()) return w->props;
    return {};
}

RichText::RichText(Props p)
    : MultiChildRenderObjectWidget(p.key)
    , props(std::move(p)) {
    // Reads the member, because p has been moved from by now. The children follow the order in
    // which widgetSpans() returns them.
    for (const auto* w : props.text.widgetSpans())
        children_.push_back(w->child);
}

void RichText::updateRenderObject(BuildContext& context, RenderObject& r) const {
    // config() moves the text out of its argument, so it gets a copy and the widget's own props
    // stay intact.
    static_cast<RenderParagraph&>(r).setConfig(config(context, Props(props)));
}

RenderParagraph::Config RichText::config(BuildContext& context, Props&& props) {
    return {.text = std::move(props.text),
            .textAlign = props.textAlign,
            .textDirection = props.textDirection.value_or(Directionality::of(context)),
            .softWrap = props.softWrap,
            .overflow = props.overflow,
            .textScaleFactor = props.textScaleFactor,
            .maxLines = props.maxLines,
            .textWidthBasis = props.textWidthBasis};
}

WidgetRef Text::build(BuildContext& context) const {
    return make<RichText>(resolve(context, props));
}

RichText::Props Text::resolve(BuildContext& context, const TextProps& props) {
    const auto def = DefaultTextStyle::of(context);
    TextStyle style = def.style;
    if (props.style) style = style.merge(props.style);
    // The widget's own factor comes first, then the MediaQuery's, then 1.
    const double scale = props.textScaleFactor
                             ? *props.textScaleFactor
                             : (MediaQuery::maybeOf(context) ? MediaQuery::of(context).textScaleFactor : 1.0);
    std::vector<InlineSpan> children;
    if (props.textSpan) children.push_back(*props.textSpan);
    // A given span becomes a child of an outer span that carries the merged style, and data is
    // then ignored.
    return {.text = TextSpan{.text = props.textSpan ? QString() : props.data, .style = style, .children = children},
            .textAlign = props.textAlign.value_or(def.textAlign.value_or(TextAlign::start)),
            .textDirection = props.textDirection,
            .softWrap = props.softWrap.value_or(def.softWrap),
            .overflow = props.overflow.value_or(def.overflow),
            .textScaleFactor = scale,
            .maxLines = props.maxLines ? props.maxLines : def.maxLines,
            .textWidthBasis = props.textWidthBasis};
}

} // namespace kit
