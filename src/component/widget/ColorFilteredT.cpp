/*
 * Describes a view that filters the colours of its child and can block input to it. Build forwards
 * the fields to ColorFilteredM as they are, unset ones included, so both the filtering and the
 * blocking happen there, not here.
 */
#include "component/widget/ColorFilteredT.h"

#include "component/enum/BlendMode.h"
#include "component/middleWidget/ColorFilteredM.h"

using namespace Qt::Literals::StringLiterals;

ColorFilteredT::ColorFilteredT()
    : Descriptor(u"灰度视图"_s, u"ColorFilteredT"_s, u"child"_s) {}

KeyTable<ColorFilteredT> ColorFilteredT::describe() {
    return KeyTable<ColorFilteredT>()
        .alias()
        .prop(u"forbidden"_s, &ColorFilteredT::forbidden)
        .prop(u"blendMode"_s, &ColorFilteredT::blendMode)
        .prop(u"bkColor"_s, &ColorFilteredT::bkColor)
        .slot(u"child"_s, &ColorFilteredT::child);
}

kit::WidgetRef ColorFilteredT::build() {
    return kit::make<ColorFilteredM>({.forbidden = forbidden,
                                      .child = layout_family::childView(child, this),
                                      .bkColor = bkColor,
                                      .blendMode = blendMode});
}
