/*
 * Holds a component node as two parts: an ordered map of its entries, and slots for the keys whose
 * values are components. Reading a node fills both but builds no children; those arrive later
 * through setValue or the slot accessors. Slot entries in the map are null and serve only to keep
 * the key's place, and toJson walks the map and puts the current slot content back there. Lookups
 * try the slots first, then the map's plain entries.
 */
#include "engine/StandInT.h"

#include "base/ValueTree.h"
#include "engine/ComponentTree.h"
#include "engine/Descriptor.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

const QString kType = u"componentType"_s;
const QString kId = u"componentId"_s;
const QString kAlias = u"componentAlias"_s;

// These keys keep their place in node_, but their current values live in the component's own
// fields. Value lookups, writes and key listings therefore pass over the stored copies.
bool isIdentityKey(const Value& key) {
    const QString& k = key.toString();
    return k == kType || k == kId || k == kAlias;
}

bool isNode(const Value& v) {
    return v.isMap() && v.asMap()->value(QStringView(kType)).isString();
}

// An empty list is not taken for components, as nothing in it tells them from data, and a single
// item that is no node makes the whole list plain data.
bool isNodeList(const Value& v) {
    const auto* list = v.asList();
    if (!list || list->isEmpty()) return false;
    for (const auto& item : *list)
        if (!isNode(item)) return false;
    return true;
}

Value copyJson(const Value& v) {
    return base::copyTree(v);
}

// The table's texts are static: a stand-in refers to them instead of copying them.
QString rowText(const char16_t* text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text),
                                static_cast<qsizetype>(std::char_traits<char16_t>::length(text)));
}

// The suffix test is case-sensitive, so "children" needs its own comparison. For example
// "tabChildren" and "itemList" are plural, "child" is not.
bool pluralKey(const QString& key) {
    return key == u"children"_s || key.endsWith(u"Children"_s) || key.endsWith(u"List"_s);
}

} // namespace

StandInT::StandInT(const ComponentTypeRow& row)
    : Component(rowText(row.componentName), rowText(row.componentType), rowText(row.defaultChildKey))
    , row_(row)
    , node_(new base::Map) {
    // The default slot exists before any node is read, which lets readNode recognise its key even
    // when the value there is null.
    if (!defaultChildKey().isEmpty()) slots_.push_back(Slot{defaultChildKey(), pluralKey(defaultChildKey())});
}

StandInT::Slot* StandInT::findSlot(const QString& key) {
    for (auto& s : slots_)
        if (s.key == key) return &s;
    return nullptr;
}

const StandInT::Slot* StandInT::findSlot(const QString& key) const {
    return const_cast<StandInT*>(this)->findSlot(key);
}

// Builds the new map and slots aside, because findSlot must still see the old slots while the
// entries are sorted. A key that was a slot stays one whatever its new value is. The new slots
// start empty, so children held before are dropped at the final move.
void StandInT::readNode(const base::Map& node, bool withId) {
    descriptor_detail::readIdentity(*this, node, withId, true);
    auto fresh = base::Ref<base::Map>(new base::Map);
    fresh->reserve(node.size());
    std::vector<Slot> slots;
    for (const auto& e : node) {
        const QString& key = e.key.toString();
        const Slot* known = findSlot(key);
        if (known || isNode(e.value) || isNodeList(e.value)) {
            // The value's own shape wins, and the former slot decides only when the value is
            // neither list nor map. A known list slot "children" stays a list for null or [], but
            // turns into a single slot for a map.
            const bool list = e.value.isList() || (!e.value.isMap() && known && known->list);
            slots.push_back(Slot{key, list, true});
            fresh->insert(e.key, Value());
        } else {
            // Plain data is copied, so a later change to the source document does not show up
            // here.
            fresh->insert(e.key, isIdentityKey(e.key) ? e.value : copyJson(e.value));
        }
    }
    // The default slot stays available when the node lacks its key; inNode is false, which tells
    // toJson not to write it while it is empty.
    if (!defaultChildKey().isEmpty() && !node.contains(QStringView(defaultChildKey())))
        slots.push_back(Slot{defaultChildKey(), pluralKey(defaultChildKey())});
    node_ = fresh;
    slots_ = std::move(slots);
}

// A clone reads the node into a new object and leaves the id out. Otherwise this object is filled
// and returned, which requires that a shared_ptr already owns it.
ComponentRef StandInT::fromJson(const Value& json, bool clone) {
    const base::Map& node = descriptor_detail::nodeMap(json);
    if (clone) {
        auto copy = std::make_shared<StandInT>(row_);
        copy->readNode(node, false);
        return copy;
    }
    readNode(node, true);
    return shared_from_this();
}

// Shows a line with the component's name and type, then every slot child in slot order, so nested
// components stay visible.
kit::WidgetRef StandInT::build() {
    using namespace kit;
    WidgetList children{make<Text>({.data = componentName + u" ("_s + componentType + u")"_s})};
    for (const auto& s : slots_) {
        if (s.child) children.push_back(s.child->builder());
        if (s.children)
            for (const auto& c : *s.children)
                children.push_back(c->builder());
    }
    // A thin grey frame: visible on any page without passing for a finished component.
    return make<Container>({.padding = EdgeInsets::all(4),
                            .decoration = BoxDecoration{.border = Border::all(Color(0xFF9E9E9E))},
                            .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                   .crossAxisAlignment = CrossAxisAlignment::start,
                                                   .children = std::move(children)})});
}

// An empty string means the key is unknown here or is an identity key.
QString StandInT::getValueType(const QString& key) const {
    if (const Slot* s = findSlot(key)) return s->list ? ValueType::componentList : ValueType::component;
    return node_->contains(QStringView(key)) && !isIdentityKey(key) ? u"dynamic"_s : QString();
}

Value StandInT::getValue(const QString& key, Component*) {
    if (const Slot* s = findSlot(key)) return s->list ? descriptor_detail::listHandles(s->children) : handle(s->child);
    return isIdentityKey(key) ? Value() : node_->value(QStringView(key));
}

// Only keys that already exist can be written: an unknown or identity key changes nothing, and no
// entry is added. The update runs in either case.
void StandInT::setValue(const QString& key, const Value& value, Component*) {
    if (Slot* s = findSlot(key)) {
        if (s->list)
            descriptor_detail::setChildren(*this, key, s->children, value);
        else
            descriptor_detail::setChild(*this, key, s->child, value);
    } else if (node_->contains(QStringView(key)) && !isIdentityKey(key)) {
        node_->insert(key, value);
    }
    update();
}

// Keys found in the node keep their order. A missing type goes first; an id or alias the node
// lacked goes after the node's entries, and only when set; a default slot absent from the node
// comes last, once it holds something. A node {componentType, title} that has since gained an id
// comes out as componentType, title, componentId.
Value StandInT::toJson() const {
    auto out = base::Ref<base::Map>(new base::Map);
    out->reserve(node_->size() + 1);
    auto identity = [this](const QString& key) -> Value {
        if (key == kType) return componentType;
        if (key == kId) return componentId ? Value(*componentId) : Value();
        return componentAlias ? Value(*componentAlias) : Value();
    };
    auto slotJson = [](const Slot& s) {
        return s.list ? descriptor_detail::listJson(s.children, false) : descriptor_detail::childJson(s.child);
    };
    if (!node_->contains(QStringView(kType))) out->insert(kType, componentType);
    for (const auto& e : *node_) {
        const QString& key = e.key.toString();
        if (isIdentityKey(e.key))
            out->insert(e.key, identity(key));
        else if (const Slot* s = findSlot(key))
            out->insert(e.key, slotJson(*s));
        else
            out->insert(e.key, e.value);
    }
    if (!node_->contains(QStringView(kId)) && componentId) out->insert(kId, *componentId);
    if (!node_->contains(QStringView(kAlias)) && componentAlias) out->insert(kAlias, *componentAlias);
    for (const auto& s : slots_)
        if (!s.inNode && (s.child || (s.children && !s.children->empty()))) out->insert(s.key, slotJson(s));
    return Value(out);
}

// Slots are listed for any kind except function, which has none; plain entries appear only when
// all keys are asked for. Slots absent from the node follow at the end.
KeyValueTypes StandInT::getKeyValueType(ComponentKeyType which) const {
    KeyValueTypes out;
    if (which == ComponentKeyType::function) return out;
    for (const auto& e : *node_) {
        const QString& key = e.key.toString();
        if (findSlot(key))
            out.emplace_back(key, getValueType(key));
        else if (which == ComponentKeyType::all && !isIdentityKey(e.key))
            out.emplace_back(key, u"dynamic"_s);
    }
    for (const auto& s : slots_)
        if (!s.inNode) out.emplace_back(s.key, s.list ? ValueType::componentList : ValueType::component);
    return out;
}

// The copy takes the alias, the data and empty slots of the same form; the id is not copied here.
// It joins its parent before its children are cloned, and each child's clone is handed the copy as
// its parent.
ComponentRef StandInT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    auto copy = std::make_shared<StandInT>(row_);
    copy->componentAlias = componentAlias;
    copy->node_ = base::Ref<base::Map>(copyJson(Value(node_)).asMap());
    copy->slots_.clear();
    for (const auto& s : slots_)
        copy->slots_.push_back(Slot{s.key, s.list, s.inNode});
    if (parent) addComponent(componentGetApp(this), parent, key, copy, index);
    for (const auto& s : slots_) {
        if (s.child) s.child->clone(copy.get(), s.key, -1, cloneMap);
        if (s.children) {
            // The loop walks a copy of the list, so a change to the slot while a child is being
            // cloned cannot invalidate it.
            const ComponentList children = *s.children;
            for (const auto& c : children)
                c->clone(copy.get(), s.key, -1, cloneMap);
        }
    }
    descriptor_detail::recordClone(*this, copy, cloneMap);
    return copy;
}

ComponentRef StandInT::slotChild(const QString& key) const {
    const Slot* s = findSlot(key);
    return s && !s->list ? s->child : nullptr;
}

// A list slot or an unknown key ignores the child, though the update still runs.
void StandInT::setSlotChild(const QString& key, ComponentRef child) {
    if (Slot* s = findSlot(key); s && !s->list) s->child = std::move(child);
    update();
}

// The pointer reaches into slots_, so it must not be kept past a new readNode, which replaces that
// vector. Null covers an unknown key, a single slot and a list that was never set; a list that is
// set but empty still gives a pointer.
ComponentList* StandInT::slotList(const QString& key) {
    Slot* s = findSlot(key);
    return s && s->list && s->children ? &*s->children : nullptr;
}

void StandInT::setSlotList(const QString& key, std::optional<ComponentList> list) {
    if (Slot* s = findSlot(key); s && s->list) s->children = std::move(list);
    update();
}
