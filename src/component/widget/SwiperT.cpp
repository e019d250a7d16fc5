/*
 * Describes a carousel and builds it from its children and paging keys. The child views are made
 * first, and the swiper then asks for them by position through a builder function. Taps and page
 * changes come back as an int, which is wrapped for the script function bound to the event.
 * Nothing here writes the new position to the index key, so a script that needs it there has to
 * store it itself.
 */
#include "component/widget/SwiperT.h"

#include "component/widget/EventCallbacks.h"
#include "kit/carousel/Swiper.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

SwiperT::SwiperT()
    : Descriptor(u"轮播器"_s, u"SwiperT"_s, u"children"_s) {}

KeyTable<SwiperT> SwiperT::describe() {
    return KeyTable<SwiperT>()
        .alias()
        .listSlot(u"children"_s, &SwiperT::children, key_flag::standard | key_flag::emptyAsNull)
        .prop(u"layout"_s, &SwiperT::layout)
        .prop(u"autoplay"_s, &SwiperT::autoplay)
        .prop<CastInt>(u"autoplayDelay"_s, &SwiperT::autoplayDelay)
        .prop(u"autoplayDisableOnInteraction"_s, &SwiperT::autoplayDisableOnInteraction)
        .prop<CastInt>(u"duration"_s, &SwiperT::duration)
        .prop<CastInt>(u"index"_s, &SwiperT::index)
        .prop(u"loop"_s, &SwiperT::loop)
        .prop(u"scrollDirection"_s, &SwiperT::scrollDirection)
        .prop<CastDouble>(u"containerHeight"_s, &SwiperT::containerHeight)
        .prop<CastDouble>(u"containerWidth"_s, &SwiperT::containerWidth)
        .prop<CastDouble>(u"viewportFraction"_s, &SwiperT::viewportFraction)
        .prop<CastDouble>(u"itemHeight"_s, &SwiperT::itemHeight)
        .prop<CastDouble>(u"itemWidth"_s, &SwiperT::itemWidth)
        .prop(u"outer"_s, &SwiperT::outer)
        .prop<CastDouble>(u"scale"_s, &SwiperT::scale)
        .event(u"onTap"_s)
        .event(u"onIndexChange"_s)
        .prop(u"showArrow"_s, &SwiperT::showArrow);
}

kit::WidgetRef SwiperT::build() {
    // The views are collected before the swiper is made, because their number gives itemCount and
    // the builder below serves them from this list.
    const std::vector<kit::WidgetRef> pages = layout_family::childViews(children, this);
    const auto toScript = [](const int& i) { return Value(i); };
    // Turns a delay key into milliseconds that are never negative. With a fallback of 3000, null
    // gives 3000, 250 stays 250 and -5 becomes 0.
    const auto ms = [](const std::optional<std::int64_t>& v, std::int64_t fallback) {
        return std::chrono::milliseconds(std::max<std::int64_t>(0, v.value_or(fallback)));
    };
    std::optional<int> first;
    // The key holds 64 bits and the swiper takes an int, so the value is limited before the cast:
    // 3000000000 becomes 2147483647 instead of wrapping to a negative page. The limit is not the
    // page count, and an unset index stays empty.
    if (index) first = int(std::clamp<std::int64_t>(*index, INT_MIN, INT_MAX));
    // The builder captures its own copy of the pages, since it runs after build() has returned and
    // the local list is gone. It accepts positions from 0 to itemCount - 1; at() throws for
    // others, including negative ones, which become huge when cast to size_t.
    return kit::make<kit::Swiper>(
        {.itemCount = int(pages.size()),
         .itemBuilder = [pages](kit::BuildContext&, int i) { return pages.at(std::size_t(i)); },
         .layout = layout.value_or(kit::SwiperLayout::DEFAULT),
         .itemWidth = itemWidth,
         .itemHeight = itemHeight,
         .containerHeight = containerHeight,
         .containerWidth = containerWidth,
         .viewportFraction = viewportFraction.value_or(1),
         .scale = scale.value_or(1),
         .outer = outer.value_or(false),
         .autoplay = autoplay.value_or(false),
         .autoplayDelay = ms(autoplayDelay, 3000),
         .autoplayDisableOnInteraction = autoplayDisableOnInteraction.value_or(true),
         .duration = ms(duration, 300),
         .loop = loop.value_or(true),
         .scrollDirection = scrollDirection.value_or(kit::Axis::horizontal),
         .index = first,
         .showArrows = showArrow.value_or(false),
         .onTap = component_events::oneArg<int>(componentGetEventMethod(this, u"onTap"_s), toScript),
         .onIndexChanged = component_events::oneArg<int>(componentGetEventMethod(this, u"onIndexChange"_s), toScript)});
}
