#pragma once
// The texts a view shows, in tree order: plain texts as their widgets give them, and auto-sized texts as their
// paragraphs draw them (at the size their fit chose).
#include "kit/host/OffscreenHost.h"
#include "kit/text/RenderParagraph.h"
#include "kit/widgets/AutoSizeText.h"

#include <typeinfo>
#include <vector>

namespace testsupport {

struct ShownText {
    // The text's data; for a plain text of spans, empty (its spans are in `plain`).
    QString data{};
    // Everything the text shows, spans included.
    QString plain{};
    std::optional<kit::TextStyle> style{};
    kit::Element* element = nullptr;
};

inline std::vector<ShownText> shownTexts(const kit::OffscreenHost& host) {
    std::vector<ShownText> out;
    host.visitAll([&out](kit::Element& e) {
        const kit::Widget& w = e.widget();
        if (typeid(w) == typeid(kit::Text)) {
            const auto& p = static_cast<const kit::Text&>(w).props;
            out.push_back({p.data, p.textSpan ? p.textSpan->toPlainText() : p.data, p.style, &e});
        } else if (typeid(w) == typeid(kit::AutoSizeText)) {
            const auto* paragraph = dynamic_cast<const kit::RenderParagraph*>(e.findRenderObject());
            const kit::TextSpan* span = paragraph ? paragraph->text().textSpan() : nullptr;
            const QString data = span ? span->text : static_cast<const kit::AutoSizeText&>(w).props.data;
            out.push_back({data, data, span ? span->style : std::nullopt, &e});
        }
        return true;
    });
    return out;
}

} // namespace testsupport
