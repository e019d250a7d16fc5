/*
 * Keeps a list of entries from bottom to top and builds them into a stack, with drag feedback
 * above them. An entry holds raw links to the overlay it is in and to the state that builds it,
 * and both are cleared when those go. Changes of order, opacity or kept state rebuild the overlay,
 * while markNeedsBuild() rebuilds one entry alone. take() goes before insertion, so that an entry
 * sits in one overlay, once.
 */
#include "kit/navigation/Overlay.h"

#include "kit/widgets/Layout.h"
#include "kit/widgets/TickerProvider.h"

#include <algorithm>

namespace kit {

// Builds one entry; the entry reaches it through its state to rebuild.
class OverlayEntryWidget : public StatefulWidget {
public:
    OverlayEntryWidget(OverlayEntryRef entry, KeyRef key)
        : StatefulWidget(std::move(key))
        , entry(std::move(entry)) {}
    const OverlayEntryRef entry;
    std::unique_ptr<State> createState() const override;
};

// Keeps the entry's state_ pointing at the state that now shows it, which is how markNeedsBuild()
// finds what to rebuild.
class OverlayEntryState : public StateOf<OverlayEntryWidget> {
public:
    void initState() override { attach(); }
    void didUpdateWidget(const StatefulWidget& old) override {
        detach(static_cast<const OverlayEntryWidget&>(old).entry.get());
        attach();
    }
    void dispose() override { detach(widget().entry.get()); }
    WidgetRef build(BuildContext& context) override { return widget().entry->build(context); }

private:
    void attach() { widget().entry->state_ = this; }
    void detach(OverlayEntry* entry) {
        // Another state may have attached to the entry already, for instance after a move to
        // another overlay; its link must not be cleared by the one that leaves.
        if (entry->state_ == this) entry->state_ = nullptr;
    }
};

std::unique_ptr<State> OverlayEntryWidget::createState() const {
    return std::make_unique<OverlayEntryState>();
}

// Opacity decides what is built below the entry, so the whole overlay is rebuilt, not just this
// entry.
void OverlayEntry::setOpaque(bool value) {
    if (options_.opaque == value) return;
    options_.opaque = value;
    if (overlay_) overlay_->setState();
}

void OverlayEntry::setMaintainState(bool value) {
    if (options_.maintainState == value) return;
    options_.maintainState = value;
    if (overlay_) overlay_->setState();
}

void OverlayEntry::remove() {
    if (overlay_) overlay_->remove(*this);
}

void OverlayEntry::markNeedsBuild() {
    if (state_) state_->setState();
}

WidgetRef OverlayEntry::build(BuildContext& context) const {
    return options_.builder ? options_.builder(context) : SizedBox::shrink();
}

std::unique_ptr<State> Overlay::createState() const {
    return std::make_unique<OverlayState>();
}

OverlayState* Overlay::maybeOf(BuildContext& context, bool rootOverlay) {
    return rootOverlay ? context.findRootAncestorStateOfType<OverlayState>()
                       : context.findAncestorStateOfType<OverlayState>();
}

void OverlayState::initState() {
    insertAll(widget().props.initialEntries);
}

// Entries are shared and may outlive the overlay, so their links to it are cut.
void OverlayState::dispose() {
    for (auto& e : entries_)
        e->overlay_ = nullptr;
    entries_.clear();
}

// Frees the entry from its present place, in this overlay or another, and claims it. The caller
// must then insert it into entries_.
void OverlayState::take(const OverlayEntryRef& entry) {
    if (entry->overlay_ && entry->overlay_ != this) entry->overlay_->remove(*entry);
    std::erase(entries_, entry);
    entry->overlay_ = this;
}

void OverlayState::changed() {
    if (mounted()) setState();
}

void OverlayState::insert(const OverlayEntryRef& entry, const OverlayEntryRef& below, const OverlayEntryRef& above) {
    insertAll({entry}, below, above);
}

void OverlayState::insertAll(const std::vector<OverlayEntryRef>& entries, const OverlayEntryRef& below,
                             const OverlayEntryRef& above) {
    if (entries.empty()) return;
    // Done before the position is looked up, because erasing would invalidate the iterator.
    for (const auto& e : entries)
        take(e);
    // With A, B, C, inserting X below B gives A, X, B, C and above B gives A, B, X, C. `below`
    // wins if both are given. An anchor that is not in the list, or is itself being inserted, puts
    // the entries on top.
    auto at = entries_.end();
    if (below) {
        at = std::find(entries_.begin(), entries_.end(), below);
    } else if (above) {
        at = std::find(entries_.begin(), entries_.end(), above);
        if (at != entries_.end()) ++at;
    }
    entries_.insert(at, entries.begin(), entries.end());
    changed();
}

// With A, T, B in the overlay, ordering A, B, C gives A, B, C, T. Entries left out of `ordered`
// are not removed.
void OverlayState::rearrange(const std::vector<OverlayEntryRef>& ordered) {
    for (const auto& e : ordered)
        take(e);
    entries_.insert(entries_.begin(), ordered.begin(), ordered.end());
    changed();
}

void OverlayState::remove(OverlayEntry& entry) {
    if (entry.overlay_ != this) return;
    // Cleared before the erase, which may drop the last reference and destroy the entry.
    entry.overlay_ = nullptr;
    std::erase_if(entries_, [&entry](const OverlayEntryRef& e) { return e.get() == &entry; });
    changed();
}

// Goes from top to bottom, so that what covers an entry is known before it is reached. With A, an
// opaque B and C on top, C and B are onstage, and A is built offstage if it maintains its state,
// else skipped.
WidgetRef OverlayState::build(BuildContext&) {
    WidgetList children;
    bool onstage = true;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const OverlayEntryRef& e = *it;
        if (!onstage && !e->maintainState()) continue;
        // Keyed by the entry's identity, so its state follows it when the order changes.
        KeyRef key = objectKey(e.get());
        // What an opaque entry covers keeps its state but not its animations: a ring spinning under a page would
        // draw the window again every frame.
        children.push_back(make<Offstage>(
            {.key = key,
             .offstage = !onstage,
             .child =
                 make<TickerMode>({.enabled = onstage, .child = std::make_shared<const OverlayEntryWidget>(e, key)})}));
        // Set after the entry is added, so an opaque entry hides those below but not itself.
        if (e->opaque()) onstage = false;
    }
    // The children were gathered top first, while a stack paints its first child lowest.
    std::reverse(children.begin(), children.end());
    auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
    for (const Feedback& f : feedback_) {
        // Feedback is stored in global coordinates and converted at each build; without an
        // attached box, the global position is used as it is.
        const Offset local = box && box->attached() ? box->globalToLocal(f.at) : f.at;
        // Ignoring pointers lets hit tests reach what lies under the dragged widget.
        children.push_back(make<Positioned>({.key = valueKey(f.id),
                                             .left = local.dx,
                                             .top = local.dy,
                                             .child = make<IgnorePointer>({.child = f.widget})}));
    }
    return make<DragFeedbackOverlayScope>(
        {.overlay = this,
         .child = make<Stack>(
             {.fit = StackFit::expand, .clipBehavior = widget().props.clipBehavior, .children = children})});
}

DragFeedbackOverlay::EntryId OverlayState::show(WidgetRef feedback, Offset globalPosition) {
    feedback_.push_back({nextFeedback_, std::move(feedback), globalPosition});
    changed();
    // The id returned is the one just stored; the counter then moves on, so ids are not reused.
    return nextFeedback_++;
}

void OverlayState::move(EntryId entry, Offset globalPosition) {
    for (Feedback& f : feedback_)
        if (f.id == entry) f.at = globalPosition;
    changed();
}

void OverlayState::hide(EntryId entry) {
    // Hiding an unknown or already hidden id changes nothing and causes no rebuild.
    if (std::erase_if(feedback_, [entry](const Feedback& f) { return f.id == entry; })) changed();
}

} // namespace kit
