#include "component/widget/WItemTextT.h"

#include "component/enum/EItemTitleShowType.h"
#include "component/middleWidget/card/item/WItemText.h"
#include "component/staticConst/FontWeight.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"

using namespace Qt::Literals::StringLiterals;

WItemTextT::WItemTextT()
    : Descriptor(u"文本条目"_s, u"WItemTextT"_s, u"action"_s) {}

KeyTable<WItemTextT> WItemTextT::describe() {
    return KeyTable<WItemTextT>()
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
        .slot(u"action"_s, &WItemTextT::action)
        .prop(u"tooltip"_s, &WItemTextT::tooltip)
        .prop(u"borderColor"_s, &WItemTextT::borderColor)
        .prop<CastDouble>(u"errorBorderWidth"_s, &WItemTextT::errorBorderWidth)
        .prop<CastDouble>(u"indent"_s, &WItemTextT::indent)
        .prop<CastDouble>(u"endIndent"_s, &WItemTextT::endIndent)
        .prop<CastDouble>(u"itemHeight"_s, &WItemTextT::itemHeight)
        .prop(u"inkWell"_s, &WItemTextT::inkWell)
        .event(u"onTap"_s);
}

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
                                 .tooltip = tooltip,
                                 .borderColor = borderColor,
                                 .errorBorderWidth = errorBorderWidth.value_or(0),
                                 .indent = indent.value_or(0),
                                 .endIndent = endIndent.value_or(0),
                                 .itemHeight = itemHeight,
                                 .inkWell = inkWell,
                                 .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s))});
}
