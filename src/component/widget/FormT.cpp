/*
 * Converts script values for the size of a titled form group and builds its FormM view from the
 * stored properties. Height and width come in through ParsedDouble, which throws on input it can't
 * read instead of returning an empty value. build() collects the rows, prepares the two text
 * styles and passes everything on as one set of props, with the event functions looked up by name.
 */
#include "component/widget/FormT.h"

#include "component/middleWidget/FormM.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

// Null is caught before the parse and shares the error path with unreadable text, so a returned
// value always holds a number. It follows that this codec can't set height or width back to null.
// A value whose text form is abc throws with the message "FormatException: Invalid double: abc".
std::optional<double> ParsedDouble::set(const base::Value& v) {
    const std::optional<double> d = v.isNull() ? std::nullopt : base::doubleTryParse(base::textForm(v));
    if (!d) throw ComponentTypeError(u"FormatException: Invalid double: "_s + base::textForm(v));
    return d;
}

FormT::FormT()
    : Descriptor(u"表单组"_s, u"FormT"_s, u"itemWidget"_s) {}

// Event names are plain strings here and again in build(); the compiler doesn't compare them, so a
// rename has to be made in both.
KeyTable<FormT> FormT::describe() {
    return KeyTable<FormT>()
        .alias()
        .prop<ParsedDouble>(u"height"_s, &FormT::height)
        .prop<ParsedDouble>(u"width"_s, &FormT::width)
        .prop(u"data"_s, &FormT::data)
        .prop(u"needTitle"_s, &FormT::needTitle)
        .prop(u"needShow"_s, &FormT::needShow)
        .prop(u"needRemark"_s, &FormT::needRemark)
        .prop(u"remark"_s, &FormT::remark)
        .event(u"remarkOnTap"_s)
        .event(u"onTap"_s)
        .prop(u"outBkgColor"_s, &FormT::outBkgColor)
        .prop(u"outItemColor"_s, &FormT::outItemColor)
        .prop(u"outMargin"_s, &FormT::outMargin)
        .prop(u"outPadding"_s, &FormT::outPadding)
        .prop(u"titleMargin"_s, &FormT::titleMargin)
        .listSlot(u"itemWidget"_s, &FormT::itemWidget, key_flag::standard | key_flag::emptyAsNull)
        .prop(u"borderRadius"_s, &FormT::borderRadius)
        .prop(u"boxBorder"_s, &FormT::boxBorder, {.typeName = u"BoxBorder"_s})
        .prop(u"titleColor"_s, &FormT::titleColor)
        .prop(u"titleFontFamily"_s, &FormT::titleFontFamily)
        .prop(u"titleFontWeight"_s, &FormT::titleFontWeight)
        .prop<CastDouble>(u"titleSize"_s, &FormT::titleSize)
        .prop(u"titleTextAlign"_s, &FormT::titleTextAlign)
        .prop<CastDouble>(u"remarkSize"_s, &FormT::remarkSize)
        .prop(u"remarkColor"_s, &FormT::remarkColor)
        .prop(u"remarkFontFamily"_s, &FormT::remarkFontFamily)
        .prop(u"remarkFontWeight"_s, &FormT::remarkFontWeight)
        .prop(u"remarkTextAlign"_s, &FormT::remarkTextAlign);
}

kit::WidgetRef FormT::build() {
    std::vector<kit::WidgetRef> children;
    if (itemWidget)
        for (const auto& child : *itemWidget)
            children.push_back(child->builder());
    const kit::TextStyle titleStyle{
        .color = titleColor, .fontSize = titleSize, .fontWeight = titleFontWeight, .fontFamily = titleFontFamily};
    const kit::TextStyle remarkStyle{
        .color = remarkColor, .fontSize = remarkSize, .fontWeight = remarkFontWeight, .fontFamily = remarkFontFamily};
    // Testing boxBorder first keeps isUniform() from being called on an empty optional. Without a
    // uniform border the radius is dropped, so the initial 10 isn't passed on until such a border
    // is set.
    const bool uniform = boxBorder && boxBorder->isUniform();
    // A null outBkgColor becomes a fixed light grey here and doesn't follow outItemColor. The
    // outer margin, the padding and outItemColor are passed on as they are, null included.
    return kit::make<FormM>(
        {.height = height,
         .width = width,
         .title = {.text = data.value_or(QString()), .style = titleStyle, .align = titleTextAlign},
         .remark = {.text = remark.value_or(QString()), .style = remarkStyle, .align = remarkTextAlign},
         .needTitle = needTitle.value_or(true),
         .needShow = needShow.value_or(true),
         .needRemark = needRemark.value_or(true),
         .outBkgColor = outBkgColor.value_or(kit::Color(0xFFF5F5F5)),
         .outItemColor = outItemColor,
         .outMargin = outMargin,
         .outPadding = outPadding,
         .titleMargin = titleMargin,
         .itemBorder = boxBorder,
         .itemRadius = uniform ? borderRadius : std::nullopt,
         .children = std::move(children),
         .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s)),
         .remarkOnTap = component_events::noArgs(componentGetEventMethod(this, u"remarkOnTap"_s))});
}
