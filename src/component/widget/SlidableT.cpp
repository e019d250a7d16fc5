/*
 * Builds a row that slides to show actions, together with the two kinds of action it knows.
 * SlidableT::build() gathers the actions of both sides through visibleActions(), which reads each
 * action's visible key and calls the builder of those that stay. An action's own build() does not
 * look at visible, so hiding works through the row alone. The tap functions are looked up when an
 * action is built.
 */
#include "component/widget/SlidableT.h"

#include "component/widget/EventCallbacks.h"
#include "kit/slidable/Slidable.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Both sides share one set of flags, so that actions and secondaryActions are read and written
// alike.
constexpr unsigned kActionList = key_flag::standard | key_flag::emptyAsNull;

// The actions a side shows: the hidden ones of the two action kinds left out, any other component kept.
kit::WidgetList visibleActions(const std::optional<ComponentList>& list) {
    kit::WidgetList out;
    // A side without a list yields an empty widget list, the same result as a list whose actions
    // are hidden.
    if (!list) return out;
    for (const auto& action : *list) {
        // Starting from true is what keeps a component that is neither kind of action. Both action
        // classes are final and unrelated, so at most one of the casts below succeeds and the
        // second cannot overwrite the first.
        std::optional<bool> visible = true;
        if (const auto* plain = dynamic_cast<const SlideActionT*>(action.get())) visible = plain->visible;
        if (const auto* icon = dynamic_cast<const IconSlideActionT*>(action.get())) visible = icon->visible;
        // A visible key cleared to null counts as shown. For a hidden SlideActionT, an
        // IconSlideActionT with a null key and some other component, the result holds two widgets,
        // in list order.
        if (visible.value_or(true)) out.push_back(action->builder());
    }
    return out;
}

} // namespace

SlidableT::SlidableT()
    : Descriptor(u"滑动菜单容器"_s, u"SlidableT"_s, u"child"_s) {}

KeyTable<SlidableT> SlidableT::describe() {
    return KeyTable<SlidableT>()
        .alias()
        .slot(u"child"_s, &SlidableT::child)
        .listSlot(u"actions"_s, &SlidableT::actions, kActionList)
        .listSlot(u"secondaryActions"_s, &SlidableT::secondaryActions, kActionList)
        .prop<CastDouble>(u"showAllActionsThreshold"_s, &SlidableT::showAllActionsThreshold)
        .prop<CastDouble>(u"actionExtentRatio"_s, &SlidableT::actionExtentRatio)
        .prop(u"movementDuration"_s, &SlidableT::movementDuration)
        .prop(u"direction"_s, &SlidableT::direction)
        .prop(u"closeOnScroll"_s, &SlidableT::closeOnScroll)
        .prop(u"enabled"_s, &SlidableT::enabled)
        .prop<CastDouble>(u"fastThreshold"_s, &SlidableT::fastThreshold);
}

kit::WidgetRef SlidableT::build() {
    // The fallbacks apply to keys that are null, and two of them differ from the fields:
    // movementDuration starts as 200 ms but falls back to 0 when cleared, and fastThreshold starts
    // empty, so 2500 is used until a value is set. The cast to milliseconds drops any finer part
    // of the duration.
    return kit::make<kit::Slidable>({.child = layout_family::orEmptyBox(layout_family::childView(child, this)),
                                     .actions = visibleActions(actions),
                                     .secondaryActions = visibleActions(secondaryActions),
                                     .actionExtentRatio = actionExtentRatio.value_or(0.25),
                                     .showAllActionsThreshold = showAllActionsThreshold.value_or(0.5),
                                     .movementDuration = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         movementDuration.value_or(kit::Duration{0})),
                                     .direction = direction.value_or(kit::Axis::horizontal),
                                     .closeOnScroll = closeOnScroll.value_or(true),
                                     .enabled = enabled.value_or(true),
                                     .fastThreshold = fastThreshold.value_or(2500)});
}

SlideActionT::SlideActionT()
    : Descriptor(u"滑动菜单项(基础)"_s, u"SlideActionT"_s, u"child"_s) {}

KeyTable<SlideActionT> SlideActionT::describe() {
    return KeyTable<SlideActionT>()
        .alias()
        .slot(u"child"_s, &SlideActionT::child)
        .event(u"onTap"_s)
        .prop(u"color"_s, &SlideActionT::color)
        .prop(u"closeOnTap"_s, &SlideActionT::closeOnTap)
        .prop(u"visible"_s, &SlideActionT::visible);
}

kit::WidgetRef SlideActionT::build() {
    // An unset color is passed on empty, in contrast to the icon action, which falls back to
    // white. A null closeOnTap still closes the row.
    return kit::make<kit::SlideAction>({.child = layout_family::childView(child, this),
                                        .color = color,
                                        .closeOnTap = closeOnTap.value_or(true),
                                        .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s))});
}

IconSlideActionT::IconSlideActionT()
    : Descriptor(u"滑动菜单项(图标)"_s, u"IconSlideActionT"_s, u"iconWidget"_s) {}

KeyTable<IconSlideActionT> IconSlideActionT::describe() {
    return KeyTable<IconSlideActionT>()
        .alias()
        .prop(u"icon"_s, &IconSlideActionT::icon)
        .slot(u"iconWidget"_s, &IconSlideActionT::iconWidget)
        .prop(u"caption"_s, &IconSlideActionT::caption)
        .prop(u"color"_s, &IconSlideActionT::color)
        .prop(u"foregroundColor"_s, &IconSlideActionT::foregroundColor)
        .event(u"onTap"_s)
        .prop(u"closeOnTap"_s, &IconSlideActionT::closeOnTap)
        .prop(u"visible"_s, &IconSlideActionT::visible);
}

kit::WidgetRef IconSlideActionT::build() {
    // Both icon and iconWidget are handed over, and no choice between them is made here. Of the
    // two colors only the background has a fallback; an unset foregroundColor is left to the
    // widget.
    return kit::make<kit::IconSlideAction>(
        {.icon = icon,
         .iconWidget = layout_family::childView(iconWidget, this),
         .caption = caption,
         .color = color.value_or(kit::Color(0xFFFFFFFF)),
         .foregroundColor = foregroundColor,
         .closeOnTap = closeOnTap.value_or(true),
         .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s))});
}
