#pragma once

#include "kit/foundation/Blocks.h"
#include "kit/rendering/RenderObject.h"

#include <QtCore/QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kit {

class BuildContext;
class BuildOwner;
class Element;
class InheritedElement;
class ParentDataElement;
class RenderObjectElement;
class Scheduler;
class State;
class Widget;

using WidgetRef = std::shared_ptr<const Widget>;
using WidgetList = std::vector<WidgetRef>;

// Builds a widget from its props: make<Container>({.width = 120, .child = ...}).
template <class W> WidgetRef make(typename W::Props props = {}) {
    return std::allocate_shared<const W>(BlockAllocator<W>{}, std::move(props));
}

// ---- keys ----

// What keeps an element, and its state, matched to its widget across rebuilds when children move.
class Key {
public:
    virtual ~Key() = default;
    virtual bool equals(const Key& other) const = 0;
    virtual bool isGlobal() const { return false; }
};
using KeyRef = std::shared_ptr<const Key>;
bool keysEqual(const KeyRef& a, const KeyRef& b);

// A key that matches by a value.
template <class T> class ValueKey : public Key {
public:
    explicit ValueKey(T v)
        : value(std::move(v)) {}
    T value{};
    bool equals(const Key& other) const override {
        auto* o = dynamic_cast<const ValueKey<T>*>(&other);
        return o && o->value == value;
    }
};
template <class T> KeyRef valueKey(T v) {
    return std::make_shared<const ValueKey<T>>(std::move(v));
}
inline KeyRef valueKey(const char16_t* s) {
    return valueKey(QString::fromUtf16(s));
}

// Equal when it names the same object.
class ObjectKey : public Key {
public:
    explicit ObjectKey(const void* o)
        : object(o) {}
    const void* object{};
    bool equals(const Key& other) const override {
        auto* o = dynamic_cast<const ObjectKey*>(&other);
        return o && o->object == object;
    }
};
inline KeyRef objectKey(const void* o) {
    return std::make_shared<const ObjectKey>(o);
}

// Equal only to itself.
class UniqueKey : public Key {
public:
    bool equals(const Key& other) const override { return this == &other; }
};
inline KeyRef uniqueKey() {
    return std::make_shared<const UniqueKey>();
}

// A key unique in the whole tree that reaches the element (and state) it is mounted with.
class GlobalKeyBase : public Key {
public:
    bool equals(const Key& other) const override { return this == &other; }
    bool isGlobal() const override { return true; }
    Element* currentElement() const { return element_; }
    BuildContext* currentContext() const;
    const Widget* currentWidget() const;
    State* currentStateBase() const;

private:
    friend class Element;
    mutable Element* element_ = nullptr;
};

// A key unique in the whole tree, through which its element, state and render object can be reached.
template <class S = State> class GlobalKey : public GlobalKeyBase {
public:
    static std::shared_ptr<const GlobalKey<S>> create() { return std::make_shared<const GlobalKey<S>>(); }
    S* currentState() const { return dynamic_cast<S*>(currentStateBase()); }
};

// ---- widgets ----

// An immutable description of part of the UI; rebuilt freely, while the elements made from it persist.
class Widget {
public:
    explicit Widget(KeyRef key = {})
        : key_(std::move(key)) {}
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    const KeyRef& key() const { return key_; }
    virtual std::unique_ptr<Element> createElement() const = 0;
    // An element can take the new widget when both are of one type with equal keys.
    static bool canUpdate(const Widget& a, const Widget& b) {
        return typeid(a) == typeid(b) && keysEqual(a.key_, b.key_);
    }

private:
    KeyRef key_{};
};

// A widget that builds its subtree from its own properties and inherited data alone.
class StatelessWidget : public Widget {
public:
    using Widget::Widget;
    virtual WidgetRef build(BuildContext& context) const = 0;
    std::unique_ptr<Element> createElement() const override;
};

// A widget whose State persists across rebuilds and builds its subtree.
class StatefulWidget : public Widget {
public:
    using Widget::Widget;
    virtual std::unique_ptr<State> createState() const = 0;
    std::unique_ptr<Element> createElement() const override;
};

class State : public KeptBlocks {
public:
    virtual ~State() = default;
    virtual void initState() {}
    virtual void didChangeDependencies() {}
    virtual void didUpdateWidget(const StatefulWidget& oldWidget) { (void)oldWidget; }
    virtual void deactivate() {}
    virtual void dispose() {}
    virtual WidgetRef build(BuildContext& context) = 0;

    // Runs `fn` and rebuilds this state's subtree in the next frame.
    void setState(const std::function<void()>& fn = {});
    bool mounted() const { return element_ != nullptr; }
    BuildContext& context() const;
    const StatefulWidget& widgetBase() const { return *widget_; }

private:
    friend class StatefulElement;
    Element* element_ = nullptr;
    const StatefulWidget* widget_ = nullptr;
};

// A state that knows its widget's type.
template <class W> class StateOf : public State {
public:
    const W& widget() const { return static_cast<const W&>(widgetBase()); }
};

// A widget with one child that it passes through unchanged, adding something for the subtree.
class ProxyWidget : public Widget {
public:
    using Widget::Widget;
    virtual const WidgetRef& childWidget() const = 0;
};

// Data for a subtree; dependents rebuild when a new widget says they should.
class InheritedWidget : public ProxyWidget {
public:
    using ProxyWidget::ProxyWidget;
    virtual bool updateShouldNotify(const InheritedWidget& oldWidget) const = 0;
    std::unique_ptr<Element> createElement() const override;
};

// Sets parent data (flex, position ...) on the render object below it.
class ParentDataWidget : public ProxyWidget {
public:
    using ProxyWidget::ProxyWidget;
    // Returns true when the data changed, so the parent lays out again.
    virtual bool applyParentData(RenderObject& renderObject) const = 0;
    std::unique_ptr<Element> createElement() const override;
};

// A widget that makes and updates a render object, which lays out and paints.
class RenderObjectWidget : public Widget {
public:
    using Widget::Widget;
    virtual std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const;
    virtual void updateRenderObject(BuildContext& context, RenderObject& renderObject) const;

protected:
    // The new, unconfigured render object; updateRenderObject configures it.
    virtual std::unique_ptr<RenderObject> makeRenderObject() const = 0;
};

// A RenderObjectWidget without children.
class LeafRenderObjectWidget : public RenderObjectWidget {
public:
    using RenderObjectWidget::RenderObjectWidget;
    std::unique_ptr<Element> createElement() const override;
};

// A RenderObjectWidget with one child.
class SingleChildRenderObjectWidget : public RenderObjectWidget {
public:
    using RenderObjectWidget::RenderObjectWidget;
    virtual const WidgetRef& childWidget() const = 0;
    std::unique_ptr<Element> createElement() const override;
};

// A RenderObjectWidget with a list of children.
class MultiChildRenderObjectWidget : public RenderObjectWidget {
public:
    using RenderObjectWidget::RenderObjectWidget;
    virtual const WidgetList& childWidgets() const = 0;
    std::unique_ptr<Element> createElement() const override;
};

// A widget of kind Base (StatelessWidget, SingleChildRenderObjectWidget ...) whose parameters are the aggregate P,
// kept as `props`; it passes P's key to the widget and, for kinds with children, reports props.child or
// props.children.
template <class Base, class P> class PropsHolder : public Base {
public:
    using Props = P;
    // Taken by reference: a widget is built every frame, and a props moved twice costs as much as the build.
    explicit PropsHolder(Props&& p)
        : Base(p.key)
        , props(std::move(p)) {}
    explicit PropsHolder(const Props& p)
        : Base(p.key)
        , props(p) {}
    const Props props{};
};

// The base of the widgets whose parameters are a Props aggregate, made with make<W>({...}).
template <class Base, class P> class PropsWidget : public PropsHolder<Base, P> {
public:
    using PropsHolder<Base, P>::PropsHolder;
};

template <class Base, class P>
    requires std::derived_from<Base, SingleChildRenderObjectWidget> || std::derived_from<Base, ProxyWidget>
// The base of the widgets whose parameters are a Props aggregate, made with make<W>({...}).
class PropsWidget<Base, P> : public PropsHolder<Base, P> {
public:
    using PropsHolder<Base, P>::PropsHolder;
    const WidgetRef& childWidget() const override { return this->props.child; }
};

template <class Base, class P>
    requires std::derived_from<Base, MultiChildRenderObjectWidget>
// The base of the widgets whose parameters are a Props aggregate, made with make<W>({...}).
class PropsWidget<Base, P> : public PropsHolder<Base, P> {
public:
    using PropsHolder<Base, P>::PropsHolder;
    const WidgetList& childWidgets() const override { return this->props.children; }
};

// ---- build context and elements ----

// A widget's place in the tree, as its build sees it: ancestors, inherited data, its render object.
class BuildContext {
public:
    virtual ~BuildContext() = default;
    virtual const Widget& widget() const = 0;
    virtual bool mounted() const = 0;
    virtual BuildOwner* owner() const = 0;
    // The nearest render object at or below this element.
    virtual RenderObject* findRenderObject() const = 0;
    virtual Element* parentElement() const = 0;
    // Registers this context as a dependent of the nearest inherited element of that widget type.
    virtual InheritedElement* dependOnInheritedElementOfType(std::type_index type) = 0;
    virtual InheritedElement* getInheritedElementOfType(std::type_index type) const = 0;

    std::optional<Size> size() const;
    Scheduler* scheduler() const;

    template <class W> const W* dependOnInheritedWidgetOfExactType();
    template <class W> const W* getInheritedWidgetOfExactType() const;
    template <class W> const W* findAncestorWidgetOfExactType() const;
    template <class S> S* findAncestorStateOfType() const;
    template <class S> S* findRootAncestorStateOfType() const;
    template <class R> R* findAncestorRenderObjectOfType() const;
    void visitAncestorElements(const std::function<bool(Element&)>& visitor) const;
};

// The persistent instance of a widget at one place in the tree; it keeps state and children across rebuilds.
class Element : public BuildContext, public KeptBlocks {
public:
    Element() = default;
    ~Element() override;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const Widget& widget() const override { return *widget_; }
    const WidgetRef& widgetRef() const { return widget_; }
    bool mounted() const override { return mounted_; }
    BuildOwner* owner() const override { return owner_; }
    Element* parentElement() const override { return parent_; }
    RenderObject* findRenderObject() const override;
    InheritedElement* dependOnInheritedElementOfType(std::type_index type) override;
    InheritedElement* getInheritedElementOfType(std::type_index type) const override;

    int depth() const { return depth_; }
    int slot() const { return slot_; }
    bool dirty() const { return dirty_; }
    virtual void visitChildren(const std::function<void(Element&)>& visitor) const;
    virtual State* stateBase() const { return nullptr; }
    // Cheap downcasts for the walks that every mount makes.
    virtual RenderObjectElement* asRenderObjectElement() { return nullptr; }
    virtual ParentDataElement* asParentDataElement() { return nullptr; }

    // Lifecycle, driven by the parent and the build owner.
    void setWidget(WidgetRef w) { widget_ = std::move(w); }
    void setOwner(BuildOwner* o) { owner_ = o; }
    virtual void mount(Element* parent, int slot);
    virtual void update(WidgetRef newWidget);
    virtual void unmount();
    virtual void updateSlot(int slot) { slot_ = slot; }
    void markNeedsBuild();
    void rebuild();
    virtual void didChangeDependencies();
    bool active() const { return active_; }
    // Takes `child` out of this element without unmounting it; null when it is not a direct child.
    virtual std::unique_ptr<Element> forgetChild(Element& child);

protected:
    virtual void performRebuild();
    // Reconciles one child with a new widget: keeps it, updates it in place or replaces it.
    void updateChild(std::unique_ptr<Element>& child, const WidgetRef& newWidget, int slot);
    std::unique_ptr<Element> inflateWidget(const WidgetRef& w, int slot);
    // Removes a child: a subtree holding a global key waits, inactive, until the frame ends, so that the key can
    // take it to its new parent with its state; any other subtree is unmounted at once.
    void deactivateChild(std::unique_ptr<Element> child);
    virtual void detachRenderObjects();
    virtual void attachRenderObjects(int slot);

    WidgetRef widget_{};
    Element* parent_ = nullptr;
    BuildOwner* owner_ = nullptr;
    int depth_ = 0;
    int slot_ = 0;
    bool mounted_ = false;
    bool dirty_ = true;
    bool inDirtyList_ = false;
    bool active_ = true;
    using InheritedMap = std::unordered_map<std::type_index, InheritedElement*>;
    // The nearest inherited element's map, which it owns: it outlives every element below it.
    const InheritedMap* inherited_ = nullptr;
    // Few per element, most often none: a list is smaller and quicker to make and drop than a set.
    std::vector<InheritedElement*> dependencies_{};

private:
    friend class BuildOwner;
    friend class InheritedElement;
    bool holdsGlobalKey() const;
    // Takes an element that a global key left elsewhere (inactive or still active) for the widget `w`.
    std::unique_ptr<Element> retakeGlobal(const WidgetRef& w);
    void reparent(Element* parent);
    virtual void inheritFrom(Element* parent);
};

// An element with one child produced by building.
class ComponentElement : public Element {
public:
    RenderObject* findRenderObject() const override { return child_ ? child_->findRenderObject() : nullptr; }
    void mount(Element* parent, int slot) override;
    void unmount() override;
    void updateSlot(int slot) override;
    void visitChildren(const std::function<void(Element&)>& visitor) const override;
    std::unique_ptr<Element> forgetChild(Element& child) override;

protected:
    virtual WidgetRef build() = 0;
    void performRebuild() override;
    std::unique_ptr<Element> child_{};
};

class StatelessElement : public ComponentElement {
public:
    void update(WidgetRef newWidget) override;

protected:
    WidgetRef build() override;
};

class StatefulElement : public ComponentElement {
public:
    State* stateBase() const override { return state_.get(); }
    void mount(Element* parent, int slot) override;
    void update(WidgetRef newWidget) override;
    void unmount() override;
    void didChangeDependencies() override;

protected:
    WidgetRef build() override;
    void performRebuild() override;

private:
    std::unique_ptr<State> state_{};
    bool dependenciesChanged_ = false;
};

class ProxyElement : public ComponentElement {
public:
    void update(WidgetRef newWidget) override;

protected:
    WidgetRef build() override;
    virtual void updated(const ProxyWidget& oldWidget) { (void)oldWidget; }
};

class InheritedElement : public ProxyElement {
public:
    void mount(Element* parent, int slot) override;
    void unmount() override;
    void addDependent(Element* e) { dependents_.insert(e); }
    void removeDependent(Element* e) { dependents_.erase(e); }
    size_t dependentCount() const { return dependents_.size(); }

protected:
    void updated(const ProxyWidget& oldWidget) override;

private:
    void inheritFrom(Element* parent) override;
    // Makes this element's map: the one it inherited with this element added.
    void addSelfToMap();
    std::unordered_set<Element*> dependents_{};
    std::unique_ptr<const InheritedMap> ownMap_{};
};

class ParentDataElement : public ProxyElement {
public:
    ParentDataElement* asParentDataElement() override { return this; }
    // Applies this widget's data to the render objects just below it.
    void applyToDescendants();

protected:
    void updated(const ProxyWidget& oldWidget) override;
};

class RenderObjectElement : public Element {
public:
    RenderObjectElement* asRenderObjectElement() override { return this; }
    ~RenderObjectElement() override;
    RenderObject* renderObject() const { return renderObject_.get(); }
    RenderObject* findRenderObject() const override { return renderObject_.get(); }
    void mount(Element* parent, int slot) override;
    void update(WidgetRef newWidget) override;
    void unmount() override;
    void updateSlot(int slot) override;

    virtual void insertRenderObjectChild(RenderObject* child, int slot);
    virtual void removeRenderObjectChild(RenderObject* child, int slot);
    // Applies the parent data widgets between this element and its render parent.
    void applyParentData();

protected:
    void performRebuild() override;
    void attachRenderObject(int slot);
    void detachRenderObject();
    void detachRenderObjects() override { detachRenderObject(); }
    void attachRenderObjects(int slot) override { attachRenderObject(slot); }
    std::unique_ptr<RenderObject> renderObject_{};
    RenderObjectElement* ancestorRenderObjectElement_ = nullptr;
};

class LeafRenderObjectElement : public RenderObjectElement {};

class SingleChildRenderObjectElement : public RenderObjectElement {
public:
    void mount(Element* parent, int slot) override;
    void update(WidgetRef newWidget) override;
    void unmount() override;
    void visitChildren(const std::function<void(Element&)>& visitor) const override;
    std::unique_ptr<Element> forgetChild(Element& child) override;

private:
    std::unique_ptr<Element> child_{};
};

class MultiChildRenderObjectElement : public RenderObjectElement {
public:
    void mount(Element* parent, int slot) override;
    void update(WidgetRef newWidget) override;
    void unmount() override;
    void visitChildren(const std::function<void(Element&)>& visitor) const override;
    void insertRenderObjectChild(RenderObject* child, int slot) override;
    void removeRenderObjectChild(RenderObject* child, int slot) override;
    std::unique_ptr<Element> forgetChild(Element& child) override;

private:
    void updateChildren(const WidgetList& newWidgets);
    void syncRenderChildren();
    std::vector<std::unique_ptr<Element>> children_{};
};

// Keeps the dirty elements and rebuilds them in depth order once per frame.
class BuildOwner {
public:
    explicit BuildOwner(Scheduler* scheduler = nullptr)
        : scheduler_(scheduler) {}
    Scheduler* scheduler() const { return scheduler_; }
    void scheduleBuildFor(Element* e);
    void forget(Element* e);
    void buildScope();
    // Unmounts the subtrees removed in this frame that no global key took back.
    void finalizeTree();
    bool hasDirtyElements() const { return !dirty_.empty(); }
    void reportError(const QString& message);
    // Keeps an error for errors() without printing it (the error channel reports it).
    void recordError(const QString& message);
    const std::vector<QString>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }
    int rebuildCount() const { return rebuilds_; }

private:
    friend class Element;
    Scheduler* scheduler_{};
    std::vector<Element*> dirty_{};
    std::vector<Element*> batch_{};
    std::vector<std::unique_ptr<Element>> inactive_{};
    std::vector<QString> errors_{};
    bool building_ = false;
    int rebuilds_ = 0;
    // Mounted elements whose widget has a global key: while there are none, no removed subtree needs a search.
    int globalKeyed_ = 0;
};

// ---- template members ----

template <class W> const W* BuildContext::dependOnInheritedWidgetOfExactType() {
    InheritedElement* e = dependOnInheritedElementOfType(typeid(W));
    return e ? static_cast<const W*>(&e->widget()) : nullptr;
}

template <class W> const W* BuildContext::getInheritedWidgetOfExactType() const {
    InheritedElement* e = getInheritedElementOfType(typeid(W));
    return e ? static_cast<const W*>(&e->widget()) : nullptr;
}

template <class W> const W* BuildContext::findAncestorWidgetOfExactType() const {
    const W* found = nullptr;
    visitAncestorElements([&found](Element& e) {
        const Widget& widget = e.widget();
        if (typeid(widget) != typeid(W)) return true;
        found = static_cast<const W*>(&widget);
        return false;
    });
    return found;
}

template <class S> S* BuildContext::findAncestorStateOfType() const {
    S* found = nullptr;
    visitAncestorElements([&found](Element& e) {
        found = dynamic_cast<S*>(e.stateBase());
        return found == nullptr;
    });
    return found;
}

template <class S> S* BuildContext::findRootAncestorStateOfType() const {
    S* found = nullptr;
    visitAncestorElements([&found](Element& e) {
        if (auto* s = dynamic_cast<S*>(e.stateBase())) found = s;
        return true;
    });
    return found;
}

template <class R> R* BuildContext::findAncestorRenderObjectOfType() const {
    R* found = nullptr;
    visitAncestorElements([&found](Element& e) {
        auto* ro = e.asRenderObjectElement();
        found = ro ? dynamic_cast<R*>(ro->renderObject()) : nullptr;
        return found == nullptr;
    });
    return found;
}

} // namespace kit
