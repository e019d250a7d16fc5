/*
 * Ties focus nodes to the widget tree and draws the ring on the control that has the focus.
 * FocusState holds a node, gives it callbacks that measure, scroll and test its box in the render
 * tree, and attaches it during build to the manager found through FocusManagerScope. The node's
 * listener turns focus changes into rebuilds, which reach RenderFocusIndicator through the
 * FocusIndicator widget, and into onFocusChange calls. FocusScope, TapFocus and KeyboardListener
 * build a Focus and so share that path. The callbacks point back at the state, so they are cleared
 * before it lets go of its node.
 */
#include "kit/widgets/FocusWidgets.h"

#include "kit/rendering/RenderObject.h"
#include "kit/scroll/PageView.h"
#include "kit/scroll/RenderViewport.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/Scrollable.h"

#include <QtCore/Qt>

#include <algorithm>
#include <cmath>

namespace kit {

// Compares the pointers: dependents build again when another manager stands here, and
// FocusState::build then attaches its node to that one.
bool FocusManagerScope::updateShouldNotify(const InheritedWidget& old) const {
    return static_cast<const FocusManagerScope&>(old).props.manager != props.manager;
}

// Reading the scope makes the caller depend on it, so it builds again when the manager changes.
// Null without a scope above.
FocusManager* FocusManagerScope::maybeOf(BuildContext& context) {
    const auto* scope = context.dependOnInheritedWidgetOfExactType<FocusManagerScope>();
    return scope ? scope->props.manager : nullptr;
}

void RenderFocusIndicator::set(bool shown, BorderRadius radius) {
    // Updates come with each rebuild of the widget around it, mostly with the same values, and
    // must not cost a repaint. The ring takes no room, so a change asks for paint and not for
    // layout.
    if (shown == shown_ && radius == radius_) return;
    shown_ = shown;
    radius_ = radius;
    markNeedsPaint();
}

namespace {

// Where the ring goes: around the card a margin leaves inside the control's box (a coloured or decorated box reached
// through padding and boxes that only pass things on), else the box itself.
Rect ringBox(const RenderBox& control, Offset offset) {
    const Rect whole = Rect::fromOffsetSize(offset, control.size());
    bool margin = false;
    const RenderBox* at = &control;
    // Looks at eight boxes at most, the control's own first. A longer chain, or one that ends
    // without a decorated box, gets the ring around the whole box.
    for (int depth = 0; depth < 8; ++depth) {
        const auto* withChild = dynamic_cast<const RenderBoxWithChild*>(at);
        const RenderBox* inner = withChild ? withChild->child() : nullptr;
        if (!inner) return whole;
        // Padding moves the child, so its offset is added; the other boxes passed through are
        // taken to have their child at their own origin.
        if (dynamic_cast<const RenderPadding*>(at)) {
            offset += childOffset(inner);
            margin = true;
        } else if (!dynamic_cast<const RenderProxyBox*>(at) || dynamic_cast<const RenderDecoratedBox*>(at) ||
                   dynamic_cast<const RenderColoredBox*>(at)) {
            // A coloured or decorated box met before any padding fills the control itself, and a
            // box of another kind may place its child anywhere, so the search ends with the whole
            // box.
            return whole;
        }
        at = inner;
        // With a margin of 8 around a card of 84 by 24 in a control at (0, 0), the ring goes
        // around (8, 8) with the card's size, not around the 100 by 40 outside.
        if (margin && (dynamic_cast<const RenderDecoratedBox*>(at) || dynamic_cast<const RenderColoredBox*>(at)))
            return Rect::fromOffsetSize(offset, at->size());
    }
    return whole;
}

} // namespace

void RenderFocusIndicator::paint(PaintingContext& context, Offset offset) {
    // The child is painted first, so that its own fill cannot cover the ring.
    RenderProxyBox::paint(context, offset);
    if (!shown_) return;
    const Rect box = ringBox(*this, offset);
    const RRect edge = radius_.toRRect(box);
    // The inner band needs room for both bands on both sides: 2 * (2 + 1) = 6, so a box 6 wide or
    // high gets the outer band alone. A stroke is centred on its path, so deflating by 2 + 0.5
    // puts the inner band between 2 and 3 from the edge.
    if (box.width() > 2 * (kFocusIndicatorWidth + kFocusIndicatorHaloWidth) &&
        box.height() > 2 * (kFocusIndicatorWidth + kFocusIndicatorHaloWidth))
        context.canvas().drawRRect(edge.deflate(kFocusIndicatorWidth + kFocusIndicatorHaloWidth / 2),
                                   Paint{.color = kFocusIndicatorHaloColor,
                                         .style = PaintingStyle::stroke,
                                         .strokeWidth = kFocusIndicatorHaloWidth});
    // Deflated by half its width, 1, the outer band covers 0 to 2 from the edge: it stays inside
    // the box and meets the inner band without a gap.
    context.canvas().drawRRect(
        edge.deflate(kFocusIndicatorWidth / 2),
        Paint{.color = kFocusIndicatorColor, .style = PaintingStyle::stroke, .strokeWidth = kFocusIndicatorWidth});
}

namespace {

// Carries the ring's state from FocusState::build to the render object. A focus change makes a new
// widget of this type, whose update hands the values to set().
class FocusIndicator : public SingleChildRenderObjectWidget {
public:
    FocusIndicator(bool shown, BorderRadius radius, WidgetRef child)
        : shown(shown)
        , radius(radius)
        , child(std::move(child)) {}
    const bool shown;
    const BorderRadius radius;
    const WidgetRef child;
    const WidgetRef& childWidget() const override { return child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        static_cast<RenderFocusIndicator&>(r).set(shown, radius);
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override {
        auto r = std::make_unique<RenderFocusIndicator>();
        // createRenderObject() runs updateRenderObject() right after this, where set() finds the
        // same values and returns.
        r->set(shown, radius);
        return r;
    }
};

// The box of a render object in view coordinates.
Rect globalBox(const RenderBox& box) {
    return box.getTransformTo(nullptr).transformRect(Rect::fromOffsetSize({}, box.size()));
}

// Whether `r` keeps what lies under it from the user: off stage, transparent, closed to the pointer (what a mouse
// cannot use the keyboard does not reach either), or a view that shows only part of what it holds, which the user
// cannot move, with `rect` outside that part (a page view's other pages, the hidden end of a capped list).
bool hidesFromUser(const RenderObject& r, const Rect& rect) {
    // The first matching kind decides for this one object; shownRect() asks the same of each
    // object above it.
    if (const auto* off = dynamic_cast<const RenderOffstage*>(&r)) return off->offstage();
    if (const auto* opacity = dynamic_cast<const RenderOpacity*>(&r)) return opacity->opacity() <= 0;
    if (const auto* filter = dynamic_cast<const RenderPointerFilter*>(&r)) return filter->ignoring;
    // A viewport the user can scroll hides nothing here, since a control outside its part can
    // still be brought into view. Page positions are held to the visible part even when they
    // accept scrolling.
    if (const auto* viewport = dynamic_cast<const RenderViewport*>(&r);
        viewport && viewport->hasSize() && viewport->offset() &&
        (dynamic_cast<const PagePosition*>(viewport->offset()) ||
         !viewport->offset()->physics()->shouldAcceptUserOffset(viewport->offset()->metrics()))) {
        // Half of it at least, along the view's axis: between two pages, a control is on the one that shows more.
        const Rect part = globalBox(*viewport);
        const bool across = viewport->axis() == Axis::horizontal;
        // The overlap along the scroll axis, negative when the two lie apart.
        const double shown = across ? std::min(rect.right, part.right) - std::max(rect.left, part.left)
                                    : std::min(rect.bottom, part.bottom) - std::max(rect.top, part.top);
        // The overlap across the axis, where more than half a pixel is enough.
        const double other = across ? std::min(rect.bottom, part.bottom) - std::max(rect.top, part.top)
                                    : std::min(rect.right, part.right) - std::max(rect.left, part.left);
        // In a horizontal page from 0 to 400, a control from 380 to 440 shows 20 of its 60, less
        // than 30, and counts as hidden; one from 350 to 410 shows 50 and does not. The floor of
        // 0.5 keeps a control of no width from passing with an overlap of 0.
        return other <= 0.5 || shown < std::max(0.5, (across ? rect.width() : rect.height()) / 2);
    }
    return false;
}

// The box of `context` in view coordinates while it is laid out and shown.
std::optional<Rect> shownRect(BuildContext& context) {
    auto* box = dynamic_cast<RenderBox*>(context.findRenderObject());
    if (!box || !box->attached() || !box->hasSize()) return std::nullopt;
    const Rect rect = globalBox(*box);
    // Starts with the box itself and goes up to the root; a single object that hides it is enough.
    // The rectangle is in view coordinates, so the same one serves at each level.
    for (const RenderObject* r = box; r; r = r->parent())
        if (hidesFromUser(*r, rect)) return std::nullopt;
    return rect;
}

// Jumps a lazy view the user can scroll to its first part in reading order, or its last.
bool jumpToEdge(const RenderViewport& view, bool end) {
    ScrollPosition* p = view.offset();
    // Pages, views not yet measured and views the user cannot scroll are left where they are.
    if (!p || dynamic_cast<const PagePosition*>(p) || !p->hasContentDimensions() ||
        !p->physics()->shouldAcceptUserOffset(p->metrics()))
        return false;
    // In a list that runs down, the end is maxScrollExtent; in a reversed one, it is
    // minScrollExtent. Asking for the start swaps the two.
    const double to =
        end != axisDirectionIsReversed(view.axisDirection()) ? p->maxScrollExtent() : p->minScrollExtent();
    // Already there, to half a pixel: false tells the caller that nothing moved.
    if (std::abs(p->pixels() - to) < 0.5) return false;
    p->jumpTo(to);
    return true;
}

// The scroll views and traversal groups around the context's box, the outermost first, with their visible parts
// in view coordinates.
std::vector<FocusNode::ScrollView> scrollViewsAround(BuildContext& context) {
    std::vector<FocusNode::ScrollView> views;
    const RenderObject* box = context.findRenderObject();
    // Starts at the parent, so a box that is itself a viewport or group does not count as one
    // around itself.
    for (const RenderObject* r = box ? box->parent() : nullptr; r; r = r->parent())
        if (dynamic_cast<const RenderAbstractViewport*>(r) || dynamic_cast<const RenderFocusTraversalGroup*>(r))
            if (const auto* view = dynamic_cast<const RenderBox*>(r); view && view->hasSize()) {
                // The lambda set below holds a plain pointer to the viewport, so an entry is good
                // only while that render object lives.
                FocusNode::ScrollView entry{
                    view, view->getTransformTo(nullptr).transformRect(Rect::fromOffsetSize({}, view->size()))};
                if (const auto* lazy = dynamic_cast<const RenderViewport*>(r))
                    entry.jumpToEdge = [lazy](bool end) { return jumpToEdge(*lazy, end); };
                else if (const auto* group = dynamic_cast<const RenderFocusTraversalGroup*>(r))
                    entry.oneStop = group->oneStop;
                // The walk goes from the inside out; inserting at the front gives the outermost
                // first.
                views.insert(views.begin(), std::move(entry));
            }
    return views;
}

// Whether what is drawn over the context's box in its stacks (up to its scroll view, beyond which that changes as
// it scrolls) takes the pointer at every point of it a tap could use: the middle and eight points around it.
bool coveredOver(BuildContext& context) {
    const auto* box = dynamic_cast<const RenderBox*>(context.findRenderObject());
    if (!box || !box->attached() || !box->hasSize()) return false;
    const Size size = box->size();
    // The points not yet found covered. A box of 100 by 40 gives x of 50, 25 and 75 with y of 20,
    // 10 and 30.
    std::vector<Offset> open;
    for (const double fx : {0.5, 0.25, 0.75})
        for (const double fy : {0.5, 0.25, 0.75})
            open.push_back({size.width * fx, size.height * fy});
    const RenderObject* child = box;
    // `child` follows one step behind `r`, so at each stack it is the branch that holds the box,
    // which its place in the children is looked up by.
    for (const RenderObject* r = box->parent(); r && !open.empty(); child = r, r = r->parent()) {
        if (dynamic_cast<const RenderAbstractViewport*>(r)) break;
        auto* parent = const_cast<RenderBoxWithChildren*>(dynamic_cast<const RenderBoxWithChildren*>(r));
        if (!parent) continue;
        const auto& children = parent->children();
        const auto at = std::find(children.begin(), children.end(), child);
        if (at == children.end()) continue;
        // Only a later child, drawn over this one, and only where it lies over it.
        const Rect mine = box->getTransformTo(parent).transformRect(Rect::fromOffsetSize({}, size));
        // A cheap test of rectangles first: without a later child over this one, no hit test is
        // needed. Boxes that merely share an edge do not overlap.
        const bool overlapped = std::any_of(at + 1, children.end(), [&](const RenderBox* later) {
            if (!later || !later->hasSize()) return false;
            const Rect theirs = later->getTransformTo(parent).transformRect(Rect::fromOffsetSize({}, later->size()));
            return theirs.left < mine.right && mine.left < theirs.right && theirs.top < mine.bottom &&
                   mine.top < theirs.bottom;
        });
        if (!overlapped) continue;
        // Climbs from each hit to the direct child of the stack it belongs to. The first one found
        // decides: a child after ours takes the point, while ours or an earlier one leaves it
        // open.
        std::erase_if(open, [&](Offset point) {
            HitTestResult hits;
            if (!parent->hitTest(hits, box->localToGlobal(point, parent))) return false;
            for (const HitTestEntry& e : hits.path())
                for (const RenderObject* a = e.target; a; a = a->parent())
                    if (a->parent() == parent) return std::find(at + 1, children.end(), a) != children.end();
            return false;
        });
    }
    // Points taken in different stacks add up, so two overlays that each cover a part can cover
    // the box together.
    return open.empty();
}

// Holds the node for one Focus and keeps its callbacks and its place under the manager in step
// with the widget. adopt() and release() must stay paired: what one sets on the node, the other
// clears.
class FocusState : public StateOf<Focus> {
public:
    FocusNode& node() { return *node_; }

    void initState() override { adopt(); }
    void didUpdateWidget(const StatefulWidget&) override {
        // A widget that gives no node keeps the one in use, so a node made here lives through
        // rebuilds with its focus.
        if (widget().props.focusNode && widget().props.focusNode != node_) {
            // release() works on the old node and so must come before adopt() replaces it. The
            // build that follows the update attaches the new one.
            release();
            adopt();
        }
    }
    void dispose() override { release(); }

    WidgetRef build(BuildContext& context) override {
        FocusManager* manager = FocusManagerScope::maybeOf(context);
        // True on the first build, after a change of node and under another manager; other
        // rebuilds skip it. Autofocus is tied to it, so a later rebuild does not pull the focus
        // back.
        if (manager && node_->manager() != manager) {
            auto* parent = context.findAncestorStateOfType<FocusState>();
            manager->attach(*node_, parent ? parent->node_.get() : nullptr);
            if (widget().props.autofocus) node_->autofocus();
        }
        if (!widget().props.showIndicator) return widget().props.child;
        // The ring follows the primary focus, so a Focus around the focused one shows none.
        return std::make_shared<const FocusIndicator>(node_->hasPrimaryFocus(), widget().props.indicatorRadius,
                                                      widget().props.child);
    }

private:
    void adopt() {
        node_ = widget().props.focusNode ? widget().props.focusNode : std::make_shared<FocusNode>();
        // The handlers are read from the widget when an event comes, so a rebuild with new
        // closures needs no new callback here.
        node_->onKeyEvent = [this](const KeyEvent& e) {
            const auto& handler = widget().props.onKeyEvent;
            return handler && handler(e);
        };
        node_->rectOf = [this] { return shownRect(context()); };
        node_->scrollViewsOf = [this] { return scrollViewsAround(context()); };
        node_->covered = [this] { return coveredOver(context()); };
        node_->onTraversedTo = [this] {
            if (mounted()) Scrollable::ensureVisible(context());
        };
        // Read before the listener is added: a node given from outside may have the focus already,
        // which is not a change to report.
        hadFocus_ = node_->hasFocus();
        hadPrimary_ = node_->hasPrimaryFocus();
        listener_ = node_->addListener([this] {
            const bool primary = node_->hasPrimaryFocus();
            // The two kinds of focus are followed apart: a change of the primary one redraws the
            // ring, a change of hasFocus() calls onFocusChange.
            if (primary != hadPrimary_) {
                hadPrimary_ = primary;
                if (widget().props.showIndicator && mounted()) setState();
            }
            const bool has = node_->hasFocus();
            if (has == hadFocus_) return;
            // Stored before the handler runs, so that a handler which moves the focus and brings
            // us back here is compared with the new value.
            hadFocus_ = has;
            if (widget().props.onFocusChange) widget().props.onFocusChange(has);
        });
    }
    void release() {
        // The listener goes first, so that a focus change brought about by detaching does not call
        // into a state that is letting go.
        node_->removeListener(listener_);
        node_->onKeyEvent = {};
        node_->rectOf = {};
        node_->scrollViewsOf = {};
        node_->covered = {};
        node_->onTraversedTo = {};
        if (node_->manager()) node_->manager()->detach(*node_);
    }

    // Shared with whoever gave it, so it may outlive this state.
    std::shared_ptr<FocusNode> node_;
    int listener_ = 0;
    bool hadFocus_ = false;
    bool hadPrimary_ = false;
};

// Supplies a scope node to a plain Focus, whose state does the attaching and listening.
class FocusScopeState : public StateOf<FocusScope> {
public:
    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        if (p.node) node_ = p.node;
        // Made once and kept across builds, since the node is what remembers where the focus was
        // in the scope.
        if (!node_) node_ = std::make_shared<FocusScopeNode>();
        if (p.modal) node_->setModal(true);
        return make<Focus>({.focusNode = node_,
                            .autofocus = p.autofocus,
                            .onKeyEvent = p.onKeyEvent,
                            .onFocusChange = p.onFocusChange,
                            .child = p.child});
    }

private:
    std::shared_ptr<FocusScopeNode> node_{};
};

} // namespace

std::unique_ptr<State> FocusScope::createState() const {
    return std::make_unique<FocusScopeState>();
}

FocusScopeNode* FocusScope::of(BuildContext& context) {
    FocusNode* node = Focus::of(context);
    if (!node) return nullptr;
    // The nearest Focus may be a FocusScope's own, whose node is the scope; isScope() is asked
    // first because the cast checks nothing.
    return node->isScope() ? static_cast<FocusScopeNode*>(node) : node->enclosingScope();
}

std::unique_ptr<State> Focus::createState() const {
    return std::make_unique<FocusState>();
}

// The state keeps the node alive, so the pointer is good while that Focus is mounted and holds the
// same node.
FocusNode* Focus::of(BuildContext& context) {
    auto* state = context.findAncestorStateOfType<FocusState>();
    return state ? &state->node() : nullptr;
}

void FocusTraversalGroup::updateRenderObject(BuildContext&, RenderObject& r) const {
    // Read by scrollViewsAround() at the time it is asked, so a change needs neither layout nor
    // paint.
    static_cast<RenderFocusTraversalGroup&>(r).oneStop = props.oneStop;
}

bool TapFocus::isActivation(const KeyEvent& event) {
    // Key releases do not count, or one press would tap twice.
    return event.type == KeyEventType::down &&
           (event.key == Qt::Key_Return || event.key == Qt::Key_Enter || event.key == Qt::Key_Space);
}

WidgetRef TapFocus::build(BuildContext&) const {
    return make<Focus>({.autofocus = props.autofocus,
                        .onKeyEvent =
                            [activate = props.onActivate](const KeyEvent& event) {
                                // Without an action, or for other keys, the event is left to the
                                // nodes above; a key that taps is taken and goes no further.
                                if (!activate || !isActivation(event)) return false;
                                activate();
                                return true;
                            },
                        .showIndicator = true,
                        .indicatorRadius = props.indicatorRadius,
                        .child = props.child});
}

WidgetRef KeyboardListener::build(BuildContext&) const {
    // showIndicator stays false, so the child is returned without a ring or a render object of its
    // own around it.
    return make<Focus>({.focusNode = props.focusNode,
                        .autofocus = props.autofocus,
                        .onKeyEvent =
                            [listener = props.onKeyEvent](const KeyEvent& event) {
                                if (listener) listener(event);
                                return false;
                            },
                        .child = props.child});
}

} // namespace kit
