#pragma once

#include "kit/widgets/Framework.h"

namespace kit {

// Where a drag shows its feedback widget while the pointer moves: above everything else in the view, in view
// (global) coordinates. An overlay puts one of these above its entries; a drag with none above it draws the feedback
// itself, unclipped, from where it started.
class DragFeedbackOverlay {
public:
    using EntryId = int;
    virtual ~DragFeedbackOverlay() = default;
    // Shows `feedback` with its top left corner at `globalPosition`, laid out loosely in the view.
    virtual EntryId show(WidgetRef feedback, Offset globalPosition) = 0;
    virtual void move(EntryId entry, Offset globalPosition) = 0;
    // Removes the entry; an unknown or already hidden entry is ignored.
    virtual void hide(EntryId entry) = 0;
};

// Offers an overlay to the drags below.
struct DragFeedbackOverlayScopeProps {
    KeyRef key{};
    DragFeedbackOverlay* overlay = nullptr;
    WidgetRef child{};
};
class DragFeedbackOverlayScope : public PropsWidget<InheritedWidget, DragFeedbackOverlayScopeProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override {
        return static_cast<const DragFeedbackOverlayScope&>(old).props.overlay != props.overlay;
    }
    // The nearest overlay, or null when the drag must draw its feedback itself.
    static DragFeedbackOverlay* maybeOf(BuildContext& context) {
        const auto* scope = context.getInheritedWidgetOfExactType<DragFeedbackOverlayScope>();
        return scope ? scope->props.overlay : nullptr;
    }
};

} // namespace kit
