#pragma once

#include "kit/widgets/Basic.h"
#include "kit/widgets/DragFeedbackOverlay.h"

namespace kit {

class OverlayState;

// One layer of an overlay, built by its builder. Entries are shared: whoever inserts one keeps it to rebuild or
// remove it later.
class OverlayEntry {
public:
    struct Options {
        std::function<WidgetRef(BuildContext&)> builder{};
        // An opaque entry hides the entries below it: they are not built unless they maintain their state.
        bool opaque = false;
        // Kept built (offstage) while an opaque entry above hides it.
        bool maintainState = false;
    };
    explicit OverlayEntry(Options options)
        : options_(std::move(options)) {}
    static std::shared_ptr<OverlayEntry> create(Options options) {
        return std::make_shared<OverlayEntry>(std::move(options));
    }

    bool opaque() const { return options_.opaque; }
    void setOpaque(bool value);
    bool maintainState() const { return options_.maintainState; }
    void setMaintainState(bool value);
    // True while the entry is in an overlay.
    bool inserted() const { return overlay_ != nullptr; }
    OverlayState* overlay() const { return overlay_; }
    // Takes the entry out of its overlay; nothing happens when it is in none.
    void remove();
    // Rebuilds the entry's widget in the next frame.
    void markNeedsBuild();
    WidgetRef build(BuildContext& context) const;

private:
    friend class OverlayState;
    friend class OverlayEntryState;
    Options options_{};
    OverlayState* overlay_ = nullptr;
    State* state_ = nullptr;
};
using OverlayEntryRef = std::shared_ptr<OverlayEntry>;

// A stack of entries: later entries paint above earlier ones and take pointer events first.
struct OverlayProps {
    KeyRef key{};
    std::vector<OverlayEntryRef> initialEntries{};
    Clip clipBehavior = Clip::hardEdge;
};
class Overlay : public PropsWidget<StatefulWidget, OverlayProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
    // The nearest overlay above `context` (the outermost one with `rootOverlay`), or null.
    static OverlayState* maybeOf(BuildContext& context, bool rootOverlay = false);
};

// Also shows the feedback of drags that start below it, above all its entries.
class OverlayState : public StateOf<Overlay>, public DragFeedbackOverlay {
public:
    void initState() override;
    void dispose() override;
    WidgetRef build(BuildContext& context) override;

    const std::vector<OverlayEntryRef>& entries() const { return entries_; }
    // Inserts above `above` or below `below` (at most one of them), else on top. An entry that is in an overlay
    // already is moved.
    void insert(const OverlayEntryRef& entry, const OverlayEntryRef& below = {}, const OverlayEntryRef& above = {});
    void insertAll(const std::vector<OverlayEntryRef>& entries, const OverlayEntryRef& below = {},
                   const OverlayEntryRef& above = {});
    // Puts `ordered` at the bottom in that order; entries not in it keep their order above them.
    void rearrange(const std::vector<OverlayEntryRef>& ordered);
    void remove(OverlayEntry& entry);

    EntryId show(WidgetRef feedback, Offset globalPosition) override;
    void move(EntryId entry, Offset globalPosition) override;
    void hide(EntryId entry) override;

private:
    struct Feedback {
        EntryId id = 0;
        WidgetRef widget{};
        Offset at{};
    };
    void take(const OverlayEntryRef& entry);
    void changed();
    std::vector<OverlayEntryRef> entries_{};
    std::vector<Feedback> feedback_{};
    EntryId nextFeedback_ = 1;
};

} // namespace kit
