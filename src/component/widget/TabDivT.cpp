/*
 * Builds the tab view and keeps `index` in step with it in both directions. A value from a script
 * or document goes through setValue or fromJson to the shown view's controller; a change made in
 * the view comes back through indexChange, which stores it and raises the event. The link between
 * them is the controller that the view hands over through the attach callback. Until then a new
 * index is only stored, and the view receives it from build.
 */
#include "component/widget/TabDivT.h"

#include "component/middleWidget/TabDivM.h"
#include "component/staticConst/Alignment.h"
#include "kit/material/Tabs.h"
#include "norm/TabKeepAlive.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

TabDivT::TabDivT()
    : Descriptor(u"选项卡"_s, u"TabDivT"_s, u"tabHeader"_s) {}

KeyTable<TabDivT> TabDivT::describe() {
    constexpr unsigned list = key_flag::standard | key_flag::emptyAsNull;
    return KeyTable<TabDivT>()
        .prop<CastDouble>(u"indicatorWeight"_s, &TabDivT::indicatorWeight)
        .prop(u"indicatorPadding"_s, &TabDivT::indicatorPadding)
        .prop(u"labelPadding"_s, &TabDivT::labelPadding)
        .prop(u"isScrollable"_s, &TabDivT::isScrollable)
        .prop(u"allowScrolling"_s, &TabDivT::allowScrolling)
        .prop(u"labelColor"_s, &TabDivT::labelColor)
        .prop(u"indicatorColor"_s, &TabDivT::indicatorColor)
        .listSlot(u"tabHeader"_s, &TabDivT::tabHeader, list)
        .listSlot(u"tabBody"_s, &TabDivT::tabBody, list)
        .prop(u"tabHeaderAlignment"_s, &TabDivT::tabHeaderAlignment)
        .prop(u"tabHeaderBackGroundColor"_s, &TabDivT::tabHeaderBackGroundColor)
        .prop<CastDouble>(u"tabHeaderHeight"_s, &TabDivT::tabHeaderHeight)
        .prop<CastInt>(u"index"_s, &TabDivT::index)
        .prop(u"onIndexChange"_s, &TabDivT::onIndexChange)
        .alias();
}

KeyValueTypes TabDivT::getKeyValueType(ComponentKeyType which) const {
    // The event is a property of the older kind, but the event table still names it.
    if (which == ComponentKeyType::function) return {{u"onIndexChange"_s, u"FunType"_s}};
    return Descriptor::getKeyValueType(which);
}

ComponentRef TabDivT::fromJson(const Value& json, bool clone) {
    ComponentRef out = Descriptor::fromJson(json, clone);
    // With `clone` set no view is moved; otherwise the index just read also moves a view that is
    // already on screen.
    if (!clone) to(index);
    return out;
}

// `index` takes its own path, with the same codec as in the key table. The controller lasts across
// rebuilds, so a rebuild alone is not relied on to change the tab: it is told directly, before the
// update.
void TabDivT::setValue(const QString& key, const Value& value, Component* trigger) {
    if (key != u"index"_s) return Descriptor::setValue(key, value, trigger);
    index = CastInt::set(value);
    to(index);
    update();
}

void TabDivT::to(std::optional<std::int64_t> position) {
    // With three tabs, 0 to 2 animate while -1 and 3 do nothing. The range is checked on the
    // 64-bit value, before the cast to int could turn a huge number into a valid position.
    const auto c = shownController.lock();
    // The controller ignores a position outside its tabs; none moves nothing.
    if (c && position && *position >= 0 && *position < c->length()) c->animateTo(int(*position));
}

void TabDivT::indexChange(const kit::TabController& controller) {
    // Stored before the event is raised, so a script that reads `index` in its handler finds the
    // new tab.
    index = controller.index();
    raiseDetached(this, u"onIndexChange"_s);
}

kit::WidgetRef TabDivT::build() {
    kit::WidgetList headers = layout_family::childViews(tabHeader, this);
    kit::WidgetList bodies;
    // Pages go over as builders, each inside its own TabKeepAlive; with tabBody unset the list
    // stays empty.
    if (tabBody)
        for (const auto& page : *tabBody)
            bodies.push_back(kit::make<TabKeepAlive>({.child = page->builder()}));
    // The callbacks hold the descriptor weakly, because a view may outlast it; self() then gives
    // null and they do nothing.
    std::weak_ptr<Component> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<TabDivT>(weak.lock()); };
    return kit::make<TabDiv>({.key = viewKey,
                              .headers = std::move(headers),
                              .bodies = std::move(bodies),
                              .indicatorWeight = indicatorWeight,
                              .indicatorPadding = indicatorPadding.value_or(kit::EdgeInsets{}),
                              .labelPadding = labelPadding,
                              .isScrollable = isScrollable.value_or(true),
                              .allowScrolling = allowScrolling.value_or(true),
                              .labelColor = labelColor,
                              .indicatorColor = indicatorColor,
                              .tabHeaderAlignment = tabHeaderAlignment.value_or(kit::Alignment::center()),
                              .tabHeaderBackGroundColor = tabHeaderBackGroundColor,
                              .tabHeaderHeight = tabHeaderHeight,
                              .index = index,
                              .attach =
                                  [self](const std::shared_ptr<kit::TabController>& c) {
                                      if (auto t = self()) t->shownController = c;
                                  },
                              .onChange =
                                  [self](const kit::TabController& c) {
                                      if (auto t = self()) t->indexChange(c);
                                  }});
}
