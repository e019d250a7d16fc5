/*
 * Builds a list whose items can be dragged to a new place, while the order itself is left to the
 * owner's callbacks. The list state holds the drag: the index held, how far it has moved and the
 * index it would land on. Built items register their contexts there, so that the start of a drag
 * can measure them, and ask the state for their shift whenever they build. The drag listener finds
 * the same state among its ancestors and feeds it a start, then updates, then an end.
 */
#include "kit/scroll/ReorderableListView.h"

#include "kit/widgets/Basic.h"

#include <map>

namespace kit {

namespace {

class ReorderableListState;

// One item: it moves with the drag, or makes room for the dragged one.
class ReorderableItem : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        int index = 0;
        WidgetRef child{};
    };
    explicit ReorderableItem(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

class ReorderableListState : public StateOf<ReorderableListView> {
public:
    Axis axis() const { return widget().props.scroll.scrollDirection; }

    void registerItem(int index, BuildContext* item) { items_[index] = item; }
    // Erases only an entry that still belongs to this item. When items 1 and 2 swap, the first to
    // update takes over slot 2, and the second must not remove it on leaving that slot.
    void unregisterItem(int index, BuildContext* item) {
        if (auto it = items_.find(index); it != items_.end() && it->second == item) items_.erase(it);
    }

    void startDrag(int index) {
        dragging_ = index;
        offset_ = 0;
        target_ = index;
        // Extents are measured once here and kept for the whole drag; an item without a size gets
        // no entry and falls back in extent().
        extents_.clear();
        for (auto& [i, context] : items_)
            if (std::optional<Size> size = context->size())
                extents_[i] = axis() == Axis::vertical ? size->height : size->width;
        if (widget().props.onReorderStart) widget().props.onReorderStart(index);
        setState();
    }
    void updateDrag(double delta) {
        if (!dragging_) return;
        // The offset sums all deltas since the start and the target is worked out afresh from it,
        // so dragging back undoes earlier steps.
        offset_ += delta;
        target_ = targetFor(*dragging_, offset_);
        setState();
    }
    void endDrag() {
        if (!dragging_) return;
        const int from = *dragging_;
        const int to = target_;
        // Cleared before calling out, so shiftOf() already gives 0 when the owner changes its
        // list. A drag from 1 to 3 reports onReorderEnd(3), then onReorder(1, 4); one from 3 to 1
        // ends in onReorder(3, 1). An unchanged place gets onReorderEnd alone.
        dragging_.reset();
        offset_ = 0;
        setState();
        if (widget().props.onReorderEnd) widget().props.onReorderEnd(to);
        if (to != from && widget().props.onReorder) widget().props.onReorder(from, to > from ? to + 1 : to);
    }

    // How far item `index` is moved from its place while dragging.
    double shiftOf(int index) const {
        if (!dragging_) return 0;
        if (index == *dragging_) return offset_;
        // Items between the old and new place move by the dragged item's extent. With item 1 of
        // extent 50 held over 3, items 2 and 3 shift by -50 and the others stay.
        const double room = extent(*dragging_);
        if (target_ > *dragging_ && index > *dragging_ && index <= target_) return -room;
        if (target_ < *dragging_ && index < *dragging_ && index >= target_) return room;
        return 0;
    }

    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        const int count = p.itemBuilder ? p.itemCount.value_or(0) : int(p.children.size());
        auto item = [this](BuildContext& context, int index) -> WidgetRef {
            const auto& props = widget().props;
            WidgetRef child = props.itemBuilder ? props.itemBuilder(context, index) : props.children[size_t(index)];
            if (!child) return child;
            // Read before the handle is added, since withHandle() returns a new wrapper that is
            // not given the child's key.
            const KeyRef key = child->key();
            if (props.buildDefaultDragHandles) child = withHandle(std::move(child), index);
            return make<ReorderableItem>({.key = key, .index = index, .child = std::move(child)});
        };
        return make<ListView>({.scroll = p.scroll, .padding = p.padding, .itemCount = count, .itemBuilder = item});
    }

private:
    double extent(int index) const {
        auto it = extents_.find(index);
        if (it != extents_.end()) return it->second;
        // An item with no measured extent, such as one first built during the drag, counts as long
        // as the dragged one.
        auto dragged = extents_.find(dragging_.value_or(-1));
        return dragged != extents_.end() ? dragged->second : 0;
    }

    // The index whose place the dragged item's middle has reached.
    int targetFor(int from, double offset) const {
        const int count =
            widget().props.itemBuilder ? widget().props.itemCount.value_or(0) : int(widget().props.children.size());
        // Each step needs the offset to pass half of the next neighbour, beyond those already
        // passed. With extents of 50, from 1 and an offset of 80: 80 > 25 moves to 2, 80 > 75
        // moves to 3, and 80 > 125 fails, so 3 is returned. The loop bounds keep the result
        // between 0 and count - 1.
        int target = from;
        double passed = 0;
        if (offset > 0) {
            while (target + 1 < count && offset > passed + extent(target + 1) / 2)
                passed += extent(++target);
        } else {
            while (target > 0 && -offset > passed + extent(target - 1) / 2)
                passed += extent(--target);
        }
        return target;
    }

    WidgetRef withHandle(WidgetRef child, int index) const {
        WidgetRef grip =
            make<Center>({.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                 .children = {line(), make<SizedBox>({.height = 3}), line(),
                                                              make<SizedBox>({.height = 3}), line()}})});
        WidgetRef handle = make<ReorderableDragStartListener>({.index = index, .child = grip});
        if (axis() == Axis::vertical) {
            // The intrinsic height gives the row a definite height, which stretch then hands to
            // the child and the handle alike.
            return make<IntrinsicHeight>(
                {.child = make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                     .children = {make<Expanded>({.child = std::move(child)}),
                                                  make<SizedBox>({.width = kHandle, .child = handle})}})});
        }
        return make<IntrinsicWidth>(
            {.child = make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                    .children = {make<Expanded>({.child = std::move(child)}),
                                                 make<SizedBox>({.height = kHandle, .child = handle})}})});
    }
    static WidgetRef line() {
        return make<SizedBox>({.width = 16, .height = 2, .child = make<ColoredBox>({.color = Color(0x8A000000)})});
    }

    static constexpr double kHandle = 40;
    std::map<int, BuildContext*> items_{};
    std::map<int, double> extents_{};
    std::optional<int> dragging_{};
    int target_ = 0;
    double offset_ = 0;
};

class ReorderableItemState : public StateOf<ReorderableItem> {
public:
    void initState() override {
        list_ = context().findAncestorStateOfType<ReorderableListState>();
        if (list_) list_->registerItem(widget().props.index, &context());
    }
    void didUpdateWidget(const StatefulWidget& old) override {
        const int before = static_cast<const ReorderableItem&>(old).props.index;
        if (list_ && before != widget().props.index) {
            // Leaves the slot of the old index before taking the new one, or a stale entry would
            // stay behind.
            list_->unregisterItem(before, &context());
            list_->registerItem(widget().props.index, &context());
        }
    }
    void dispose() override {
        if (list_) list_->unregisterItem(widget().props.index, &context());
    }
    WidgetRef build(BuildContext&) override {
        // Always a transform, so that the subtree (and a drag running in it) stays as the shift changes.
        const double shift = list_ ? list_->shiftOf(widget().props.index) : 0;
        const bool vertical = !list_ || list_->axis() == Axis::vertical;
        return make<Transform>({.transform = Matrix4::translationValues(vertical ? 0 : shift, vertical ? shift : 0),
                                .child = widget().props.child});
    }

private:
    ReorderableListState* list_ = nullptr;
};

std::unique_ptr<State> ReorderableItem::createState() const {
    return std::make_unique<ReorderableItemState>();
}

} // namespace

std::unique_ptr<State> ReorderableListView::createState() const {
    return std::make_unique<ReorderableListState>();
}

WidgetRef ReorderableDragStartListener::build(BuildContext& context) const {
    auto* list = context.findAncestorStateOfType<ReorderableListState>();
    // Without a reorderable list above, or when disabled, the child is returned bare and starts no
    // drag.
    if (!list || !props.enabled) return props.child;
    const int index = props.index;
    return axisDragDetector(list->axis(),
                            {.onStart = [list, index](const DragStartDetails&) { list->startDrag(index); },
                             .onUpdate = [list](const DragUpdateDetails& d) { list->updateDrag(d.primaryDelta); },
                             .onEnd = [list](const DragEndDetails&) { list->endDrag(); },
                             .onCancel = [list] { list->endDrag(); }},
                            props.child, DragStartBehavior::down);
}

} // namespace kit
