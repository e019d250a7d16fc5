/*
 * Describes a row that shows a text beside its title and builds its WItemText. describe() ties the
 * document keys to the members and passes the table through item_row::keys, and build() fills in
 * empty settings and leaves the shared look to item_row::look. Unlike the input row, it has no
 * controller: the text goes to the view as a plain string on each build.
 */
#include "component/widget/WItemTextT.h"

#include "component/enum/EItemTitleShowType.h"
#include "component/middleWidget/card/item/WItemText.h"
#include "component/staticConst/FontWeight.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"
#include "component/widget/ItemRowKeys.h"

using namespace Qt::Literals::StringLiterals;

WItemTextT::WItemTextT()
    : Descriptor(u"文本条目"_s, u"WItemTextT"_s, u"action"_s) {}

// Keys particular to this row are chained first; textSize alone among them is cast, to a double.
KeyTable<WItemTextT> WItemTextT::describe() {
    return item_row::keys(KeyTable<WItemTextT>()
                              .alias()
                              .prop(u"title"_s, &WItemTextT::title)
                              .prop(u"remark"_s, &WItemTextT::remark)
                              .prop(u"text"_s, &WItemTextT::text)
                              .prop(u"hintText"_s, &WItemTextT::hintText)
                              .prop(u"textColor"_s, &WItemTextT::textColor)
                              .prop<CastDouble>(u"textSize"_s, &WItemTextT::textSize)
                              .prop(u"fontWeight"_s, &WItemTextT::fontWeight)
                              .prop(u"validate"_s, &WItemTextT::validate)
                              .prop(u"titleShowType"_s, &WItemTextT::titleShowType)
                              .slot(u"leading"_s, &WItemTextT::leading)
                              .slot(u"action"_s, &WItemTextT::action));
}

// Empty strings stand in for a missing title, remark, text or hint, so the view need not tell
// missing from empty there. Colour, size and weight are passed on as optionals, which leaves the
// choice of a default to the view. An empty validate counts as false.
kit::WidgetRef WItemTextT::build() {
    return kit::make<WItemText>({.title = title.value_or(QString()),
                                 .remark = remark.value_or(QString()),
                                 .text = text.value_or(QString()),
                                 .hintText = hintText.value_or(QString()),
                                 .textColor = textColor,
                                 .textSize = textSize,
                                 .fontWeight = fontWeight,
                                 .validate = validate.value_or(false),
                                 .titleShowType = titleShowType.value_or(EItemTitleShowType::nomal),
                                 .leading = form_family::slotView(leading),
                                 .action = form_family::slotView(action),
                                 .row = item_row::look(this, *this)});
}
