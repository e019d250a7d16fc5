/*
 * Keeps the element tree in step with the widgets that describe it, and the render tree in step
 * with the elements. setState() or a changed inherited widget marks an element dirty;
 * BuildOwner::buildScope rebuilds the dirty ones from the top down, and updateChild() settles
 * whether an element is kept, updated, replaced or moved by a global key. Parents own their child
 * elements, while the dirty lists, inherited maps and global keys hold plain pointers, so
 * unmount() must clear these before an element is destroyed. A removed subtree with a global key
 * is parked until finalizeTree() at the end of the pass, so that another place can take it over
 * with its state.
 */
#include "kit/widgets/Framework.h"
#include "kit/foundation/TypeOf.h"

#include "kit/scheduler/Scheduler.h"
#include "kit/widgets/ErrorWidget.h"

#include <cxxabi.h>

#include <array>
#include <map>

namespace kit {

namespace {

// The widget's class name for messages, without its namespace.
QString widgetTypeName(const Widget& w) {
    int status = 0;
    // The buffer comes from malloc and is freed below, after QString has copied it; freeing null
    // does nothing. If demangling fails, the raw name is used.
    char* demangled = abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : typeid(w).name());
    std::free(demangled);
    // Template arguments may hold "::" too, so the search runs backwards from the first "<".
    // "kit::Foo<kit::Bar>" has it at 8, the "::" before it at 3, and gives "Foo<kit::Bar>".
    // Without a "<" the -1 starts at the end of the name.
    const qsizetype template_ = name.indexOf(u'<');
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"), template_ < 0 ? -1 : template_);
    return colons < 0 ? name : name.mid(colons + 2);
}

// A place a global key took its element from while the element was still shown there, with the key's widget type.
// Unless the place builds again in the same pass, which moves the key, it still wants the key: the key is used in
// two places at once, and only the newer one shows it.
struct Robbed {
    const Element* place;
    // The list is shared by all owners, and each reports and drops its own entries.
    const BuildOwner* owner;
    QString type;
};
// Plain (no guard on each use): every element asks it as it builds, updates and goes, and it is most often empty.
constinit std::vector<Robbed> robbed{};
std::vector<Robbed>& robbedPlaces() {
    return robbed;
}
// The place built again, or went.
inline void forgetPlace(const Element* e) {
    if (!robbed.empty()) [[unlikely]]
        std::erase_if(robbed, [e](const Robbed& r) { return r.place == e; });
}

} // namespace

// Two missing keys are equal, and a missing one equals no key.
bool keysEqual(const KeyRef& a, const KeyRef& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->equals(*b);
}

BuildContext* GlobalKeyBase::currentContext() const {
    return element_;
}
const Widget* GlobalKeyBase::currentWidget() const {
    return element_ ? &element_->widget() : nullptr;
}
State* GlobalKeyBase::currentStateBase() const {
    return element_ ? element_->stateBase() : nullptr;
}

// Made with `new T` rather than make_unique: every member has its initializer, and value-initializing would first
// clear the whole object, once for each of the thousands of elements a frame makes.
std::unique_ptr<Element> StatelessWidget::createElement() const {
    return std::unique_ptr<Element>(new StatelessElement);
}
std::unique_ptr<Element> StatefulWidget::createElement() const {
    return std::unique_ptr<Element>(new StatefulElement);
}
std::unique_ptr<Element> InheritedWidget::createElement() const {
    return std::unique_ptr<Element>(new InheritedElement);
}
std::unique_ptr<Element> ParentDataWidget::createElement() const {
    return std::unique_ptr<Element>(new ParentDataElement);
}
std::unique_ptr<Element> LeafRenderObjectWidget::createElement() const {
    return std::unique_ptr<Element>(new LeafRenderObjectElement);
}
std::unique_ptr<Element> SingleChildRenderObjectWidget::createElement() const {
    return std::unique_ptr<Element>(new SingleChildRenderObjectElement);
}
std::unique_ptr<Element> MultiChildRenderObjectWidget::createElement() const {
    return std::unique_ptr<Element>(new MultiChildRenderObjectElement);
}

// A new render object goes through the same update as an old one, so a widget can set its
// properties in updateRenderObject() alone.
std::unique_ptr<RenderObject> RenderObjectWidget::createRenderObject(BuildContext& context) const {
    auto r = makeRenderObject();
    updateRenderObject(context, *r);
    return r;
}

void RenderObjectWidget::updateRenderObject(BuildContext&, RenderObject&) const {}

void State::setState(const std::function<void()>& fn) {
    // Callbacks can come in after the element was unmounted; `fn` is not run then.
    if (!element_) {
        qWarning("setState() called on a state that is no longer mounted");
        return;
    }
    // Runs at once, before the element is marked; the build itself waits for buildScope().
    if (fn) fn();
    element_->markNeedsBuild();
}

// Needs a mounted state: element_ is set before initState() and cleared after dispose(), so both
// may call this.
BuildContext& State::context() const {
    return *element_;
}

std::optional<Size> BuildContext::size() const {
    auto* box = dynamic_cast<RenderBox*>(findRenderObject());
    if (!box || !box->hasSize()) return std::nullopt;
    return box->size();
}

Scheduler* BuildContext::scheduler() const {
    return owner() ? owner()->scheduler() : nullptr;
}

// Starts at the parent, not at this element, and stops as soon as the visitor returns false.
void BuildContext::visitAncestorElements(const std::function<bool(Element&)>& visitor) const {
    for (Element* e = parentElement(); e; e = e->parentElement())
        if (!visitor(*e)) return;
}

Element::~Element() {
    // The list holds plain pointers, so none may stay behind once the element is gone.
    forgetPlace(this);
}

RenderObject* Element::findRenderObject() const {
    // Components have exactly one child; the first render object below is theirs.
    RenderObject* found = nullptr;
    visitChildren([&found](Element& c) {
        if (!found) found = c.findRenderObject();
    });
    return found;
}

// inherited_ already holds the nearest element of each type above, so this is a single lookup
// without a walk up the tree.
InheritedElement* Element::getInheritedElementOfType(std::type_index type) const {
    if (!inherited_) return nullptr;
    auto it = inherited_->find(type);
    return it == inherited_->end() ? nullptr : it->second;
}

InheritedElement* Element::dependOnInheritedElementOfType(std::type_index type) {
    InheritedElement* e = getInheritedElementOfType(type);
    // The link is kept on both sides and once: the inherited element finds whom to notify, and
    // this one finds whom to leave when it is unmounted or moved.
    if (e && std::find(dependencies_.begin(), dependencies_.end(), e) == dependencies_.end()) {
        dependencies_.push_back(e);
        e->addDependent(this);
    }
    return e;
}

void Element::visitChildren(const std::function<void(Element&)>&) const {}

void Element::mount(Element* parent, int slot) {
    parent_ = parent;
    slot_ = slot;
    depth_ = parent ? parent->depth_ + 1 : 0;
    // A root has no parent and keeps the owner it already has.
    if (parent) owner_ = parent->owner_;
    // Shares the parent's map by pointer; an InheritedElement then replaces it with its own copy.
    inherited_ = parent ? parent->inherited_ : nullptr;
    mounted_ = true;
    if (const KeyRef& key = widget_->key(); key && key->isGlobal()) {
        auto* g = static_cast<const GlobalKeyBase*>(key.get());
        // Reached with another element still on the key when retakeGlobal() could not take that
        // one over. The newer element gets the key all the same.
        if (g->element_ && g->element_ != this && owner_)
            owner_->reportError(QStringLiteral("a global key was used by two widgets at once"));
        g->element_ = this;
        // Counts mounted elements with a global key, which lets holdsGlobalKey() skip its walk
        // while there are none.
        if (owner_) ++owner_->globalKeyed_;
    }
}

void Element::update(WidgetRef newWidget) {
    // A place that gets a new widget no longer claims the key it lost under the old one.
    forgetPlace(this);
    widget_ = std::move(newWidget);
}

void Element::unmount() {
    forgetPlace(this);
    if (const KeyRef& key = widget_->key(); key && key->isGlobal()) {
        auto* g = static_cast<const GlobalKeyBase*>(key.get());
        // A newer element may have the key by now, and it must not lose it here.
        if (g->element_ == this) g->element_ = nullptr;
        // mounted_ is still true on the first call alone, so a second one does not count down
        // again.
        if (owner_ && mounted_) --owner_->globalKeyed_;
    }
    for (InheritedElement* dep : dependencies_)
        dep->removeDependent(this);
    dependencies_.clear();
    // The owner's lists hold plain pointers: an entry left there would be used after the element
    // is destroyed.
    if (inDirtyList_ && owner_) owner_->forget(this);
    mounted_ = false;
}

void Element::markNeedsBuild() {
    if (!mounted_ || dirty_) return;
    dirty_ = true;
    // An inactive element builds once a global key takes it back.
    if (owner_ && active_) owner_->scheduleBuildFor(this);
}

void Element::rebuild() {
    // An element in the dirty list may have been built already through its parent's update; dirty_
    // is false then, and it is not built twice.
    if (!mounted_ || !active_ || !dirty_) return;
    forgetPlace(this);
    if (owner_) ++owner_->rebuilds_;
    performRebuild();
}

void Element::performRebuild() {
    dirty_ = false;
}

void Element::didChangeDependencies() {
    markNeedsBuild();
}

void Element::updateChild(std::unique_ptr<Element>& child, const WidgetRef& newWidget, int slot) {
    if (!newWidget) {
        if (child) deactivateChild(std::move(child));
        return;
    }
    if (child) {
        // The very same widget object: the whole subtree is left alone, and a rebuild from above
        // ends here.
        if (child->widget_ == newWidget) {
            if (child->slot_ != slot) child->updateSlot(slot);
            return;
        }
        // The element stays, and with it its State and render object; only the widget is
        // exchanged.
        if (Widget::canUpdate(*child->widget_, *newWidget)) {
            if (child->slot_ != slot) child->updateSlot(slot);
            child->update(newWidget);
            return;
        }
        // The old child goes first, so that a global key inside it is parked where the new
        // widget's subtree can find it.
        deactivateChild(std::move(child));
    }
    // Also reached when a global key has taken the child out and left its place empty.
    child = inflateWidget(newWidget, slot);
}

std::unique_ptr<Element> Element::inflateWidget(const WidgetRef& w, int slot) {
    if (const KeyRef& key = w->key(); key && key->isGlobal()) {
        if (std::unique_ptr<Element> kept = retakeGlobal(w)) {
            // The order matters: reparent() sets the parent chain that attachRenderObjects()
            // climbs to find the render parent, and the update comes last, when the element stands
            // in its new place.
            kept->reparent(this);
            kept->updateSlot(slot);
            kept->attachRenderObjects(slot);
            if (kept->widget_ != w) kept->update(w);
            return kept;
        }
    }
    std::unique_ptr<Element> e = w->createElement();
    // mount() reads the key from the widget, so this must be set first.
    e->widget_ = w;
    e->mount(this, slot);
    return e;
}

std::unique_ptr<Element> Element::forgetChild(Element&) {
    return {};
}

bool Element::holdsGlobalKey() const {
    // With no global key mounted anywhere under this owner, the walk through the subtree is saved
    // on each removal.
    if (owner_ && owner_->globalKeyed_ == 0) return false;
    if (const KeyRef& key = widget_->key(); key && key->isGlobal()) return true;
    bool found = false;
    visitChildren([&found](Element& c) { found = found || c.holdsGlobalKey(); });
    return found;
}

void Element::deactivateChild(std::unique_ptr<Element> child) {
    // Nothing in there can be taken over, so it is unmounted now and destroyed when `child` goes
    // out of scope.
    if (!owner_ || !child->holdsGlobalKey()) {
        child->unmount();
        return;
    }
    // The render objects leave the tree at once, though the elements wait; a parked subtree is not
    // to be laid out or painted.
    child->detachRenderObjects();
    std::function<void(Element&)> park = [&park](Element& e) {
        // rebuild() passes over inactive elements, and markNeedsBuild() notes the need without
        // scheduling.
        e.active_ = false;
        e.visitChildren(park);
    };
    park(*child);
    owner_->inactive_.push_back(std::move(child));
}

void Element::detachRenderObjects() {
    visitChildren([](Element& c) { c.detachRenderObjects(); });
}

void Element::attachRenderObjects(int slot) {
    visitChildren([slot](Element& c) { c.attachRenderObjects(slot); });
}

std::unique_ptr<Element> Element::retakeGlobal(const WidgetRef& w) {
    const KeyRef& key = w->key();
    if (!owner_ || !key || !key->isGlobal()) return {};
    Element* e = static_cast<const GlobalKeyBase*>(key.get())->element_;
    // An element that cannot take the new widget stays where it is, and inflateWidget() makes a
    // new one.
    if (!e || !e->mounted_ || !Widget::canUpdate(e->widget(), *w)) return {};
    // An element above the new place cannot be moved into its own subtree.
    for (const Element* a = this; a; a = a->parent_)
        if (a == e) return {};
    std::unique_ptr<Element> taken;
    auto& parked = owner_->inactive_;
    // Found here when it was itself the top of a removed subtree; deeper ones are reached through
    // their parent below.
    if (auto it = std::find_if(parked.begin(), parked.end(), [e](const auto& p) { return p.get() == e; });
        it != parked.end()) {
        taken = std::move(*it);
        parked.erase(it);
    } else if (e->parent_) {
        // Still in its old place (inactive inside a removed subtree, or active where its parent has not rebuilt yet).
        Element* place = e->parent_;
        // The old parent gives up ownership and is left with an empty place, which its next update
        // fills or drops.
        taken = place->forgetChild(*e);
        if (taken) taken->detachRenderObjects();
        // A place above the new one is building now, and so moves the key itself.
        bool building = false;
        for (const Element* a = this; a && !building; a = a->parent_)
            building = a == place;
        // Noted, not reported: the old place may still build in this pass and let go of the key.
        // buildScope() reports what is left.
        if (taken && e->active_ && !building) robbedPlaces().push_back({place, owner_, widgetTypeName(*w)});
    }
    return taken;
}

void Element::reparent(Element* parent) {
    parent_ = parent;
    // The element takes its own values before its children do, since they copy depth, owner and
    // map from it.
    inheritFrom(parent);
    visitChildren([this](Element& c) { c.reparent(this); });
}

void Element::inheritFrom(Element* parent) {
    depth_ = parent->depth_ + 1;
    owner_ = parent->owner_;
    active_ = true;
    inherited_ = parent->inherited_;
    // The inherited widgets above may differ here: drop the old ones and build again.
    if (!dependencies_.empty()) {
        // didChangeDependencies() then marks the element, and active_ is already set, so that
        // marking also schedules it.
        for (InheritedElement* dep : dependencies_)
            dep->removeDependent(this);
        dependencies_.clear();
        didChangeDependencies();
    }
    // Covers an element that became dirty while parked. One that was just scheduled is not listed
    // twice.
    if (dirty_ && owner_) owner_->scheduleBuildFor(this);
}

void ComponentElement::mount(Element* parent, int slot) {
    Element::mount(parent, slot);
    // rebuild() does nothing for a clean element. The subtree is built at once, within the
    // parent's build, rather than scheduled.
    dirty_ = true;
    rebuild();
}

void ComponentElement::unmount() {
    // The child goes before this element, so states are disposed of from the bottom up.
    if (child_) {
        child_->unmount();
        child_.reset();
    }
    Element::unmount();
}

void ComponentElement::updateSlot(int slot) {
    Element::updateSlot(slot);
    // A component has no render object of its own; the slot is meant for the one below it.
    if (child_) child_->updateSlot(slot);
}

void ComponentElement::visitChildren(const std::function<void(Element&)>& visitor) const {
    if (child_) visitor(*child_);
}

std::unique_ptr<Element> ComponentElement::forgetChild(Element& child) {
    // Moving it out leaves child_ null, and the next updateChild() inflates a new one.
    return child_.get() == &child ? std::move(child_) : nullptr;
}

void ComponentElement::performRebuild() {
    WidgetRef built{};
    // Guards this element's own build() and nothing more: updateChild() is outside, and the
    // components below catch their own errors.
    try {
        built = build();
    } catch (...) {
        // The subtree shows the error view; the frame and the rest of the tree go on.
        const KitErrorDetails details{KitErrors::describe(std::current_exception()),
                                      QStringLiteral("building ") + widgetTypeName(*widget_)};
        if (owner_) owner_->recordError(details.context + QStringLiteral(": ") + details.message);
        KitErrors::report(details);
        built = ErrorWidget::build(details);
    }
    // Cleared after build(), so a setState() made while it runs finds the flag set and asks for no
    // second build.
    dirty_ = false;
    // The error is recorded, and updateChild() then removes the old child, as there is nothing to
    // show.
    if (!built && owner_) owner_->reportError(QStringLiteral("build() returned no widget"));
    updateChild(child_, built, slot_);
}

void StatelessElement::update(WidgetRef newWidget) {
    Element::update(std::move(newWidget));
    dirty_ = true;
    rebuild();
}

WidgetRef StatelessElement::build() {
    return static_cast<const StatelessWidget&>(*widget_).build(*this);
}

// Does not go through ComponentElement::mount, which would build before there is a state.
void StatefulElement::mount(Element* parent, int slot) {
    Element::mount(parent, slot);
    const auto& w = static_cast<const StatefulWidget&>(*widget_);
    state_ = w.createState();
    // Both pointers are set before initState(), so that it can use the context and the widget.
    state_->element_ = this;
    state_->widget_ = &w;
    state_->initState();
    state_->didChangeDependencies();
    dirty_ = true;
    rebuild();
}

void StatefulElement::update(WidgetRef newWidget) {
    // Keeps the old widget alive while didUpdateWidget() compares it with the new one, which the
    // state already sees.
    WidgetRef old = widget_;
    Element::update(std::move(newWidget));
    state_->widget_ = &static_cast<const StatefulWidget&>(*widget_);
    state_->didUpdateWidget(static_cast<const StatefulWidget&>(*old));
    dirty_ = true;
    rebuild();
}

void StatefulElement::unmount() {
    ComponentElement::unmount();
    // The subtree is gone by now, but element_ is cleared last, so that dispose() can still use
    // the context.
    state_->deactivate();
    state_->dispose();
    state_->element_ = nullptr;
}

void StatefulElement::didChangeDependencies() {
    // The state is told right before its next build, so several changes in one pass make one call.
    dependenciesChanged_ = true;
    Element::didChangeDependencies();
}

void StatefulElement::performRebuild() {
    if (dependenciesChanged_) {
        dependenciesChanged_ = false;
        state_->didChangeDependencies();
    }
    ComponentElement::performRebuild();
}

WidgetRef StatefulElement::build() {
    return state_->build(*this);
}

void ProxyElement::update(WidgetRef newWidget) {
    WidgetRef old = widget_;
    Element::update(std::move(newWidget));
    // Before the rebuild, so that an inherited widget has marked its dependents when the build
    // goes down: those it reaches are built with the new value and not again afterwards.
    updated(static_cast<const ProxyWidget&>(*old));
    dirty_ = true;
    rebuild();
}

WidgetRef ProxyElement::build() {
    return static_cast<const ProxyWidget&>(*widget_).childWidget();
}

void InheritedElement::mount(Element* parent, int slot) {
    // ComponentElement::mount takes the parent's map first; this one adds itself to a copy.
    ComponentElement::Element::mount(parent, slot);
    // After Element::mount(), which sets the parent's map, and before the rebuild, in which the
    // children take this element's map.
    addSelfToMap();
    dirty_ = true;
    rebuild();
}

void InheritedElement::inheritFrom(Element* parent) {
    ProxyElement::inheritFrom(parent);
    // The new parent has other widgets above it, so the map is made again; reparent() then passes
    // it to the children.
    addSelfToMap();
}

void InheritedElement::addSelfToMap() {
    // The copy costs once per inherited element and makes later lookups a single find. The entry
    // written next replaces one of the same type from farther up, so the nearest wins.
    auto map = std::make_unique<InheritedMap>(inherited_ ? *inherited_ : InheritedMap{});
    (*map)[std::type_index(typeOf(*widget_))] = this;
    // On a move this frees the old map, which the children point to until reparent() reaches them,
    // so no lookup may happen in between.
    ownMap_ = std::move(map);
    inherited_ = ownMap_.get();
}

void InheritedElement::unmount() {
    // Cuts the link from the dependents' side before the child is unmounted, so that they do not
    // come back to this element to remove themselves.
    for (Element* d : dependents_)
        std::erase(d->dependencies_, this);
    dependents_.clear();
    ProxyElement::unmount();
}

void InheritedElement::updated(const ProxyWidget& oldWidget) {
    const auto& w = static_cast<const InheritedWidget&>(*widget_);
    // The dependents are left alone then, though the child is still updated with the new widget.
    if (!w.updateShouldNotify(static_cast<const InheritedWidget&>(oldWidget))) return;
    // didChangeDependencies() only marks and schedules, so the list does not change while it is
    // gone through.
    for (Element* d : dependents_)
        d->didChangeDependencies();
}

void ParentDataElement::applyToDescendants() {
    const auto& w = static_cast<const ParentDataWidget&>(*widget_);
    std::function<void(Element&)> visit = [&](Element& e) {
        if (auto* ro = e.asRenderObjectElement()) {
            // The parent is laid out again when applyParentData() reports a change and the object
            // stands in the tree.
            if (RenderObject* r = ro->renderObject(); r && w.applyParentData(*r) && r->parent())
                r->parent()->markNeedsLayout();
            // Stops at the first render object on each branch: those below it have another render
            // parent, which this data is not for.
            return;
        }
        e.visitChildren(visit);
    };
    visitChildren(visit);
}

void ParentDataElement::updated(const ProxyWidget&) {
    applyToDescendants();
}

RenderObjectElement::~RenderObjectElement() = default;

void RenderObjectElement::mount(Element* parent, int slot) {
    Element::mount(parent, slot);
    // Made and attached before a subclass mounts its children, since they insert their own render
    // objects into this one.
    renderObject_ = static_cast<const RenderObjectWidget&>(*widget_).createRenderObject(*this);
    attachRenderObject(slot);
    dirty_ = false;
}

void RenderObjectElement::update(WidgetRef newWidget) {
    Element::update(std::move(newWidget));
    static_cast<const RenderObjectWidget&>(*widget_).updateRenderObject(*this, *renderObject_);
    dirty_ = false;
}

// Runs without a new widget, as when something inherited that updateRenderObject() read has
// changed: the same widget is applied again.
void RenderObjectElement::performRebuild() {
    static_cast<const RenderObjectWidget&>(*widget_).updateRenderObject(*this, *renderObject_);
    dirty_ = false;
}

void RenderObjectElement::unmount() {
    Element::unmount();
    detachRenderObject();
    // Let go of with its siblings by a parent that goes too (releaseRenderChildren): it leaves the tree now.
    if (renderObject_ && renderObject_->attached() && renderObject_->parent()) renderObject_->detach();
    // Destroyed last: the render parent was given a plain pointer to it, which has to be gone
    // first.
    renderObject_.reset();
}

void RenderObjectElement::updateSlot(int slot) {
    // Only noted. In a parent of many children, syncRenderChildren() puts the render objects in
    // order after the update.
    slot_ = slot;
}

void RenderObjectElement::attachRenderObject(int slot) {
    // The render parent is the nearest one up the chain, past any components. It is remembered,
    // since detaching must go to that same one.
    ancestorRenderObjectElement_ = nullptr;
    for (Element* e = parent_; e; e = e->parentElement()) {
        if (auto* ro = e->asRenderObjectElement()) {
            ancestorRenderObjectElement_ = ro;
            break;
        }
    }
    if (ancestorRenderObjectElement_) ancestorRenderObjectElement_->insertRenderObjectChild(renderObject_.get(), slot);
    applyParentData();
}

void RenderObjectElement::applyParentData() {
    // Looks no farther than the render parent. The walk goes from the inside out, so where two of
    // these widgets set the same value the outer one is applied last.
    for (Element* e = parent_; e && e != ancestorRenderObjectElement_; e = e->parentElement()) {
        if (auto* pd = e->asParentDataElement()) {
            static_cast<const ParentDataWidget&>(pd->widget()).applyParentData(*renderObject_);
        }
    }
}

void RenderObjectElement::detachRenderObject() {
    if (ancestorRenderObjectElement_) ancestorRenderObjectElement_->removeRenderObjectChild(renderObject_.get(), slot_);
    // Cleared so that a second call, as when a parked element is unmounted later, removes nothing
    // again.
    ancestorRenderObjectElement_ = nullptr;
}

void RenderObjectElement::insertRenderObjectChild(RenderObject* child, int slot) {
    renderObject_->insertRenderChild(child, slot);
}

void RenderObjectElement::removeRenderObjectChild(RenderObject* child, int slot) {
    renderObject_->removeRenderChild(child, slot);
}

void SingleChildRenderObjectElement::mount(Element* parent, int slot) {
    RenderObjectElement::mount(parent, slot);
    // Follows the mount of this element, whose render object must exist for the child's to be put
    // in. A single child has slot 0.
    updateChild(child_, static_cast<const SingleChildRenderObjectWidget&>(*widget_).childWidget(), 0);
}

void SingleChildRenderObjectElement::update(WidgetRef newWidget) {
    RenderObjectElement::update(std::move(newWidget));
    updateChild(child_, static_cast<const SingleChildRenderObjectWidget&>(*widget_).childWidget(), 0);
}

void SingleChildRenderObjectElement::unmount() {
    if (renderObject_) renderObject_->setLeaving();
    if (child_) {
        // While this element's render object still lives: the child takes its own out of it.
        child_->unmount();
        child_.reset();
    }
    RenderObjectElement::unmount();
}

void SingleChildRenderObjectElement::visitChildren(const std::function<void(Element&)>& visitor) const {
    if (child_) visitor(*child_);
}

std::unique_ptr<Element> SingleChildRenderObjectElement::forgetChild(Element& child) {
    return child_.get() == &child ? std::move(child_) : nullptr;
}

// A child taken by a global key leaves an empty place until the next update drops it.
std::unique_ptr<Element> MultiChildRenderObjectElement::forgetChild(Element& child) {
    for (auto& c : children_)
        if (c.get() == &child) return std::move(c);
    return {};
}

void MultiChildRenderObjectElement::mount(Element* parent, int slot) {
    RenderObjectElement::mount(parent, slot);
    const WidgetList& widgets = static_cast<const MultiChildRenderObjectWidget&>(*widget_).childWidgets();
    children_.reserve(widgets.size());
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (!widgets[i]) continue;
        // Slots count the children made, not the widgets: of a widget, a null and a widget, the
        // two get slots 0 and 1.
        children_.push_back(inflateWidget(widgets[i], int(children_.size())));
    }
}

void MultiChildRenderObjectElement::update(WidgetRef newWidget) {
    RenderObjectElement::update(std::move(newWidget));
    updateChildren(static_cast<const MultiChildRenderObjectWidget&>(*widget_).childWidgets());
}

void MultiChildRenderObjectElement::unmount() {
    // The box lets go of all its children at once: taken out one by one, each would close up the rest of the list.
    if (renderObject_) {
        renderObject_->setLeaving();
        renderObject_->releaseRenderChildren();
    }
    for (auto& c : children_)
        if (c) c->unmount();
    children_.clear();
    RenderObjectElement::unmount();
}

void MultiChildRenderObjectElement::visitChildren(const std::function<void(Element&)>& visitor) const {
    for (const auto& c : children_)
        if (c) visitor(*c);
}

void MultiChildRenderObjectElement::insertRenderObjectChild(RenderObject* child, int slot) {
    renderObject_->insertRenderChild(child, slot);
}

void MultiChildRenderObjectElement::removeRenderObjectChild(RenderObject* child, int slot) {
    renderObject_->removeRenderChild(child, slot);
}

// Matches old children to new widgets from both ends and by key in between, so that an insertion
// or a move keeps the elements around it. With one type and keys a b c d becoming a c b d, a is
// updated as the head, c and b are found by key, and d follows as the tail.
void MultiChildRenderObjectElement::updateChildren(const WidgetList& input) {
    WidgetList widgets;
    widgets.reserve(input.size());
    for (const auto& w : input)
        if (w) widgets.push_back(w);
    // Drops the places left empty by forgetChild(), which would otherwise end the matching early.
    std::erase(children_, nullptr);
    // A deeper inflation may take an old child by its global key, leaving an empty place in `old`.
    auto& old = children_;
    // Starts with empty places: updateChild() inflates a new element wherever no old one is moved
    // in.
    std::vector<std::unique_ptr<Element>> next(widgets.size());
    size_t newTop = 0, oldTop = 0;
    size_t newBottom = widgets.size(), oldBottom = old.size();
    auto fits = [](const std::unique_ptr<Element>& e, const Widget& w) {
        return e && Widget::canUpdate(e->widget(), w);
    };
    // Matching heads are updated in place.
    while (oldTop < oldBottom && newTop < newBottom && fits(old[oldTop], *widgets[newTop])) {
        next[newTop] = std::move(old[oldTop]);
        updateChild(next[newTop], widgets[newTop], int(newTop));
        ++newTop;
        ++oldTop;
    }
    // Matching tails are found now and updated last.
    while (oldTop < oldBottom && newTop < newBottom && fits(old[oldBottom - 1], *widgets[newBottom - 1])) {
        --oldBottom;
        --newBottom;
    }
    // In the middle only keyed children are kept, found by key.
    std::vector<std::pair<KeyRef, std::unique_ptr<Element>>> keyed;
    // Done before the new middle children are made, so that a global key in a child removed here
    // can be taken by one of them. Children without a key are removed, as nothing ties them to one
    // of the new widgets.
    for (size_t i = oldTop; i < oldBottom; ++i) {
        if (!old[i]) continue;
        // Globally keyed children wait among the inactive ones, where any new place can take them.
        if (const KeyRef& key = old[i]->widget().key(); key && !key->isGlobal())
            keyed.emplace_back(old[i]->widget().key(), std::move(old[i]));
        else
            deactivateChild(std::move(old[i]));
    }
    for (size_t i = newTop; i < newBottom; ++i) {
        const KeyRef& key = widgets[i]->key();
        if (key) {
            auto it = std::find_if(keyed.begin(), keyed.end(), [&](const auto& e) {
                return keysEqual(e.first, key) && fits(e.second, *widgets[i]);
            });
            // Leaves null behind, which fits() refuses, so a second widget with the same key gets
            // another element.
            if (it != keyed.end()) next[i] = std::move(it->second);
        }
        updateChild(next[i], widgets[i], int(i));
    }
    // What is left had a key that no new widget asked for.
    for (auto& [key, e] : keyed) {
        if (e) deactivateChild(std::move(e));
    }
    for (size_t i = newBottom, j = oldBottom; i < widgets.size(); ++i, ++j) {
        // Both tails have the same length, so the two indices run out together. A child taken by
        // its global key meanwhile is null here and is made anew.
        next[i] = std::move(old[j]);
        updateChild(next[i], widgets[i], int(i));
    }
    children_ = std::move(next);
    // During the update the render objects were put in and taken out with slots that mix old and
    // new places; this sets the final order in one go.
    syncRenderChildren();
}

void MultiChildRenderObjectElement::syncRenderChildren() {
    std::vector<RenderObject*> list;
    list.reserve(children_.size());
    for (const auto& c : children_)
        if (RenderObject* r = c ? c->findRenderObject() : nullptr) list.push_back(r);
    renderObject_->setRenderChildren(list);
}

void BuildOwner::scheduleBuildFor(Element* e) {
    // The flag spares a search of the list and keeps an element from being entered twice.
    if (e->inDirtyList_) return;
    e->inDirtyList_ = true;
    dirty_.push_back(e);
    if (scheduler_) scheduler_->scheduleFrame();
}

void BuildOwner::forget(Element* e) {
    std::erase(dirty_, e);
    // Replaced with null rather than erased: buildScope() may be going through the batch by index.
    std::replace(batch_.begin(), batch_.end(), e, static_cast<Element*>(nullptr));
    e->inDirtyList_ = false;
}

void BuildOwner::buildScope() {
    // A call from inside a build does nothing; what it wanted built is picked up by the loop
    // already running.
    if (building_) return;
    building_ = true;
    while (!dirty_.empty()) {
        // Elements marked during the builds below go into the emptied dirty_ and are taken in the
        // next round.
        batch_.swap(dirty_);
        dirty_.clear();
        // Most often all at one depth (a thousand animated boxes in one list): sorted already.
        const auto shallower = [](Element* a, Element* b) { return a->depth_ < b->depth_; };
        // Parents go first: with dirty elements at depths 3 and 5, the upper one may update or
        // remove the lower one, whose own entry then has nothing to do.
        if (!std::is_sorted(batch_.begin(), batch_.end(), shallower))
            std::sort(batch_.begin(), batch_.end(), shallower);
        // Rebuilding may unmount later entries; forget() clears them from the batch.
        for (size_t i = 0; i < batch_.size(); ++i) {
            Element* e = batch_[i];
            if (!e) continue;
            // Before the build, so that the element can be scheduled again by what happens in it.
            e->inDirtyList_ = false;
            e->rebuild();
        }
        batch_.clear();
    }
    building_ = false;
    // Only now is it known which places did not build again. One that is still mounted and active
    // goes on wanting a key that is shown elsewhere.
    auto& places = robbedPlaces();
    for (auto it = places.begin(); it != places.end();) {
        if (it->owner != this) {
            ++it;
            continue;
        }
        if (it->place->mounted_ && it->place->active_)
            reportError(QStringLiteral("a global key was used by two widgets at once: ") + it->type);
        it = places.erase(it);
    }
    // Last, when no build of this pass can take a parked element back any more.
    finalizeTree();
}

void BuildOwner::finalizeTree() {
    while (!inactive_.empty()) {
        // Moved out first, so that the list being gone through cannot change; the loop repeats for
        // what was parked meanwhile. The elements are destroyed when `removed` goes at the end of
        // each round.
        auto removed = std::move(inactive_);
        inactive_.clear();
        for (auto& e : removed)
            e->unmount();
    }
}

// For errors found by the framework itself. A build that throws uses recordError() alone, next to
// KitErrors::report().
void BuildOwner::reportError(const QString& message) {
    qWarning("%s", qPrintable(message));
    recordError(message);
}

void BuildOwner::recordError(const QString& message) {
    errors_.push_back(message);
}

} // namespace kit
