/*
 * Holds the list's settings as optionals, so that an unset one differs from any set value;
 * describe() binds them to keys, fromJson() reads them and build() turns them into the view.
 */
#pragma once
// A scrolling list of child components laid out one after the other along the scroll axis.
#include "component/widget/LayoutFamily.h"

#include "kit/scroll/ScrollPhysics.h"

class ListViewT final : public Descriptor<ListViewT> {
public:
    ListViewT();

    std::optional<kit::Axis> scrollDirection = kit::Axis::vertical;
    std::optional<bool> reverse = false;
    std::optional<bool> primary;
    std::optional<bool> shrinkWrap = false;
    std::optional<kit::EdgeInsets> padding;
    std::optional<double> itemExtent;
    std::optional<bool> addAutomaticKeepAlives = true;
    std::optional<bool> addRepaintBoundaries = true;
    std::optional<bool> addSemanticIndexes = true;
    std::optional<double> cacheExtent;
    std::optional<ComponentList> children;
    std::optional<std::int64_t> semanticChildCount;
    std::optional<QString> restorationId;
    // Has two empty states, unset and a null reference; build() passes both on as a null
    // reference.
    std::optional<kit::ScrollPhysicsRef> physics;

    static KeyTable<ListViewT> describe();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    kit::WidgetRef build() override;
};
