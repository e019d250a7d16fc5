/*
 * Translates the settings of a collapsible card into a WCardGroup widget. describe() names the
 * keys and the tap event, and build() resolves nulls, turns the slots into views and hands
 * everything over in one go. Nothing here changes `expanded`; each build just passes on its
 * current value.
 */
#include "component/widget/WCardGroupT.h"

#include "component/enum/CrossAxisAlignment.h"
#include "component/enum/MainAxisAlignment.h"
#include "component/enum/MainAxisSize.h"
#include "component/middleWidget/card/WCardGroup.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"
#include "engine/ComponentTypeError.h"

using namespace Qt::Literals::StringLiterals;

WCardGroupT::WCardGroupT()
    : Descriptor(u"卡片分组"_s, u"WCardGroupT"_s, u"children"_s) {}

// The children list alone carries explicit flags, adding emptyAsNull to the standard ones. The
// event name must match the one build() looks up, or the handler would not be found.
KeyTable<WCardGroupT> WCardGroupT::describe() {
    return KeyTable<WCardGroupT>()
        .alias()
        .prop(u"title"_s, &WCardGroupT::title)
        .listSlot(u"children"_s, &WCardGroupT::children, key_flag::standard | key_flag::emptyAsNull)
        .slot(u"leading"_s, &WCardGroupT::leading)
        .slot(u"action"_s, &WCardGroupT::action)
        .prop(u"tooltip"_s, &WCardGroupT::tooltip)
        .prop(u"expanded"_s, &WCardGroupT::expanded)
        .prop<CastDouble>(u"radius"_s, &WCardGroupT::radius)
        .prop<CastDouble>(u"elevation"_s, &WCardGroupT::elevation)
        .prop(u"color"_s, &WCardGroupT::color)
        .prop(u"horizontalLineColor"_s, &WCardGroupT::horizontalLineColor)
        .prop(u"padding"_s, &WCardGroupT::padding)
        .prop(u"margin"_s, &WCardGroupT::margin)
        .prop(u"mainAxisAlignment"_s, &WCardGroupT::mainAxisAlignment)
        .prop(u"mainAxisSize"_s, &WCardGroupT::mainAxisSize)
        .prop(u"crossAxisAlignment"_s, &WCardGroupT::crossAxisAlignment)
        .event(u"onTap"_s);
}

// Fallbacks for null are not always the values a new card starts with. A null title becomes an
// empty string and not the palette's text, and null padding or margin becomes default insets,
// dropping the initial symmetric(8, 0) and the 12. Radius 8, elevation 0, the open state and the
// alignments do match the header.
kit::WidgetRef WCardGroupT::build() {
    // Designated initializers must follow the order in which WCardGroup's arguments are declared,
    // so a new setting can't be added at just any place. The tooltip and both colours stay
    // optional, leaving the null case to the widget.
    return kit::make<WCardGroup>({.title = title.value_or(QString()),
                                  .children = layout_family::childViewsOrNone(children, this),
                                  .leading = form_family::slotView(leading),
                                  .action = form_family::slotView(action),
                                  .tooltip = tooltip,
                                  .expanded = expanded.value_or(true),
                                  .radius = radius.value_or(8),
                                  .elevation = elevation.value_or(0),
                                  .color = color,
                                  .horizontalLineColor = horizontalLineColor,
                                  .padding = padding.value_or(kit::EdgeInsets{}),
                                  .margin = margin.value_or(kit::EdgeInsets{}),
                                  .mainAxisAlignment = mainAxisAlignment.value_or(kit::MainAxisAlignment::start),
                                  .mainAxisSize = mainAxisSize.value_or(kit::MainAxisSize::max),
                                  .crossAxisAlignment = crossAxisAlignment.value_or(kit::CrossAxisAlignment::center),
                                  .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s))});
}
