/*
 * Runs drags from a draggable to the targets under the pointer. A gesture recognizer makes the
 * draggable's state open a session, which moves the feedback, hit tests the view from its topmost
 * box, and tells target states about entering, moving, leaving and dropping. Targets are reached
 * through shared links that go null on unmount, so a session can outlast them. The feedback layer
 * shows the feedback widgets and also keeps sessions whose draggable was removed, feeding them
 * from its own pointer listener. A session has to be ended with finish() for its targets to hear
 * that it is over.
 */
#include "kit/widgets/DragAndDrop.h"

#include "kit/widgets/Layout.h"

#include <algorithm>

namespace kit {

namespace {

class DragTargetState;
class DraggableState;

// Lets a drag reach a target's state for as long as the target is mounted.
struct TargetLink {
    // Set while the target's state is between initState and dispose, null otherwise. Holders of
    // the link have to check it before each call, since callbacks can unmount targets.
    DragTargetState* state = nullptr;
};

// Marks a DragTarget's box for the hit test of a drag.
class RenderDragTarget : public RenderProxyBoxWithHitTestBehavior {
public:
    std::shared_ptr<TargetLink> link{};
};

class DragTargetMarker : public SingleChildBoxWidget<RenderDragTarget> {
public:
    DragTargetMarker(std::shared_ptr<TargetLink> link, HitTestBehavior behavior, WidgetRef child)
        : link_(std::move(link))
        , behavior_(behavior)
        , child_(std::move(child)) {}
    const WidgetRef& childWidget() const override { return child_; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        auto& t = static_cast<RenderDragTarget&>(r);
        t.link = link_;
        t.behavior = behavior_;
    }

private:
    std::shared_ptr<TargetLink> link_;
    HitTestBehavior behavior_;
    WidgetRef child_;
};

class DragSession;

// Drags whose draggable left the tree, fed with the pointer events that reach the drag feedback layer.
class OrphanDrags {
public:
    void adopt(std::unique_ptr<DragSession> session);
    void handle(const PointerEvent& event);
    // Ends every drag quietly, as when the layer goes.
    void dropAll();

private:
    std::vector<std::unique_ptr<DragSession>> sessions_{};
};

// One drag in progress: moves the feedback and tells the targets under the pointer as it enters, moves over,
// leaves and drops on them.
class DragSession {
public:
    DragSession(DraggableState& owner, Offset pointer, Offset feedbackOrigin);
    ~DragSession();
    void update(Offset pointer);
    // Ends the drag; `notify` false keeps the draggable's callbacks quiet, as when it is going away.
    void finish(bool dropped, Offset velocity, bool notify = true);
    Offset feedbackPosition() const { return feedback_; }
    const std::any& data() const { return props_.data; }
    // The draggable is going away: from now on the session answers to its own copy of the props.
    void orphan() { owner_ = nullptr; }
    // Weak, so that a session does not prolong the life of the layer's keeper. When it is empty or
    // expired, a draggable that goes away ends its drag instead of handing it over.
    std::weak_ptr<OrphanDrags> keeper{};

private:
    std::vector<std::shared_ptr<TargetLink>> targetsAt(Offset pointer) const;
    void leaveAll();
    Offset restrict(Offset d) const;

    // Null once the drag is orphaned; code that uses it has to check first.
    DraggableState* owner_;
    // A copy taken when the drag starts. A rebuild of the draggable during the drag changes
    // neither the axis and data used here nor the callbacks that finish() runs.
    const Draggable::Props props_;
    RenderBox* root_ = nullptr;
    // Tells whether root_ still exists. It is initialised from root_, so it has to stay declared
    // after it.
    std::weak_ptr<const void> rootAlive_{};
    Offset start_{};
    Offset origin_{};
    Offset feedback_{};
    DragFeedbackOverlay* overlay_ = nullptr;
    DragFeedbackOverlay::EntryId entry_ = 0;
    // Targets that were told of the drag and have not been told that it left, in hit test order.
    // Entering stops at the first one that accepts, so targets farther out are missing here.
    std::vector<std::shared_ptr<TargetLink>> entered_{};
    // The target that accepted, which is also the last one in entered_; null while no target
    // accepts.
    std::shared_ptr<TargetLink> active_{};
};

class DragTargetState : public StateOf<DragTarget> {
public:
    void initState() override { link_->state = this; }
    void dispose() override { link_->state = nullptr; }

    WidgetRef build(BuildContext& context) override {
        std::vector<std::any> candidates, rejected;
        for (const auto& [session, data] : candidates_)
            candidates.push_back(data);
        for (const auto& [session, data] : rejected_)
            rejected.push_back(data);
        const auto& p = widget().props;
        WidgetRef child = p.builder ? p.builder(context, candidates, rejected) : WidgetRef{};
        return std::make_shared<const DragTargetMarker>(link_, p.hitTestBehavior, child);
    }

    bool didEnter(const DragSession& s) {
        const auto& will = widget().props.onWillAccept;
        // With no onWillAccept the target accepts whatever comes.
        const bool accepts = !will || will(s.data());
        // The session's address is kept beside the data as the key by which forget() finds the
        // entry again, because std::any values cannot be compared.
        setState([&] { (accepts ? candidates_ : rejected_).emplace_back(&s, s.data()); });
        return accepts;
    }
    void didMove(const DragSession& s) {
        if (widget().props.onMove) widget().props.onMove({s.data(), s.feedbackPosition()});
    }
    void didLeave(const DragSession& s) {
        forget(s);
        if (widget().props.onLeave) widget().props.onLeave(s.data());
    }
    void didDrop(const DragSession& s) {
        forget(s);
        const auto& p = widget().props;
        if (p.onAccept) p.onAccept(s.data());
        if (p.onAcceptWithDetails) p.onAcceptWithDetails({s.data(), s.feedbackPosition()});
    }

private:
    // Erases from both lists, so callers need not know whether the drag had been accepted. It runs
    // before the leave and accept callbacks, which therefore find the lists already updated.
    void forget(const DragSession& s) {
        setState([&] {
            const auto mine = [&](const auto& e) { return e.first == &s; };
            std::erase_if(candidates_, mine);
            std::erase_if(rejected_, mine);
        });
    }

    std::shared_ptr<TargetLink> link_ = std::make_shared<TargetLink>();
    std::vector<std::pair<const DragSession*, std::any>> candidates_{}, rejected_{};
};

class DraggableState : public StateOf<Draggable> {
public:
    void dispose() override {
        if (!session_) return;
        if (auto keeper = session_->keeper.lock(); keeper && widget().props.outlivesRemoval) {
            // This state is about to be destroyed, so the session's pointer to it has to be
            // cleared before the keeper sends further pointer events.
            session_->orphan();
            keeper->adopt(std::move(session_));
            return;
        }
        // A draggable that goes away mid-drag takes its feedback with it; the targets see the drag leave.
        session_->finish(false, {}, false);
        session_.reset();
    }

    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        std::map<std::string, GestureRecognizerFactory> gestures;
        // Unset counts as 1. Only whether the limit is above zero matters here, since begin()
        // holds one session at a time.
        if (p.maxSimultaneousDrags.value_or(1) > 0) {
            if (p.delay)
                gestures["longPress"] = longPress(*p.delay);
            else
                gestures["drag"] = drag();
        }
        const bool dragging = session_ != nullptr;
        WidgetList children{dragging && p.childWhenDragging ? p.childWhenDragging : p.child};
        // With no overlay above, the feedback is drawn here, over the child and unclipped.
        if (dragging && !overlay()) {
            // The session works in global coordinates and the Stack in its own. Feedback at (150,
            // 90) with this box at (100, 60) is placed at (50, 30).
            const Offset at = session_->feedbackPosition() - globalOrigin();
            children.push_back(
                make<Positioned>({.left = at.dx, .top = at.dy, .child = make<IgnorePointer>({.child = p.feedback})}));
        }
        return make<RawGestureDetector>({
            .gestures = std::move(gestures),
            .child = make<Stack>({.fit = StackFit::passthrough, .clipBehavior = Clip::none, .children = children}),
        });
    }

    DragFeedbackOverlay* overlay() { return DragFeedbackOverlayScope::maybeOf(context()); }
    WidgetRef feedbackWidget() const { return make<IgnorePointer>({.child = widget().props.feedback}); }
    const std::any& data() const { return widget().props.data; }

    Offset globalOrigin() const {
        auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        return box ? box->localToGlobal({}) : Offset{};
    }

    // The topmost box of the view, for hit tests in global coordinates.
    RenderBox* root() const {
        RenderObject* r = context().findRenderObject();
        RenderBox* top = nullptr;
        // Walks through every ancestor rather than stopping at the first box, so the last one
        // stored is the one highest up.
        for (; r; r = r->parent())
            if (auto* box = dynamic_cast<RenderBox*>(r)) top = box;
        return top;
    }

    void sessionChanged() {
        // With an overlay the session moves the feedback there, and this widget need not rebuild
        // for each pointer move.
        if (mounted() && !overlay()) setState();
    }

private:
    void begin(Offset pointer) {
        if (session_) return;
        const auto& p = widget().props;
        // With the child anchor the feedback starts exactly over the child: for a child at (100,
        // 60) pressed at (110, 70) it starts at (100, 60), and the pointer stays 10 in and 10
        // down. With the pointer anchor it starts at (110, 70).
        const Offset origin = (p.dragAnchor == DragAnchor::child ? globalOrigin() : pointer) + p.feedbackOffset;
        // The constructor already enters the targets under the pointer, so their callbacks run
        // while session_ is still empty and before onDragStarted. The rebuild requested below is
        // the one that sees the session and shows childWhenDragging.
        session_ = std::make_unique<DragSession>(*this, pointer, origin);
        session_->keeper = keeperOf(context());
        setState();
        if (p.onDragStarted) p.onDragStarted();
    }

    void move(Offset pointer, const DragUpdateDetails& details) {
        if (!session_) return;
        session_->update(pointer);
        if (widget().props.onDragUpdate) widget().props.onDragUpdate(details);
    }

    void end(bool dropped, Offset velocity) {
        if (!session_) return;
        // Taken out of session_ before the callbacks run. If one of them removes this draggable,
        // dispose() finds no session and does not end the drag a second time.
        auto session = std::move(session_);
        setState();
        session->finish(dropped, velocity);
    }

    GestureRecognizerFactory drag() {
        const auto axis = widget().props.axis;
        const DragAxis dragAxis = !axis                       ? DragAxis::free
                                  : *axis == Axis::horizontal ? DragAxis::horizontal
                                                              : DragAxis::vertical;
        return recognizerFactory<DragGestureRecognizer>(
            [this](DragGestureRecognizer& r) {
                r.dragStartBehavior = DragStartBehavior::down;
                r.onStart = [this](const DragStartDetails& d) { begin(d.globalPosition); };
                r.onUpdate = [this](const DragUpdateDetails& d) { move(d.globalPosition, d); };
                r.onEnd = [this](const DragEndDetails& d) { end(true, d.velocity); };
                r.onCancel = [this] { end(false, {}); };
            },
            dragAxis);
    }

    GestureRecognizerFactory longPress(std::chrono::milliseconds delay) {
        return recognizerFactory<LongPressGestureRecognizer>([this, delay](LongPressGestureRecognizer& r) {
            r.duration = delay;
            r.onLongPressStart = [this](const LongPressStartDetails& d) { begin(d.globalPosition); };
            r.onLongPressMoveUpdate = [this](const LongPressMoveUpdateDetails& d) {
                // The step is worked out here from the previous position; the session's
                // constructor sets last_ to the press position. A first move from (10, 10) to (14,
                // 10) gives (4, 0).
                const Offset step = d.globalPosition - last_;
                last_ = d.globalPosition;
                move(d.globalPosition, {step, 0, d.globalPosition, d.localPosition});
            };
            r.onLongPressEnd = [this](const LongPressEndDetails& d) { end(true, d.velocity); };
            r.onLongPressCancel = [this] { end(false, {}); };
        });
    }

    static std::weak_ptr<OrphanDrags> keeperOf(BuildContext& context);

    friend class DragSession;
    std::unique_ptr<DragSession> session_{};
    Offset last_{};
};

// Offers the drag feedback layer's keeper of orphaned drags to the draggables below.
class OrphanDragsScope : public InheritedWidget {
public:
    OrphanDragsScope(std::weak_ptr<OrphanDrags> keeper, WidgetRef child)
        : keeper(std::move(keeper))
        , child_(std::move(child)) {}
    const WidgetRef& childWidget() const override { return child_; }
    // Draggables read the keeper when a drag begins, and the layer's state keeps the same one for
    // life, so there is no change to announce.
    bool updateShouldNotify(const InheritedWidget&) const override { return false; }
    const std::weak_ptr<OrphanDrags> keeper;

private:
    WidgetRef child_;
};

// Defined down here because it needs the complete OrphanDragsScope. With no layer above, the
// result is an empty pointer.
std::weak_ptr<OrphanDrags> DraggableState::keeperOf(BuildContext& context) {
    const auto* scope = context.getInheritedWidgetOfExactType<OrphanDragsScope>();
    return scope ? scope->keeper : std::weak_ptr<OrphanDrags>{};
}

void OrphanDrags::adopt(std::unique_ptr<DragSession> session) {
    sessions_.push_back(std::move(session));
}

void OrphanDrags::dropAll() {
    // The list is emptied before any session ends, so calls that come back here find none of them.
    // Targets still hear that the drags left, while the draggables' callbacks stay quiet.
    auto ending = std::exchange(sessions_, {});
    for (const auto& s : ending)
        s->finish(false, {}, false);
}

void OrphanDrags::handle(const PointerEvent& event) {
    if (sessions_.empty()) return;
    if (event.type == PointerEventType::move) {
        for (const auto& s : sessions_)
            s->update(event.position);
        return;
    }
    if (event.type != PointerEventType::up && event.type != PointerEventType::cancel) return;
    // A drop may start another drag or end this layer: finish sessions that are no longer ours.
    auto ending = std::exchange(sessions_, {});
    // Only a release counts as a drop; a cancelled pointer ends the drag as not dropped. This path
    // measures no velocity, so the callbacks get zero.
    for (const auto& s : ending)
        s->finish(event.type == PointerEventType::up, {});
}

DragSession::DragSession(DraggableState& owner, Offset pointer, Offset feedbackOrigin)
    : owner_(&owner)
    , props_(owner.widget().props)
    , root_(owner.root())
    , rootAlive_(root_ ? root_->liveness() : std::weak_ptr<const void>{})
    , start_(pointer)
    , origin_(feedbackOrigin)
    , feedback_(feedbackOrigin)
    , overlay_(owner.overlay()) {
    owner.last_ = pointer;
    // The feedback has to be shown before update(), which moves it by its entry id. That first
    // update also enters the targets already under the pointer, without waiting for a move.
    if (overlay_) entry_ = overlay_->show(owner.feedbackWidget(), feedback_);
    update(pointer);
}

DragSession::~DragSession() {
    // Covers a session destroyed without finish(), which clears overlay_ after hiding the entry
    // itself.
    if (overlay_) overlay_->hide(entry_);
}

Offset DragSession::restrict(Offset d) const {
    if (!props_.axis) return d;
    return *props_.axis == Axis::horizontal ? Offset{d.dx, 0} : Offset{0, d.dy};
}

std::vector<std::shared_ptr<TargetLink>> DragSession::targetsAt(Offset pointer) const {
    std::vector<std::shared_ptr<TargetLink>> found;
    // The view's topmost box outlives any one draggable.
    RenderBox* root = owner_ ? owner_->root() : rootAlive_.expired() ? nullptr : root_;
    if (!root) return found;
    HitTestResult hits;
    root->hitTest(hits, pointer);
    for (const HitTestEntry& e : hits.path())
        if (auto* t = dynamic_cast<RenderDragTarget*>(e.target); t && t->link && t->link->state)
            found.push_back(t->link);
    return found;
}

void DragSession::update(Offset pointer) {
    // Hit tests use the restricted point, not the real pointer. For a horizontal drag from (100,
    // 100) with the pointer at (130, 140) it is (130, 100), and the feedback has moved by (30, 0).
    const Offset restricted = start_ + restrict(pointer - start_);
    feedback_ = origin_ + (restricted - start_);
    if (overlay_) overlay_->move(entry_, feedback_);
    if (owner_) owner_->sessionChanged();

    // Unmounted targets go first, because the comparison and the calls below expect the remaining
    // links to have a state.
    std::erase_if(entered_, [](const auto& l) { return !l->state; });
    if (active_ && !active_->state) active_.reset();
    const auto targets = targetsAt(restricted);
    // Still over the same targets (perhaps with new ones inside them): only moves to report.
    const bool same = !entered_.empty() && targets.size() >= entered_.size() &&
                      std::equal(entered_.begin(), entered_.end(), targets.begin());
    if (!same) {
        leaveAll();
        // Targets are entered from the innermost out, up to the first that accepts.
        for (const auto& t : targets) {
            entered_.push_back(t);
            if (t->state->didEnter(*this)) {
                active_ = t;
                break;
            }
        }
    }
    for (const auto& t : entered_)
        if (t->state) t->state->didMove(*this);
}

void DragSession::leaveAll() {
    // Emptied before the callbacks run, so a nested call does not tell the same target twice. The
    // state is checked for each target because an earlier callback may have unmounted it.
    const auto entered = std::exchange(entered_, {});
    active_.reset();
    for (const auto& t : entered)
        if (t->state) t->state->didLeave(*this);
}

void DragSession::finish(bool dropped, Offset velocity, bool notify) {
    bool accepted = false;
    if (dropped && active_ && active_->state) {
        // Removed from the list first, so that the accepting target gets the drop and leaveAll()
        // sends a leave only to the others.
        std::erase(entered_, active_);
        active_->state->didDrop(*this);
        accepted = true;
    }
    leaveAll();
    if (overlay_) overlay_->hide(entry_);
    // Keeps the destructor from hiding the entry again.
    overlay_ = nullptr;
    if (!notify) return;
    const auto& p = props_;
    // onDragEnd comes first, then one of the other two. A release over no accepting target counts
    // as cancelled and still passes on its velocity.
    if (p.onDragEnd) p.onDragEnd({accepted, velocity, feedback_});
    if (accepted && p.onDragCompleted) p.onDragCompleted();
    if (!accepted && p.onDraggableCanceled) p.onDraggableCanceled(velocity, feedback_);
}

class DragFeedbackLayerState : public StateOf<DragFeedbackLayer>, public DragFeedbackOverlay {
public:
    void dispose() override { orphans_->dropAll(); }
    EntryId show(WidgetRef feedback, Offset globalPosition) override {
        // Ids count up and are not reused. They also key the feedback widgets in build(), so an
        // entry keeps its element when an earlier one is hidden.
        const EntryId id = nextId_++;
        setState([&] { entries_.push_back({id, std::move(feedback), globalPosition}); });
        return id;
    }
    void move(EntryId entry, Offset globalPosition) override {
        // Skips the rebuild when nothing moved, as when a drag held to one axis gets a move across
        // it.
        for (auto& e : entries_)
            if (e.id == entry && e.position != globalPosition) setState([&] { e.position = globalPosition; });
    }
    void hide(EntryId entry) override {
        if (!mounted()) return;
        setState([&] { std::erase_if(entries_, [entry](const Entry& e) { return e.id == entry; }); });
    }

    WidgetRef build(BuildContext& context) override {
        auto* box = dynamic_cast<RenderBox*>(context.findRenderObject());
        // Entries hold global positions, and the Stack needs them relative to this layer: an entry
        // at (200, 80) in a layer at (0, 30) is placed at (200, 50).
        const Offset origin = box ? box->localToGlobal({}) : Offset{};
        WidgetList children{widget().props.child};
        for (const Entry& e : entries_) {
            const Offset at = e.position - origin;
            children.push_back(
                make<Positioned>({.key = valueKey(e.id), .left = at.dx, .top = at.dy, .child = e.widget}));
        }
        // Captures the shared pointer rather than this, so the keeper stays alive through an event
        // whose drop callback removes the layer.
        const auto forward = [keeper = orphans_](const PointerEvent& e) { keeper->handle(e); };
        return std::make_shared<const OrphanDragsScope>(
            orphans_,
            make<Listener>({.onPointerMove = forward,
                            .onPointerUp = forward,
                            .onPointerCancel = forward,
                            .child = make<DragFeedbackOverlayScope>({
                                .overlay = this,
                                .child = make<Stack>(
                                    {.fit = StackFit::passthrough, .clipBehavior = Clip::none, .children = children}),
                            })}));
    }

private:
    struct Entry {
        EntryId id = 0;
        WidgetRef widget{};
        Offset position{};
    };
    std::vector<Entry> entries_{};
    EntryId nextId_ = 1;
    std::shared_ptr<OrphanDrags> orphans_ = std::make_shared<OrphanDrags>();
};

} // namespace

std::unique_ptr<State> Draggable::createState() const {
    return std::make_unique<DraggableState>();
}

WidgetRef LongPressDraggable::build(BuildContext&) const {
    Draggable::Props p = props;
    // A set delay is what makes the draggable's state choose the long press recognizer. A delay
    // given by the caller is kept.
    if (!p.delay) p.delay = kLongPressTimeout;
    return make<Draggable>(std::move(p));
}

std::unique_ptr<State> DragTarget::createState() const {
    return std::make_unique<DragTargetState>();
}

std::unique_ptr<State> DragFeedbackLayer::createState() const {
    return std::make_unique<DragFeedbackLayerState>();
}

} // namespace kit
