/*
 * Builds a form row from its stored settings and handles taps on it. The view gets a tap callback
 * only outside the editing app; that callback leads to tapped, which first focuses a text field on
 * the right and then starts the script function bound to onTap.
 */
#include "component/widget/FormItemT.h"

#include "component/middleWidget/FormItemM.h"
#include "component/widget/FormFamily.h"
#include "component/widget/TextFieldT.h"
#include "engine/EditingEnvironmentType.h"

using namespace Qt::Literals::StringLiterals;

// Of the two slots, the right one is named to the base here; the left one is known only through
// describe.
FormItemT::FormItemT()
    : Descriptor(u"表单item"_s, u"FormItemT"_s, u"rightWidget"_s) {}

KeyTable<FormItemT> FormItemT::describe() {
    return KeyTable<FormItemT>()
        .alias()
        .prop(u"data"_s, &FormItemT::data)
        .slot(u"rightWidget"_s, &FormItemT::rightWidget)
        .prop(u"margin"_s, &FormItemT::margin)
        .prop(u"padding"_s, &FormItemT::padding)
        .prop(u"color"_s, &FormItemT::color)
        .prop(u"needItemOnTap"_s, &FormItemT::needItemOnTap)
        .prop(u"cutLineMargin"_s, &FormItemT::cutLineMargin)
        .prop(u"crCutLine"_s, &FormItemT::crCutLine)
        .prop<CastDouble>(u"cutLineHeight"_s, &FormItemT::cutLineHeight)
        .prop<CastDouble>(u"height"_s, &FormItemT::height)
        .prop(u"titleTextAlign"_s, &FormItemT::titleTextAlign)
        .prop<CastDouble>(u"titleSize"_s, &FormItemT::titleSize)
        .prop(u"titleFontWeight"_s, &FormItemT::titleFontWeight)
        .prop(u"titleFontFamily"_s, &FormItemT::titleFontFamily)
        .prop(u"titleColor"_s, &FormItemT::titleColor)
        .slot(u"leftWidget"_s, &FormItemT::leftWidget)
        .event(u"onTap"_s);
}

void FormItemT::tapped() {
    // The cast yields null for an empty slot and for a child of another type, so the focus step is
    // then skipped and the event still runs. A text field nested deeper inside the right child is
    // not found.
    if (auto* field = dynamic_cast<TextFieldT*>(rightWidget.get())) field->requestFocus();
    if (auto fn = componentGetEventMethod(this, u"onTap"_s)) invokeDetached(fn, scriptArgs({}));
}

kit::WidgetRef FormItemT::build() {
    // Stays empty in the editing app, so a tap there neither moves the focus nor runs a script.
    std::function<void()> onTap;
    if (componentGetApp(this) != app_edit()) {
        // A weak handle keeps the view's callback from extending the component's life; once the
        // component is gone, a tap does nothing.
        std::weak_ptr<Component> weak = weak_from_this();
        onTap = [weak] {
            if (auto self = std::static_pointer_cast<FormItemT>(weak.lock())) self->tapped();
        };
    }
    // The two slots are treated differently: the right child goes through childView with this row
    // as its owner, while an empty left slot simply shows nothing. A null title becomes an empty
    // text, and needItemOnTap is passed to the view because tapped does not check it.
    return kit::make<FormItemM>({.data = data.value_or(QString()),
                                 .rightWidget = layout_family::childView(rightWidget, this),
                                 .margin = margin,
                                 .padding = padding,
                                 .color = color,
                                 .needItemOnTap = needItemOnTap.value_or(false),
                                 .cutLineMargin = cutLineMargin,
                                 .crCutLine = crCutLine,
                                 .cutLineHeight = cutLineHeight,
                                 .height = height,
                                 .titleTextAlign = titleTextAlign,
                                 .titleSize = titleSize,
                                 .titleFontWeight = titleFontWeight,
                                 .titleFontFamily = titleFontFamily,
                                 .titleColor = titleColor,
                                 .leftWidget = form_family::slotView(leftWidget),
                                 .onTap = std::move(onTap)});
}
