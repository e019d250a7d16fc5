/*
 * Turns a text descriptor into a composed text view. On each build the data string is translated,
 * the link flag is settled by the app that the component belongs to, and a shared auto-size group
 * is looked up among the components above. The view receives both the translated text and the raw
 * data.
 */
#include "component/widget/TextT.h"

#include "component/middleWidget/TextM.h"
#include "component/widget/AutoSizeTextGroupT.h"
#include "engine/EditingEnvironmentType.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// JSON has no infinity or NaN, so a size that is not finite is written as null, just like an unset
// one; 24.5 is written as it is.
base::Value UnboundedDouble::write(const std::optional<double>& v) {
    return v && std::isfinite(*v) ? base::Value(*v) : base::Value();
}

TextT::TextT()
    : Descriptor(u"文本"_s, u"TextT"_s, QString()) {}

// maxTextSize alone uses UnboundedDouble, so an infinite limit can be saved; the other numbers use
// the plain double or integer codecs.
KeyTable<TextT> TextT::describe() {
    return KeyTable<TextT>()
        .alias()
        .prop(u"data"_s, &TextT::data)
        .prop<CastDouble>(u"height"_s, &TextT::height)
        .prop<CastDouble>(u"letterSpacing"_s, &TextT::letterSpacing)
        .prop<CastDouble>(u"wordSpacing"_s, &TextT::wordSpacing)
        .prop(u"fontFamily"_s, &TextT::fontFamily)
        .prop(u"textAlign"_s, &TextT::textAlign)
        .prop(u"textDirection"_s, &TextT::textDirection)
        .prop(u"softWrap"_s, &TextT::softWrap)
        .prop(u"overflow"_s, &TextT::overflow)
        .prop<CastDouble>(u"textScaleFactor"_s, &TextT::textScaleFactor)
        .prop<CastInt>(u"maxLines"_s, &TextT::maxLines)
        .prop(u"semanticsLabel"_s, &TextT::semanticsLabel)
        .prop(u"textColor"_s, &TextT::textColor)
        .prop<CastDouble>(u"textSize"_s, &TextT::textSize)
        .prop<UnboundedDouble>(u"maxTextSize"_s, &TextT::maxTextSize)
        .prop<CastDouble>(u"minTextSize"_s, &TextT::minTextSize)
        .prop<CastDouble>(u"stepGranularity"_s, &TextT::stepGranularity)
        .prop(u"fontWeight"_s, &TextT::fontWeight)
        .prop(u"textDecoration"_s, &TextT::textDecoration)
        .prop(u"isLink"_s, &TextT::isLink)
        .prop(u"linkData"_s, &TextT::linkData)
        .event(u"onLinkErr"_s);
}

std::shared_ptr<kit::AutoSizeGroup> autoSizeGroupOf(Component* component) {
    // The type is compared exactly, so a class derived from AutoSizeTextGroupT would not match;
    // this is also what makes the static_cast below valid.
    Component* found =
        componentGetUpperWhere(component, [](Component* c) { return typeid(*c) == typeid(AutoSizeTextGroupT); });
    // Texts that find the same group component share one group object; a text without such a
    // component above it gets null and belongs to no group.
    return found ? static_cast<AutoSizeTextGroupT*>(found)->autoSizeGroup : nullptr;
}

kit::WidgetRef TextT::build() {
    AppT* app = componentGetApp(this);
    // In the app that app_edit() returns, the text is never built as a link. The null test matters
    // when both pointers are null: without it they would compare equal and a text outside any app
    // would lose its link. An unset isLink counts as no link.
    const bool link = isLink == true && !(app && app == app_edit());
    // The view's widgets without a view element of their own: one layer less for every text of a page.
    return TextM::compose({.text = translate(data.value_or(QString())),
                           .data = data,
                           .height = height,
                           .letterSpacing = letterSpacing,
                           .wordSpacing = wordSpacing,
                           .fontFamily = fontFamily,
                           .textAlign = textAlign,
                           .textDirection = textDirection,
                           .softWrap = softWrap,
                           .overflow = overflow,
                           .textScaleFactor = textScaleFactor,
                           .maxLines = maxLines,
                           .semanticsLabel = semanticsLabel,
                           .textColor = textColor,
                           .textSize = textSize,
                           .maxTextSize = maxTextSize,
                           .minTextSize = minTextSize,
                           .stepGranularity = stepGranularity,
                           .fontWeight = fontWeight,
                           .textDecoration = textDecoration,
                           .isLink = link,
                           .linkData = linkData,
                           .onLinkErr = componentGetEventMethod(this, u"onLinkErr"_s),
                           .group = autoSizeGroupOf(this)});
}
