/*
 * Describes a scrolling list to the component system and turns its settings into a kit::ListView.
 * describe() binds each key to a field, fromJson() adjusts the map when a copy is read, and
 * build() fills in unset settings. The announced count passes through two codecs: the strict one
 * in the table and, for copies, a lenient one that fromJson() applies first.
 */
#include "component/widget/ListViewT.h"

#include "component/enum/Axis.h"
#include "component/enum/ScrollPhysics.h"
#include "kit/scroll/ScrollView.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {
// A document holds the announced count as a JSON integer; a copy also takes its text form.
struct StrictIntCodec : CastInt {
    // Reading follows the rule CastInt has for set(); the rest of CastInt stays as inherited.
    static std::optional<std::int64_t> read(const Value& v) { return CastInt::set(v); }
};
} // namespace

ListViewT::ListViewT()
    : Descriptor(u"滚动容器[多子]"_s, u"ListViewT"_s, u"children"_s) {}

KeyTable<ListViewT> ListViewT::describe() {
    return KeyTable<ListViewT>()
        .prop(u"scrollDirection"_s, &ListViewT::scrollDirection)
        .prop(u"reverse"_s, &ListViewT::reverse)
        .prop(u"primary"_s, &ListViewT::primary)
        .prop(u"shrinkWrap"_s, &ListViewT::shrinkWrap)
        .prop(u"padding"_s, &ListViewT::padding)
        .prop<CastDouble>(u"itemExtent"_s, &ListViewT::itemExtent)
        .prop(u"addAutomaticKeepAlives"_s, &ListViewT::addAutomaticKeepAlives)
        .prop(u"addRepaintBoundaries"_s, &ListViewT::addRepaintBoundaries)
        .prop(u"addSemanticIndexes"_s, &ListViewT::addSemanticIndexes)
        .prop<CastDouble>(u"cacheExtent"_s, &ListViewT::cacheExtent)
        .listSlot(u"children"_s, &ListViewT::children, key_flag::standard | key_flag::emptyAsNull)
        .prop<StrictIntCodec>(u"semanticChildCount"_s, &ListViewT::semanticChildCount)
        .prop(u"restorationId"_s, &ListViewT::restorationId)
        .alias()
        .prop(u"physics"_s, &ListViewT::physics);
}

// For a copy, the count is normalised in a new map before the common reading path sees it, so a
// text "12" reaches the table as the integer 12 and the caller's map stays unchanged.
ComponentRef ListViewT::fromJson(const Value& json, bool clone) {
    if (!clone || !json.isMap()) return Descriptor::fromJson(json, clone);
    // A copy reads the count by the lenient number parse: a numeric text counts, anything else is null.
    auto node = base::Ref<base::Map>(new base::Map(*json.asMap()));
    const Value count = node->value(u"semanticChildCount");
    // The entry is replaced in every case, so a count that did not parse is not left for the
    // strict codec.
    node->insert(u"semanticChildCount"_s,
                 KeyCodec<std::optional<std::int64_t>>::write(KeyCodec<std::optional<std::int64_t>>::read(count)));
    return Descriptor::fromJson(Value(node), clone);
}

// The settings without a fallback here (primary, cacheExtent, padding, itemExtent and the count)
// are passed on unset when they are unset, which leaves the choice to kit::ListView. The count is
// narrowed from 64 bits to int.
kit::WidgetRef ListViewT::build() {
    // A document without one of the needed settings shows the list as a new one is set up.
    return kit::make<kit::ListView>(
        {.scroll = {.scrollDirection = scrollDirection.value_or(kit::Axis::vertical),
                    .reverse = reverse.value_or(false),
                    .primary = primary,
                    .physics = physics.value_or(nullptr),
                    .shrinkWrap = shrinkWrap.value_or(false),
                    .cacheExtent = cacheExtent},
         .padding = padding,
         .itemExtent = itemExtent,
         .addAutomaticKeepAlives = addAutomaticKeepAlives.value_or(true),
         .addRepaintBoundaries = addRepaintBoundaries.value_or(true),
         .addSemanticIndexes = addSemanticIndexes.value_or(true),
         .semanticChildCount =
             semanticChildCount ? std::optional<int>(static_cast<int>(*semanticChildCount)) : std::nullopt,
         .children = layout_family::childViews(children, this)});
}
