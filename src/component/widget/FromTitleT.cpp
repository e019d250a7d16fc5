/*
 * Exposes a single script key, title, and builds a FromTitle view from it; a null title is passed
 * on as an empty string.
 */
#include "component/widget/FromTitleT.h"

#include "component/middleWidget/FromTitle.h"

using namespace Qt::Literals::StringLiterals;

FromTitleT::FromTitleT()
    : Descriptor(u"表单标题"_s, u"FromTitleT"_s, QString()) {}

KeyTable<FromTitleT> FromTitleT::describe() {
    return KeyTable<FromTitleT>().alias().prop(u"title"_s, &FromTitleT::title);
}

kit::WidgetRef FromTitleT::build() {
    return kit::make<FromTitle>({.title = title.value_or(QString())});
}
