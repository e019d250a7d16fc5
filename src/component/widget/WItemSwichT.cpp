#include "component/widget/WItemSwichT.h"

#include "component/enum/EItemTitleShowType.h"
#include "component/middleWidget/card/item/WItemSwich.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"

using namespace Qt::Literals::StringLiterals;

WItemSwichT::WItemSwichT()
    : Descriptor(u"开关条目"_s, u"WItemSwichT"_s, u"action"_s) {}

KeyTable<WItemSwichT> WItemSwichT::describe() {
    return KeyTable<WItemSwichT>()
        .alias()
        .prop(u"title"_s, &WItemSwichT::title)
        .prop(u"remark"_s, &WItemSwichT::remark)
        .prop(u"value"_s, &WItemSwichT::value)
        .event(u"onChanged"_s)
        .prop(u"titleShowType"_s, &WItemSwichT::titleShowType)
        .slot(u"leading"_s, &WItemSwichT::leading)
        .slot(u"action"_s, &WItemSwichT::action)
        .prop(u"tooltip"_s, &WItemSwichT::tooltip)
        .prop(u"borderColor"_s, &WItemSwichT::borderColor)
        .prop<CastDouble>(u"errorBorderWidth"_s, &WItemSwichT::errorBorderWidth)
        .prop<CastDouble>(u"indent"_s, &WItemSwichT::indent)
        .prop<CastDouble>(u"endIndent"_s, &WItemSwichT::endIndent)
        .prop<CastDouble>(u"itemHeight"_s, &WItemSwichT::itemHeight)
        .prop(u"inkWell"_s, &WItemSwichT::inkWell)
        .event(u"onTap"_s);
}

kit::WidgetRef WItemSwichT::build() {
    // The switch never writes `value`: the bound function gets the proposed position and decides.
    return kit::make<WItemSwich>(
        {.title = title.value_or(QString()),
         .remark = remark.value_or(QString()),
         .value = value.value_or(false),
         .onChanged = component_events::oneArg<bool>(componentGetEventMethod(this, u"onChanged"_s),
                                                     [](bool position) { return base::Value(position); }),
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
