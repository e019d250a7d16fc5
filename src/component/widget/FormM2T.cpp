/*
 * Turns a titled form group described by script keys into a FormM2 view. describe() ties each key
 * to a member, getKeyValueType() adjusts the order in which the keys are reported, and build()
 * reads the members, settles the null ones and hands the view a single set of props. Rows come
 * from the itemWidget list, while three further children come from single slots. Event functions
 * are looked up by name during build(), separately from the stored properties.
 */
#include "component/widget/FormM2T.h"

#include "component/middleWidget/FormM2.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

FormM2T::FormM2T()
    : Descriptor(u"表单组2"_s, u"FormM2T"_s, u"itemWidget"_s) {}

// The place of a key matters as well as its name: itemWidget is declared last, behind the three
// child slots, and getKeyValueType() looks both up by name to move it forward. Renaming leftChild
// or itemWidget here without changing that method would silently end the reordering.
KeyTable<FormM2T> FormM2T::describe() {
    return KeyTable<FormM2T>()
        .alias()
        .prop<CastDouble>(u"height"_s, &FormM2T::height)
        .prop<CastDouble>(u"width"_s, &FormM2T::width)
        .prop(u"data"_s, &FormM2T::data)
        .event(u"onTap"_s)
        .prop(u"needTitle"_s, &FormM2T::needTitle)
        .prop(u"needShow"_s, &FormM2T::needShow)
        .prop(u"needRemark"_s, &FormM2T::needRemark)
        .prop(u"isShowItem"_s, &FormM2T::isShowItem)
        .prop(u"remark"_s, &FormM2T::remark)
        .event(u"remarkOnTap"_s)
        .prop<CastDouble>(u"remarkSize"_s, &FormM2T::remarkSize)
        .prop(u"remarkColor"_s, &FormM2T::remarkColor)
        .prop(u"remarkFontFamily"_s, &FormM2T::remarkFontFamily)
        .prop(u"remarkFontWeight"_s, &FormM2T::remarkFontWeight)
        .prop(u"remarkTextAlign"_s, &FormM2T::remarkTextAlign)
        .prop(u"remarkPadding"_s, &FormM2T::remarkPadding)
        .prop(u"remarkMargin"_s, &FormM2T::remarkMargin)
        .prop(u"outBkgColor"_s, &FormM2T::outBkgColor)
        .prop(u"outItemColor"_s, &FormM2T::outItemColor)
        .prop(u"outMargin"_s, &FormM2T::outMargin)
        .prop(u"outPadding"_s, &FormM2T::outPadding)
        .prop(u"outBorderRadius"_s, &FormM2T::outBorderRadius)
        .prop(u"outBoxBorder"_s, &FormM2T::outBoxBorder, {.typeName = u"BoxBorder"_s})
        .prop(u"titleMargin"_s, &FormM2T::titleMargin)
        .prop(u"titleTextPadding"_s, &FormM2T::titleTextPadding)
        .prop(u"titleTextMargin"_s, &FormM2T::titleTextMargin)
        .prop(u"itemBoxBorder"_s, &FormM2T::itemBoxBorder, {.typeName = u"BoxBorder"_s})
        .prop(u"itemBorderRadius"_s, &FormM2T::itemBorderRadius)
        .prop(u"titleColor"_s, &FormM2T::titleColor)
        .prop(u"titleFontFamily"_s, &FormM2T::titleFontFamily)
        .prop(u"titleFontWeight"_s, &FormM2T::titleFontWeight)
        .prop<CastDouble>(u"titleSize"_s, &FormM2T::titleSize)
        .prop(u"titleTextAlign"_s, &FormM2T::titleTextAlign)
        .prop(u"iconPadding"_s, &FormM2T::iconPadding)
        .prop<CastDouble>(u"iconSize"_s, &FormM2T::iconSize)
        .prop(u"iconAlignment"_s, &FormM2T::iconAlignment)
        .event(u"onTitleLine"_s)
        .event(u"onChangeShow"_s)
        .slot(u"leftChild"_s, &FormM2T::leftChild)
        .slot(u"middleChild"_s, &FormM2T::middleChild)
        .slot(u"rightChild"_s, &FormM2T::rightChild)
        .listSlot(u"itemWidget"_s, &FormM2T::itemWidget, key_flag::standard | key_flag::emptyAsNull);
}

// The key tables name the content list before the title-line children.
KeyValueTypes FormM2T::getKeyValueType(ComponentKeyType which) const {
    KeyValueTypes out = Descriptor::getKeyValueType(which);
    // The function listing goes back exactly as the base class made it; the reordering below
    // concerns the other listings.
    if (which == ComponentKeyType::function) return out;
    const auto list = std::find_if(out.begin(), out.end(), [](const auto& k) { return k.first == u"itemWidget"_s; });
    const auto left = std::find_if(out.begin(), out.end(), [](const auto& k) { return k.first == u"leftChild"_s; });
    // Rotating the range from leftChild to itemWidget lifts the list into leftChild's place and
    // shifts the keys between them back by one: leftChild, middleChild, rightChild, itemWidget
    // becomes itemWidget, leftChild, middleChild, rightChild. The test left < list is needed
    // because std::rotate works on a range that runs forward; it also leaves a list that already
    // stands first where it is. If either key is absent, nothing moves.
    if (list != out.end() && left != out.end() && left < list) std::rotate(left, list, list + 1);
    return out;
}

kit::WidgetRef FormM2T::build() {
    std::vector<kit::WidgetRef> children;
    // A null list gives a group without rows; otherwise the rows keep the order of the list.
    if (itemWidget)
        for (const auto& child : *itemWidget)
            children.push_back(child->builder());
    // A radius is passed on only beside a uniform border. With no border, or with one whose sides
    // differ, the view gets no radius, although both radius members start at 10.
    const auto radiusUnder = [](const std::optional<kit::Border>& border, const std::optional<kit::BorderRadius>& r) {
        return border && border->isUniform() ? r : std::nullopt;
    };
    // Members may be null by now, so the fallbacks here count, not the initial values in the
    // header: a cleared data gives an empty title, while cleared need flags and a cleared
    // isShowItem count as true. outBkgColor falls back on outItemColor, which may be null itself.
    return kit::make<FormM2>(
        {.height = height,
         .width = width,
         .title = {.text = data.value_or(QString()),
                   .style = {.color = titleColor,
                             .fontSize = titleSize,
                             .fontWeight = titleFontWeight,
                             .fontFamily = titleFontFamily},
                   .align = titleTextAlign,
                   .margin = titleTextMargin,
                   .padding = titleTextPadding},
         .remark = {.text = remark.value_or(QString()),
                    .style = {.color = remarkColor,
                              .fontSize = remarkSize,
                              .fontWeight = remarkFontWeight,
                              .fontFamily = remarkFontFamily},
                    .align = remarkTextAlign,
                    .margin = remarkMargin,
                    .padding = remarkPadding},
         .needTitle = needTitle.value_or(true),
         .needShow = needShow.value_or(true),
         .needRemark = needRemark.value_or(true),
         .isShowItem = isShowItem.value_or(true),
         .outBkgColor = outBkgColor ? outBkgColor : outItemColor,
         .outItemColor = outItemColor,
         .outMargin = outMargin,
         .outPadding = outPadding,
         .outBorder = outBoxBorder,
         .outRadius = radiusUnder(outBoxBorder, outBorderRadius),
         .titleMargin = titleMargin,
         .itemBorder = itemBoxBorder,
         .itemRadius = radiusUnder(itemBoxBorder, itemBorderRadius),
         .iconPadding = iconPadding.value_or(kit::EdgeInsets{}),
         .iconSize = iconSize.value_or(25.0),
         .iconAlignment = iconAlignment.value_or(kit::Alignment::centerRight()),
         .leftChild = form_family::slotView(leftChild),
         .middleChild = form_family::slotView(middleChild),
         .rightChild = form_family::slotView(rightChild),
         .children = std::move(children),
         .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s)),
         .remarkOnTap = component_events::noArgs(componentGetEventMethod(this, u"remarkOnTap"_s)),
         .onTitleLine = component_events::noArgs(componentGetEventMethod(this, u"onTitleLine"_s)),
         .onChangeShow = component_events::noArgs(componentGetEventMethod(this, u"onChangeShow"_s))});
}
