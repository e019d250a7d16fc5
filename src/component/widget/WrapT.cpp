/*
 * Binds the document keys of a wrap to its fields and builds the kit's Wrap from them. The
 * fallbacks in build() repeat the initial values in the header, so a changed default has to be
 * changed in both places.
 */
#include "component/widget/WrapT.h"

#include "component/enum/Axis.h"
#include "component/enum/TextDirection.h"
#include "component/enum/VerticalDirection.h"
#include "component/enum/WrapAlignment.h"
#include "component/enum/WrapCrossAlignment.h"
#include "kit/widgets/Layout.h"

using namespace Qt::Literals::StringLiterals;

WrapT::WrapT()
    : Descriptor(u"弹性布局"_s, u"WrapT"_s, u"children"_s) {}

// `children` is a list slot with flags of its own, unlike the plain settings before it, and its
// key is also the last argument of the constructor.
KeyTable<WrapT> WrapT::describe() {
    return KeyTable<WrapT>()
        .prop(u"direction"_s, &WrapT::direction)
        .prop(u"alignment"_s, &WrapT::alignment)
        .prop<CastDouble>(u"spacing"_s, &WrapT::spacing)
        .prop(u"runAlignment"_s, &WrapT::runAlignment)
        .prop<CastDouble>(u"runSpacing"_s, &WrapT::runSpacing)
        .prop(u"crossAxisAlignment"_s, &WrapT::crossAxisAlignment)
        .prop(u"textDirection"_s, &WrapT::textDirection)
        .prop(u"verticalDirection"_s, &WrapT::verticalDirection)
        .listSlot(u"children"_s, &WrapT::children, key_flag::standard | key_flag::emptyAsNull)
        .alias();
}

// Among the settings `textDirection` alone has no fallback and reaches the kit unset. With
// `spacing` 8 and `runSpacing` cleared, children stand 8 apart within a run and the runs 0 apart.
kit::WidgetRef WrapT::build() {
    // Settings that a document leaves out are those of a new wrap.
    return kit::make<kit::Wrap>({.direction = direction.value_or(kit::Axis::horizontal),
                                 .alignment = alignment.value_or(kit::WrapAlignment::start),
                                 .spacing = spacing.value_or(0.0),
                                 .runAlignment = runAlignment.value_or(kit::WrapAlignment::start),
                                 .runSpacing = runSpacing.value_or(0.0),
                                 .crossAxisAlignment = crossAxisAlignment.value_or(kit::WrapCrossAlignment::start),
                                 .textDirection = textDirection,
                                 .verticalDirection = verticalDirection.value_or(kit::VerticalDirection::down),
                                 .children = layout_family::childViews(children, this)});
}
