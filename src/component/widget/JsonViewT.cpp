/*
 * Hands two JSON values and two comparison switches to the JsonViewM widget, which does the
 * drawing.
 */
#include "component/widget/JsonViewT.h"

#include "component/middleWidget/JsonViewM.h"
#include "component/widget/JsonCopyCodec.h"

using namespace Qt::Literals::StringLiterals;

JsonViewT::JsonViewT()
    : Descriptor(u"Json视图"_s, u"JsonViewT"_s, QString()) {}

// Both values use JsonCopyCodec, so a cloned component does not share its data with the source.
// The switches use the default codec and may end up unset, which is why build() gives them
// fallbacks.
KeyTable<JsonViewT> JsonViewT::describe() {
    return KeyTable<JsonViewT>()
        .alias()
        .prop<JsonCopyCodec>(u"data"_s, &JsonViewT::data)
        .prop<JsonCopyCodec>(u"oldData"_s, &JsonViewT::oldData)
        .prop(u"jsonMatch"_s, &JsonViewT::jsonMatch)
        .prop(u"jsonMatchOnlyDiff"_s, &JsonViewT::jsonMatchOnlyDiff);
}

kit::WidgetRef JsonViewT::build() {
    // A stored node without the two switches shows the palette's plain tree.
    return kit::make<JsonViewM>({.data = data,
                                 .oldData = oldData,
                                 .jsonMatch = jsonMatch.value_or(false),
                                 .jsonMatchOnlyDiff = jsonMatchOnlyDiff.value_or(true)});
}
