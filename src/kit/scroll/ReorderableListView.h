#pragma once

#include "kit/scroll/ScrollView.h"

namespace kit {

// A list whose items the user drags into a new order. Every item needs a key. `onReorder(oldIndex, newIndex)`
// gives the index the item had and the index it goes before in the list as it was (so a move down gives one more
// than the item's final index).
struct ReorderableListViewProps {
    KeyRef key{};
    ScrollViewProps scroll{};
    std::optional<EdgeInsets> padding{};
    // Puts a handle at the trailing edge of each item; without, items use ReorderableDragStartListener.
    bool buildDefaultDragHandles = true;
    std::function<void(int oldIndex, int newIndex)> onReorder{};
    std::function<void(int index)> onReorderStart{};
    std::function<void(int index)> onReorderEnd{};
    std::optional<int> itemCount{};
    std::function<WidgetRef(BuildContext&, int)> itemBuilder{};
    WidgetList children{};
};
class ReorderableListView : public PropsWidget<StatefulWidget, ReorderableListViewProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// Dragging its child moves item `index` of the reorderable list above.
struct ReorderableDragStartListenerProps {
    KeyRef key{};
    int index = 0;
    bool enabled = true;
    WidgetRef child{};
};
class ReorderableDragStartListener : public PropsWidget<StatelessWidget, ReorderableDragStartListenerProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
