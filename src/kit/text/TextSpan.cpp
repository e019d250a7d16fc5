/*
 * Flattens a tree of inline spans by depth-first walks, a span's own text before its children, so
 * placeholders in the text and entries in the widget list come out in the same order.
 */
#include "kit/text/TextSpan.h"

namespace kit {

namespace {

void collectSpanText(const InlineSpan& span, QString& out) {
    if (span.widgetSpan()) {
        out += QChar(kPlaceholderChar);
        return;
    }
    out += span.textSpan()->text;
    for (const auto& c : span.textSpan()->children)
        collectSpanText(c, out);
}

void collectWidgetSpans(const InlineSpan& span, std::vector<const WidgetSpan*>& out) {
    if (auto* w = span.widgetSpan()) {
        out.push_back(w);
        return;
    }
    for (const auto& c : span.textSpan()->children)
        collectWidgetSpans(c, out);
}

} // namespace

QString InlineSpan::toPlainText() const {
    QString s;
    collectSpanText(*this, s);
    return s;
}

// The pointers lead into this span's own tree and hold only while it lives unchanged.
std::vector<const WidgetSpan*> InlineSpan::widgetSpans() const {
    std::vector<const WidgetSpan*> out;
    collectWidgetSpans(*this, out);
    return out;
}

} // namespace kit
