/*
 * Binds a Markdown text and its link tap event to keys and hands both to a MarkdownM view.
 */
#include "component/widget/MarkdownT.h"

#include "component/middleWidget/MarkdownM.h"

using namespace Qt::Literals::StringLiterals;

MarkdownT::MarkdownT(std::optional<QString> markdownSource)
    : Descriptor(u"Markdown"_s, u"MarkdownT"_s, QString())
    , markdownSource(std::move(markdownSource)) {}

KeyTable<MarkdownT> MarkdownT::describe() {
    return KeyTable<MarkdownT>().alias().prop(u"markdownSource"_s, &MarkdownT::markdownSource).event(u"onTapLink"_s);
}

// The view is given a weak reference as its owner, so that reference does not keep this component
// alive.
kit::WidgetRef MarkdownT::build() {
    // The handler is taken now: one bound later takes effect at the next build.
    return kit::make<MarkdownM>({.data = markdownSource,
                                 .onTapLink = componentGetEventMethod(this, u"onTapLink"_s),
                                 .owner = weak_from_this()});
}
