/*
 * Supplies the behaviour that component families share: default slot access, script methods, event
 * runs and updates, plus the helpers that read, write, copy and assign component slots. A script's
 * assignment to a slot passes through setChild or setChildren, which first checks the value and
 * refuses loops or foreign components, then settles who owns the removed ones, and only then
 * replaces the field. Script values and closures refer to components weakly, so the slots and the
 * application's takenOut table decide how long a component lives.
 */
#include "engine/Component.h"

#include "base/Json.h"
#include "engine/AppT.h"
#include "engine/ComponentEvents.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentView.h"
#include "engine/Descriptor.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/PendingValue.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;

// A repeated key replaces the component but keeps its first position, so the positions in index_
// stay right. Setting a to X, b to Y and then a to Z leaves the entries a: Z, b: Y.
void CloneMap::set(const QString& key, ComponentRef component) {
    if (const auto it = index_.constFind(key); it != index_.cend()) {
        entries_[*it].second = std::move(component);
        return;
    }
    index_.insert(key, entries_.size());
    entries_.emplace_back(key, std::move(component));
}

ComponentRef CloneMap::get(const QString& key) const {
    const auto it = index_.constFind(key);
    return it == index_.cend() ? nullptr : entries_[*it].second;
}

Component::Component(QString componentName, QString componentType, QString defaultChildKey,
                     std::optional<std::int64_t> componentId, std::optional<QString> componentAlias)
    : componentId(componentId)
    , componentAlias(std::move(componentAlias))
    , componentName(std::move(componentName))
    , componentType(std::move(componentType))
    , defaultChildKey_(std::move(defaultChildKey)) {}

Component::~Component() = default;

int Component::keySlot(const QString&) const {
    return -1;
}

base::Value Component::valueAt(int) {
    return {};
}

// The functions capture a weak reference, so a script that keeps one does not keep the component
// alive. Once the component is gone, update does nothing and getApp gives null.
ExtendedMethodList Component::getExtendedMethodList() {
    std::weak_ptr<Component> weak = weak_from_this();
    ExtendedMethodList methods;
    methods.insert(u"update"_s, {methodFunction([weak](std::span<const Value>) {
                       if (auto c = weak.lock()) c->update();
                       return Value();
                   })});
    methods.insert(u"getApp"_s, {methodFunction([weak](std::span<const Value>) {
                       auto c = weak.lock();
                       Component* app = c ? componentGetAppOrPage(c.get()) : nullptr;
                       return app ? Value::weak(*app) : Value();
                   })});
    return methods;
}

kit::WidgetRef Component::builder() {
    // Keyed by the component so that a reordered list slot keeps each view with its component.
    return kit::make<ComponentView>({.key = kit::objectKey(this), .component = weak_from_this()});
}

ComponentRef Component::slotChild(const QString&) const {
    return nullptr;
}
// The base has no slots: the child passed in is dropped and only the rebuild is asked for. A
// family with slots must override the getter and the setter together.
void Component::setSlotChild(const QString&, ComponentRef) {
    update();
}
ComponentList* Component::slotList(const QString&) {
    return nullptr;
}
void Component::setSlotList(const QString&, std::optional<ComponentList>) {
    update();
}

QString Component::canChildBeRemoved(Component*) {
    return {};
}
void Component::childRemoved() {}

void Component::update() {
    statusController.add(ComponentStatus::build);
}

std::shared_ptr<KeyExtendedData> Component::setKeyExData(const QString& key, std::shared_ptr<KeyExtendedData> data) {
    keyExData.insert(key, data);
    return data;
}

QCoro::Task<Value> Component::run(QString event, Value argument) {
    // The script may suspend this coroutine while the component is deleted; this reference keeps
    // it alive until the event has finished.
    auto keep = shared_from_this();
    if (componentGetAppOrPage(this) == app_edit()) co_return Value();
    auto fn = componentGetEventMethod(this, event);
    if (!fn) co_return Value();
    // The array lives in the coroutine's frame, so it stays valid across the co_await even if args
    // merely points into it.
    const Value leading[] = {argument};
    const ScriptArgs args = scriptArgs(leading);
    co_return co_await fn->invoke(args, nullptr);
}

QString Component::textForm() const {
    return u"Instance of '"_s + componentType + u"'"_s;
}

Value Component::handle(const ComponentRef& c) {
    return c ? Value::weak(*c) : Value();
}

ComponentRef Component::fromHandle(const Value& v) {
    auto* c = v.asWeak<Component>();
    return c ? c->shared_from_this() : nullptr;
}

// With alias "total" the name is "total"; with no alias and id 12 it is "cpe12"; with neither it
// is "cpenull", so the name identifies a component only once it has an alias or an id.
QString componentGetShowName(const Component* component) {
    if (component->componentAlias && !component->componentAlias->isEmpty()) return *component->componentAlias;
    return u"cpe"_s + (component->componentId ? QString::number(*component->componentId) : u"null"_s);
}

namespace {
bool inDesignMode(const Component* component) {
    return componentGetAppOrPage(const_cast<Component*>(component)) == app_edit();
}
} // namespace

kit::WidgetRef editTipsWidget(const Component* component) {
    const auto& text = ComponentViewHooks::current().text;
    if (!inDesignMode(component) || !text) return nullptr;
    return text(component->componentName);
}

std::vector<kit::WidgetRef> editTipsWidgetList(const Component* component) {
    auto tip = editTipsWidget(component);
    // An empty list rather than a list with a null widget, so the result can be used directly as a
    // view's children.
    if (!tip) return {};
    return {tip};
}

void throwValueTypeError(const Value& value, const QString& expected) {
    throw ComponentTypeError(u"type '"_s + value.typeName() + u"' is not a subtype of type '"_s + expected + u"?'"_s);
}

// Only maps and lists need copying; other values are returned as they are. The fallback applies to
// the whole container: if toJson fails on one nested entry, the plain entries beside it are shared
// too, and a change through one holder shows in the other.
Value KeyCodec<Value>::copy(const Value& v) {
    if (!v.isMap() && !v.isList()) return v;
    try {
        return ConfigDataDynamic::toJson(v);
    } catch (const base::JsonError&) {
        // Data that is no JSON (a component, a function) is shared, not copied.
        return v;
    }
}

namespace descriptor_detail {

// The reference points into the map held by the value, so the value must outlive its use.
const base::Map& nodeMap(const Value& json) {
    if (!json.isMap()) throwValueTypeError(json, u"Map<String, dynamic>"_s);
    return *json.asMap();
}

// A flag that is false leaves its field as it was, while a flag that is true with the key missing
// or null clears the field. Reading {"componentId": 7} with both flags sets the id to 7 and
// removes the alias. A value of the wrong type throws before its field is assigned.
void readIdentity(Component& c, const base::Map& json, bool withId, bool withAlias) {
    // Every node is asked for these keys: their hashes are worked out once.
    static const std::size_t idHash = base::hashString(u"componentId");
    static const std::size_t aliasHash = base::hashString(u"componentAlias");
    if (withId) {
        const Value* id = json.find(u"componentId", idHash);
        if (id && !id->isNull() && !id->isInt()) throwValueTypeError(*id, u"int"_s);
        c.componentId = id && id->isInt() ? std::optional<std::int64_t>(id->toInt()) : std::nullopt;
    }
    if (!withAlias) return;
    const Value* alias = json.find(u"componentAlias", aliasHash);
    if (alias && !alias->isNull() && !alias->isString()) throwValueTypeError(*alias, u"String"_s);
    c.componentAlias = alias && alias->isString() ? std::optional<QString>(alias->toString()) : std::nullopt;
}

// The id key is written even without an id, as null. The alias is not written here.
void writeIdentity(const Component& c, base::Map& out) {
    out.insert(u"componentType"_s, c.componentType);
    out.insert(u"componentId"_s, c.componentId ? Value(*c.componentId) : Value());
}

// Copies are recorded under the first component of the copy chain, not the one just copied. If 9
// was copied from 5, a copy of 9 is recorded under "cpe5" and points its targetCpe at 5, so a
// further copy still leads to 5. When that source has gone, the component being copied takes its
// place.
void recordClone(Component& original, const ComponentRef& copy, CloneMap& cloneMap) {
    auto source = original.targetCpe.lock();
    Component* src = source ? source.get() : &original;
    cloneMap.set(u"cpe"_s + (src->componentId ? QString::number(*src->componentId) : u"null"_s), copy);
    if (src->componentAlias && !src->componentAlias->isEmpty()) cloneMap.set(*src->componentAlias, copy);
    copy->targetCpe = src->weak_from_this();
}

Value childJson(const ComponentRef& child) {
    return child ? child->toJson() : Value();
}

// An absent list gives null; an empty one gives null or an empty list depending on emptyAsNull.
// The entries are dereferenced unchecked, so a component list must hold no null.
Value listJson(const std::optional<ComponentList>& list, bool emptyAsNull) {
    if (!list || (emptyAsNull && list->empty())) return {};
    auto out = base::Ref<base::List>(new base::List);
    out->reserve(static_cast<std::int64_t>(list->size()));
    for (const auto& c : *list)
        out->append(c->toJson());
    return Value(out);
}

Value listHandles(const std::optional<ComponentList>& list) {
    if (!list) return {};
    auto out = base::Ref<base::List>(new base::List);
    for (const auto& c : *list)
        out->append(Value::weak(*c));
    return Value(out);
}

namespace {

QString shownAs(const Component& c) {
    return u"'"_s + componentGetShowName(&c) + u"' ("_s + c.componentType + u')';
}

// Whether `candidate` in a slot of `owner` would close a loop: it is the owner or above it (a repeating list's rows
// name the list as parent), or it holds the owner somewhere below. Walked with explicit stacks, so that a deep tree
// does not run out of stack here.
bool closesLoop(Component& owner, Component& candidate) {
    // The first walk goes up from the owner; the set ends it should the parent links themselves
    // form a ring. If page P holds box B and P is to go into B, the walk visits B, then P, and
    // reports the loop.
    QSet<const Component*> seen;
    for (auto c = owner.weak_from_this().lock(); c && !seen.contains(c.get()); c = c->parent.lock()) {
        if (c.get() == &candidate) return true;
        seen.insert(c.get());
    }
    // The ancestors noted on the way up must be open to visits on the way down, or a path to the
    // owner that runs through one of them would be missed.
    seen.clear();
    std::vector<Component*> pending{&candidate};
    while (!pending.empty()) {
        Component* c = pending.back();
        pending.pop_back();
        if (c == &owner) return true;
        if (seen.contains(c)) continue;
        seen.insert(c);
        // Each widget key is asked both ways, since a slot holds either one child or a list and
        // the other getter then gives null.
        for (const auto& [key, type] : c->getKeyValueType(ComponentKeyType::widget)) {
            if (auto child = c->slotChild(key)) pending.push_back(child.get());
            if (const ComponentList* list = c->slotList(key))
                for (const auto& item : *list)
                    pending.push_back(item.get());
        }
    }
    return false;
}

// A component taken out of a slot stays registered, as a deletion alone unregisters: its application keeps it, so
// that its alias still finds it and a script can put it back. One put back belongs to its slot again.
void keepTakenOut(Component& owner, const ComponentList& before, const ComponentList& after) {
    const auto holds = [](const ComponentList& list, const Component* c) {
        return std::any_of(list.begin(), list.end(), [c](const ComponentRef& item) { return item.get() == c; });
    };
    AppT* app = componentGetApp(&owner);
    // What now sits in the slot leaves the takenOut table of its own application and of the
    // owner's. The new list still holds it, so removing the entry cannot destroy it.
    for (const auto& c : after) {
        if (AppT* held = componentGetApp(c.get())) held->takenOut.remove(c.get());
        if (app) app->takenOut.remove(c.get());
    }
    if (!app) return;
    // Kept are the components that left the slot and are still registered under their id as this
    // same object. Going from A, B to B, C keeps A; an unregistered component is not kept and goes
    // with its last owner.
    for (const auto& c : before)
        if (c && !holds(after, c.get()) && c->componentId && app->componentById(*c->componentId) == c.get())
            app->takenOut.insert(c.get(), c);
}

[[noreturn]] void throwCastError(const Value& value, const QString& expected) {
    throw ComponentTypeError(u"type '"_s + value.typeName() + u"' is not a subtype of type '"_s + expected + u"'"_s);
}

} // namespace

// Throws when the candidate may not enter the slot and changes nothing itself, so callers run it
// before touching any field. A candidate that belongs to no application yet passes the second
// check; only two different applications are refused.
void refuseAsChild(Component& owner, const QString& key, Component& candidate) {
    const auto refuse = [&](const QString& why) {
        throw ComponentTypeError(shownAs(candidate) + u" cannot go into \""_s + key + u"\" of "_s + shownAs(owner) +
                                 u": "_s + why);
    };
    if (closesLoop(owner, candidate)) refuse(u"a component cannot hold itself or a component that holds it"_s);
    AppT* mine = componentGetApp(&owner);
    AppT* theirs = componentGetApp(&candidate);
    if (mine && theirs && mine != theirs) refuse(u"it belongs to another application"_s);
}

// Null empties the slot. All checks come before the first change, so a refused value leaves both
// the field and the takenOut table as they were.
void setChild(Component& owner, const QString& key, ComponentRef& field, const Value& v) {
    ComponentRef child;
    if (!v.isNull()) {
        auto* c = v.asWeak<Component>();
        if (!c) throwValueTypeError(v, ValueType::component);
        refuseAsChild(owner, key, *c);
        child = c->shared_from_this();
    }
    // These lists hold strong references, so the old child is still alive when keepTakenOut
    // decides whether the application takes it over.
    ComponentList before{field};
    ComponentList after{child};
    keepTakenOut(owner, before, after);
    field = std::move(child);
}

// Replaces the list whole or not at all: the new one is gathered apart, so a wrong third item
// throws with the old list still in place. Unlike in setChild, null is an error here; an empty
// list is what clears the slot.
void setChildren(Component& owner, const QString& key, std::optional<ComponentList>& field, const Value& v,
                 const ChildKind& kind) {
    const base::List* list = v.asList();
    if (!list) throwCastError(v, kind.listType);
    ComponentList out;
    out.reserve(static_cast<std::size_t>(list->size()));
    for (const auto& item : *list) {
        auto* c = item.asWeak<Component>();
        if (!c || (kind.accepts && !kind.accepts(*c))) throwCastError(item, kind.elementType);
        refuseAsChild(owner, key, *c);
        out.push_back(c->shared_from_this());
    }
    // Must run before the field is overwritten, as the old list may be the last owner of the
    // components that are leaving.
    keepTakenOut(owner, field.value_or(ComponentList{}), out);
    field = std::move(out);
}

} // namespace descriptor_detail
