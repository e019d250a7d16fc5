/*
 * Connects sliver widgets to their render objects and decides when the children of slivers are
 * built, kept and dropped. For lazy slivers the element registers itself as the render sliver's
 * child manager; the sliver then asks it for children by index, the delegate supplies their
 * widgets, and a rebuild goes again through the indices already built. A persistent header is
 * likewise built on a call from its render object, once the shrink offset is known. Both elements
 * connect after the base mount and disconnect before the base unmount, because they reach the
 * render object through it. Keep-alive handles, counted in a state above the child, set a flag in
 * the child's parent data that the sliver reads.
 */
#include "kit/scroll/Slivers.h"

#include "kit/widgets/Basic.h"

#include <algorithm>
#include <map>
#include <set>

namespace kit {

// ---- viewport ----

std::unique_ptr<RenderObject> Viewport::makeRenderObject() const {
    return std::make_unique<RenderViewport>();
}

void Viewport::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& v = static_cast<RenderViewport&>(r);
    v.setAxisDirection(props.axisDirection);
    v.setOffset(props.offset);
    v.setCacheExtent(props.cacheExtent);
    v.setShrinkWrap(props.shrinkWrap);
    v.setClipBehavior(props.clipBehavior);
}

// ---- child delegates ----

WidgetRef ChildWrapping::wrap(WidgetRef child) const {
    // Null means there is no child at this index, so it must pass through without a wrapper around
    // it.
    if (!child) return child;
    // The outermost wrapper carries the child's key, so that the sliver's element finds a moved child by it. A
    // global key stays with its widget alone.
    const KeyRef key = child->key() && !child->key()->isGlobal() ? child->key() : KeyRef();
    // The boundary goes inside the keep-alive, so it takes the key only when no keep-alive will be
    // put around it. The key was copied above because the child is moved away here.
    if (addRepaintBoundaries)
        child = make<RepaintBoundary>({.key = addAutomaticKeepAlives ? KeyRef() : key, .child = std::move(child)});
    if (addAutomaticKeepAlives) child = make<AutomaticKeepAlive>({.key = key, .child = std::move(child)});
    return child;
}

WidgetRef SliverChildBuilderDelegate::build(BuildContext& context, int index) const {
    // Without a childCount the list ends where the builder first returns null.
    if (index < 0 || (props.childCount && index >= *props.childCount) || !props.builder) return {};
    return ChildWrapping{props.addAutomaticKeepAlives, props.addRepaintBoundaries}.wrap(props.builder(context, index));
}

WidgetRef SliverChildListDelegate::build(BuildContext&, int index) const {
    if (index < 0 || index >= int(props.children.size())) return {};
    return ChildWrapping{props.addAutomaticKeepAlives, props.addRepaintBoundaries}.wrap(props.children[size_t(index)]);
}

std::optional<int> SliverChildListDelegate::indexOfKey(const Key& key, int hint) const {
    const auto holds = [&](size_t i) {
        const WidgetRef& c = props.children[i];
        return c && c->key() && c->key()->equals(key);
    };
    // Trying the old index first settles an unmoved child with one comparison. If keys A, B, C
    // become C, A, B, then A with hint 0 fails here and the scan finds it at 1.
    if (hint >= 0 && size_t(hint) < props.children.size() && holds(size_t(hint))) return hint;
    for (size_t i = 0; i < props.children.size(); ++i)
        if (holds(i)) return int(i);
    return std::nullopt;
}

// ---- lazy slivers ----

namespace {

// Owns the elements of the built children, mapped by child index, which is also their slot. An
// entry can hold null after forgetChild, so loops over the map check for it.
class SliverMultiBoxAdaptorElement : public RenderObjectElement, public SliverChildManager {
public:
    void mount(Element* parent, int slot) override {
        RenderObjectElement::mount(parent, slot);
        adaptor().setChildManager(this);
    }
    void update(WidgetRef w) override {
        RenderObjectElement::update(std::move(w));
        rebuildChildren();
    }
    void unmount() override {
        // The manager is cleared first so that the render sliver cannot call back into this
        // element while its children are going.
        adaptor().setChildManager(nullptr);
        for (auto& [index, child] : children_)
            if (child) child->unmount();
        children_.clear();
        RenderObjectElement::unmount();
    }
    void visitChildren(const std::function<void(Element&)>& visitor) const override {
        for (auto& [index, child] : children_)
            if (child) visitor(*child);
    }
    std::unique_ptr<Element> forgetChild(Element& child) override {
        for (auto& [index, c] : children_)
            if (c.get() == &child) return std::move(c);
        return {};
    }

    bool createChild(int index) override {
        WidgetRef w = delegate().build(*this, index);
        // Leaves the map untouched past the end, since the entry is created only once there is a
        // widget for it.
        if (!w) return false;
        updateChild(children_[index], w, index);
        return true;
    }
    void removeChild(RenderBox* child) override {
        // The index comes from the render sliver, so it must still know the box when it calls
        // this.
        const int index = adaptor().indexOf(child);
        auto it = children_.find(index);
        if (it == children_.end()) return;
        updateChild(it->second, {}, index);
        children_.erase(it);
    }
    std::optional<int> childCount() const override { return delegate().childCount(); }

protected:
    void performRebuild() override {
        RenderObjectElement::performRebuild();
        rebuildChildren();
    }

private:
    RenderSliverMultiBoxAdaptor& adaptor() const { return static_cast<RenderSliverMultiBoxAdaptor&>(*renderObject_); }
    const SliverChildDelegate& delegate() const {
        // Stands in for a missing delegate: it has no children, so a rebuild drops whatever was
        // built. It is static because a reference to it is returned.
        static const SliverChildListDelegate none({});
        const auto& d = static_cast<const SliverMultiBoxAdaptorWidget&>(*widget_).delegate();
        return d ? *d : none;
    }
    // Whether the delegate names a laid-out keyed child's key at another index: what a rebuild of children that stay
    // in place, the common case, asks and nothing more.
    bool anyKeyedChildMoved(const std::vector<RenderBox*>& laid) const {
        for (const RenderBox* box : laid) {
            const int index = adaptor().indexOf(box);
            const auto it = children_.find(index);
            // A laid-out box without an element calls off the whole move, not just this child's
            // part in it.
            if (it == children_.end() || !it->second) return false;
            if (const KeyRef& key = it->second->widget().key())
                if (const auto target = delegate().indexOfKey(*key, index); target && *target != index) return true;
        }
        return false;
    }

    // A keyed child whose key the delegate now names at another index among the laid-out ones is moved there with
    // its element; the other laid-out children keep their index where it is free and fill the rest in order.
    void moveKeyedChildren() {
        const std::vector<RenderBox*>& laid = adaptor().children();
        if (laid.size() < 2 || !anyKeyedChildMoved(laid)) return;
        // The indices before the move. The binary search below needs them in ascending order, so
        // it relies on the order of the render sliver's children.
        std::vector<int> places;
        for (const RenderBox* box : laid)
            places.push_back(adaptor().indexOf(box));
        std::map<int, int> to;
        std::set<int> taken;
        // First pass: keyed children claim their new index if it is laid out and still unclaimed.
        // With duplicate keys the first child wins and the others are placed by the later passes.
        // An early return here leaves everything as it was, and passing the loop proves that each
        // place has an element.
        for (int index : places) {
            const auto it = children_.find(index);
            if (it == children_.end() || !it->second) return;
            const KeyRef& key = it->second->widget().key();
            if (!key) continue;
            const std::optional<int> target = delegate().indexOfKey(*key, index);
            if (!target || taken.contains(*target) || !std::binary_search(places.begin(), places.end(), *target))
                continue;
            to[index] = *target;
            taken.insert(*target);
        }
        // The keys that moved may all have gone where nothing is built.
        if (std::all_of(to.begin(), to.end(), [](const auto& m) { return m.first == m.second; })) return;
        // Second pass: children without a claim stay where they are unless a keyed child took
        // their index.
        for (int index : places)
            if (!to.contains(index) && !taken.contains(index)) {
                to[index] = index;
                taken.insert(index);
            }
        // Third pass: displaced children take the free indices in ascending order. With 3, 4, 5, 6
        // laid out and the child at 3 now named at 5, the others unkeyed, 4 and 6 stay and the
        // child at 5 goes to 3. Every target is one of the places and is used once, so a free one
        // remains for each child left.
        auto free = places.begin();
        for (int index : places) {
            if (to.contains(index)) continue;
            while (taken.contains(*free))
                ++free;
            to[index] = *free;
            taken.insert(*free);
        }
        // Elements are gathered apart because a target may still be occupied: putting 3 straight
        // into 5 would destroy the element that has yet to leave 5.
        std::map<int, std::unique_ptr<Element>> moved;
        std::vector<std::pair<RenderBox*, int>> boxes;
        for (size_t i = 0; i < places.size(); ++i) {
            const int target = to[places[i]];
            std::unique_ptr<Element> child = std::move(children_[places[i]]);
            children_.erase(places[i]);
            if (target != places[i]) {
                child->updateSlot(target);
                boxes.emplace_back(laid[i], target);
            }
            moved[target] = std::move(child);
        }
        // Merge does not overwrite existing entries, but every place was erased above, so nothing
        // clashes. Built children that are not laid out keep their indices.
        children_.merge(moved);
        // The boxes follow their elements, so that indexOf and the map agree again before children
        // are rebuilt or removed.
        adaptor().reindexChildren(boxes);
    }

    // A new delegate rebuilds the children it has built; those it no longer has go.
    void rebuildChildren() {
        // This must come before the loop, which updates by index: each element should already sit
        // where the delegate returns the widget with its key.
        moveKeyedChildren();
        // Indices are collected first because erasing inside the loop would invalidate its
        // iterator.
        std::vector<int> gone;
        for (auto& [index, child] : children_) {
            WidgetRef w = delegate().build(*this, index);
            updateChild(child, w, index);
            if (!child) gone.push_back(index);
        }
        for (int index : gone)
            children_.erase(index);
        // Only indices already built are visited above; layout then asks for new ones through
        // createChild.
        renderObject_->markNeedsLayout();
    }

    std::map<int, std::unique_ptr<Element>> children_{};
};

} // namespace

std::unique_ptr<Element> SliverMultiBoxAdaptorWidget::createElement() const {
    return std::make_unique<SliverMultiBoxAdaptorElement>();
}

std::unique_ptr<RenderObject> SliverList::makeRenderObject() const {
    return std::make_unique<RenderSliverList>();
}

std::unique_ptr<RenderObject> SliverFixedExtentList::makeRenderObject() const {
    return std::make_unique<RenderSliverFixedExtentList>();
}

void SliverFixedExtentList::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& list = static_cast<RenderSliverFixedExtentList&>(r);
    // An unchanged extent skips the layout that a changed one needs.
    if (list.itemExtent == props.itemExtent) return;
    list.itemExtent = props.itemExtent;
    list.markNeedsLayout();
}

std::unique_ptr<RenderObject> SliverGrid::makeRenderObject() const {
    return std::make_unique<RenderSliverGrid>();
}

void SliverGrid::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& grid = static_cast<RenderSliverGrid&>(r);
    // Grid delegates are not compared, so each update of the widget lays the grid out again.
    grid.gridDelegate = props.gridDelegate;
    grid.markNeedsLayout();
}

std::unique_ptr<RenderObject> SliverFillViewport::makeRenderObject() const {
    return std::make_unique<RenderSliverFillViewport>();
}

void SliverFillViewport::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& pages = static_cast<RenderSliverFillViewport&>(r);
    if (pages.viewportFraction == props.viewportFraction && pages.padEnds == props.padEnds) return;
    pages.viewportFraction = props.viewportFraction;
    pages.padEnds = props.padEnds;
    pages.markNeedsLayout();
}

// ---- single-child slivers ----

std::unique_ptr<RenderObject> SliverToBoxAdapter::makeRenderObject() const {
    return std::make_unique<RenderSliverToBoxAdapter>();
}

std::unique_ptr<RenderObject> SliverPadding::makeRenderObject() const {
    return std::make_unique<RenderSliverPadding>();
}

void SliverPadding::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& s = static_cast<RenderSliverPadding&>(r);
    if (s.padding == props.padding) return;
    s.padding = props.padding;
    s.markNeedsLayout();
}

std::unique_ptr<RenderObject> SliverFillRemaining::makeRenderObject() const {
    return std::make_unique<RenderSliverFillRemaining>();
}

void SliverFillRemaining::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& s = static_cast<RenderSliverFillRemaining&>(r);
    if (s.hasScrollBody == props.hasScrollBody) return;
    s.hasScrollBody = props.hasScrollBody;
    s.markNeedsLayout();
}

// ---- persistent header ----

namespace {

// Builds its child during layout rather than on update, because the delegate needs the shrink
// offset and overlap that the render header passes to buildChild. Updates and rebuilds therefore
// only mark the child stale and ask for layout.
class PersistentHeaderElement : public RenderObjectElement {
public:
    void mount(Element* parent, int slot) override {
        RenderObjectElement::mount(parent, slot);
        header().buildChild = [this](double shrink, bool overlaps) { build(shrink, overlaps); };
    }
    void update(WidgetRef w) override {
        RenderObjectElement::update(std::move(w));
        stale_ = true;
        header().markNeedsLayout();
    }
    void unmount() override {
        // The callback captures this element, so it must not outlive it in the render object.
        header().buildChild = nullptr;
        if (child_) {
            child_->unmount();
            child_.reset();
        }
        RenderObjectElement::unmount();
    }
    void visitChildren(const std::function<void(Element&)>& visitor) const override {
        if (child_) visitor(*child_);
    }
    std::unique_ptr<Element> forgetChild(Element& child) override {
        return child_.get() == &child ? std::move(child_) : nullptr;
    }

protected:
    void performRebuild() override {
        // The delegate builds with this element as its context, so a rebuild of this element has
        // to run the delegate again.
        RenderObjectElement::performRebuild();
        stale_ = true;
        header().markNeedsLayout();
    }

private:
    RenderSliverPersistentHeader& header() const { return static_cast<RenderSliverPersistentHeader&>(*renderObject_); }
    void build(double shrink, bool overlaps) {
        // Layout can call this repeatedly with the same values; the delegate runs again only if
        // they differ, the widget was refreshed or there is no child.
        if (!stale_ && child_ && shrink == shrink_ && overlaps == overlaps_) return;
        stale_ = false;
        shrink_ = shrink;
        overlaps_ = overlaps;
        const auto& w = static_cast<const SliverPersistentHeader&>(*widget_);
        // Without a delegate the empty widget removes the child.
        updateChild(child_, w.props.delegate ? w.props.delegate->build(*this, shrink, overlaps) : WidgetRef{}, 0);
    }

    std::unique_ptr<Element> child_{};
    bool stale_ = true;
    double shrink_ = 0;
    bool overlaps_ = false;
};

} // namespace

std::unique_ptr<Element> SliverPersistentHeader::createElement() const {
    return std::make_unique<PersistentHeaderElement>();
}

std::unique_ptr<RenderObject> SliverPersistentHeader::makeRenderObject() const {
    return std::make_unique<RenderSliverPersistentHeader>();
}

void SliverPersistentHeader::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& h = static_cast<RenderSliverPersistentHeader&>(r);
    // Extents are read here and not at each build, so a delegate's new extents take effect with a
    // widget update. No delegate gives a header of zero extent.
    h.minExtent = props.delegate ? props.delegate->minExtent() : 0;
    h.maxExtent = props.delegate ? props.delegate->maxExtent() : 0;
    h.pinned = props.pinned;
    h.floating = props.floating;
    h.markNeedsLayout();
}

// ---- sticky group ----

SliverStickyHeader::SliverStickyHeader(Props p)
    : MultiChildRenderObjectWidget(p.key)
    , props(std::move(p)) {
    children_ = {props.header ? props.header : make<SizedBox>({.height = 0}),
                 props.sliver ? props.sliver : make<SliverToBoxAdapter>({})};
}

std::unique_ptr<RenderObject> SliverStickyHeader::makeRenderObject() const {
    return std::make_unique<RenderSliverStickyHeader>();
}

// ---- keep-alive ----

bool KeepAlive::applyParentData(RenderObject& renderObject) const {
    auto* pd = renderObject.parentDataAs<SliverParentData>();
    // Reports whether the flag changed; a render object without sliver parent data is left alone.
    if (!pd || pd->keepAlive == props.keepAlive) return false;
    pd->keepAlive = props.keepAlive;
    // A child that no longer wants to stay is let go at the sliver's next layout.
    if (!props.keepAlive && renderObject.parent()) renderObject.parent()->markNeedsLayout();
    return true;
}

namespace {

// Counts the handles held below it and keeps the child while the count is above zero. With two
// handles, releasing one leaves the flag on; releasing the second clears it and marks the sliver
// for layout.
class AutomaticKeepAliveState : public StateOf<AutomaticKeepAlive> {
public:
    struct Token : AutomaticKeepAlive::Handle {
        // A handle may outlive the state. The weak pointer then no longer locks, because the state
        // held the only lasting reference, and the release is skipped.
        std::weak_ptr<AutomaticKeepAliveState*> owner;
        ~Token() override {
            if (auto o = owner.lock()) (*o)->release();
        }
    };

    WidgetRef build(BuildContext&) override {
        return make<KeepAlive>({.keepAlive = holders_ > 0, .child = widget().props.child});
    }

    // `child` is the render object below, for a request made while the subtree is still being mounted.
    std::shared_ptr<AutomaticKeepAlive::Handle> acquire(RenderObject* child) {
        ++holders_;
        child_ = child;
        apply();
        auto token = std::make_shared<Token>();
        token->owner = self_;
        return token;
    }

    void release() {
        if (holders_ > 0) --holders_;
        apply();
    }

private:
    // Sets the flag on the child's render object at once; the next build carries it on.
    void apply() {
        // The context is used only while mounted; a later build still takes the flag from the
        // count.
        if (!mounted()) return;
        RenderObject* r = context().findRenderObject();
        // Falls back to the render object passed to acquire when the context has none to find yet.
        if (!r) r = child_;
        if (r) {
            // This temporary widget is never mounted; it only lends its applyParentData, so the
            // flag and the relayout follow the same rule as in a build.
            KeepAlive probe({.keepAlive = holders_ > 0});
            probe.applyParentData(*r);
        }
    }

    int holders_ = 0;
    RenderObject* child_ = nullptr;
    std::shared_ptr<AutomaticKeepAliveState*> self_ = std::make_shared<AutomaticKeepAliveState*>(this);
};

} // namespace

std::unique_ptr<State> AutomaticKeepAlive::createState() const {
    return std::make_unique<AutomaticKeepAliveState>();
}

std::shared_ptr<AutomaticKeepAlive::Handle> AutomaticKeepAlive::keep(BuildContext& context) {
    // The nearest render object between the asking context and the keep-alive, mounted before either finished.
    auto* own = dynamic_cast<RenderObjectElement*>(&context);
    RenderObject* child = own ? own->renderObject() : nullptr;
    AutomaticKeepAliveState* state = nullptr;
    context.visitAncestorElements([&](Element& e) {
        // The state is checked first so that the walk stops at the nearest keep-alive. Until then
        // each render object met on the way up replaces the last, leaving the one closest below
        // the keep-alive.
        if ((state = dynamic_cast<AutomaticKeepAliveState*>(e.stateBase()))) return false;
        if (auto* r = dynamic_cast<RenderObjectElement*>(&e)) child = r->renderObject();
        return true;
    });
    return state ? state->acquire(child) : nullptr;
}

} // namespace kit
