/*
 * Declares the search box's keys and builds its view, where unset texts become empty and an unset
 * readOnly becomes false. Both event functions are looked up again on each build, so the view gets
 * what the lookup returns at that moment.
 */
#include "component/widget/TQSearcherBoxExT.h"

#include "component/middleWidget/TQSearcherBoxEx.h"

using namespace Qt::Literals::StringLiterals;

TQSearcherBoxExT::TQSearcherBoxExT()
    : Descriptor(u"商品搜索框"_s, u"TQSearcherBoxExT"_s, QString()) {}

KeyTable<TQSearcherBoxExT> TQSearcherBoxExT::describe() {
    using S = TQSearcherBoxExT;
    return KeyTable<S>()
        .alias()
        .prop(u"text"_s, &S::text)
        .prop(u"hintText"_s, &S::hintText)
        .event(u"onCamera"_s)
        .prop(u"readOnly"_s, &S::readOnly)
        .event(u"onTap"_s);
}

kit::WidgetRef TQSearcherBoxExT::build() {
    return kit::make<TQSearcherBoxEx>({.text = text.value_or(QString()),
                                       .hintText = hintText.value_or(QString()),
                                       .onCamera = componentGetEventMethod(this, u"onCamera"_s),
                                       .readOnly = readOnly.value_or(false),
                                       .onTap = componentGetEventMethod(this, u"onTap"_s)});
}
