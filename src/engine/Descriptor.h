#pragma once
// The descriptor framework. A component family declares each of its keys once, in a table, and gets fromJson,
// toJson, getValue, setValue, getValueType, getKeyValueType, the slot accessors and clone from it:
//
//   class SizedBoxT final : public Descriptor<SizedBoxT> {
//   public:
//       SizedBoxT() : Descriptor(u"宽高约束"_s, u"SizedBoxT"_s, u"child"_s) {}
//       std::optional<double> width;
//       ComponentRef child;
//       static KeyTable<SizedBoxT> describe() {
//           return KeyTable<SizedBoxT>().alias().prop(u"width"_s, &SizedBoxT::width).slot(u"child"_s,
//           &SizedBoxT::child);
//       }
//       kit::WidgetRef build() override;
//   };
//   registerComponentType<SizedBoxT>();   // replaces the stand-in of the type table
//
// The table's order is the order of toJson and of getKeyValueType. A property's value type name and its readers
// and writers come from its field type through KeyCodec (engine/KeyCodec.h); pass a codec for anything else.
// Flags say where a key takes part: keys outside the scripts' key table (a script text, a route path), keys that
// scripts read but documents do not carry, keys that a copy does not take over. Families override an operation
// only for what is particular to them and call the framework's version for the rest.
#include "engine/Component.h"
#include "engine/ComponentEvents.h"
#include "engine/ComponentTree.h"
#include "engine/KeyCodec.h"

#include <array>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace key_flag {
// In getKeyValueType(all) (and widget/function by its role).
inline constexpr unsigned listed = 1;
// Answered by getValueType and getValue.
inline constexpr unsigned answered = 2;
// Stored by setValue.
inline constexpr unsigned settable = 4;
// Read by fromJson and written by toJson.
inline constexpr unsigned json = 8;
// Taken over by clone and by fromJson with clone.
inline constexpr unsigned cloned = 16;
// A list slot with no elements is written as null.
inline constexpr unsigned emptyAsNull = 32;
// An event named among all keys only: not among the functions, and scripts read it as null.
inline constexpr unsigned allKeysOnly = 64;

inline constexpr unsigned standard = listed | answered | settable | json | cloned;
// In the document only: not a script key.
inline constexpr unsigned documentOnly = json | cloned;
// Scripts read it; documents, setValue and copies leave it alone.
inline constexpr unsigned readOnly = listed | answered;
} // namespace key_flag

enum class KeyRole { property, slot, listSlot, event, alias };

template <typename Self> struct KeySpec {
    QString key;
    // hashString(key), so that reading a document does not hash the table's keys again for every node.
    std::size_t hash = 0;
    QString typeName;
    // What getValueType answers; the type name unless the family says otherwise.
    QString valueType;
    KeyRole role = KeyRole::property;
    unsigned flags = key_flag::standard;
    std::function<void(Self&, const base::Value&)> read;
    std::function<base::Value(const Self&)> write;
    std::function<base::Value(const Self&)> get;
    std::function<void(Self&, const base::Value&)> set;
    std::function<void(Self&, const Self&)> copy;
    ComponentRef Self::* child = nullptr;
    std::optional<ComponentList> Self::* list = nullptr;

    bool has(unsigned f) const { return (flags & f) == f; }
};

struct KeyOptions {
    unsigned flags = key_flag::standard;
    // Overrides the codec's type name.
    QString typeName = {};
    // Overrides what getValueType answers.
    QString valueType = {};
};

template <typename Self> class KeyTable {
public:
    // Where toJson writes "componentAlias".
    KeyTable&& alias() && {
        KeySpec<Self> k;
        k.key = QStringLiteral("componentAlias");
        k.role = KeyRole::alias;
        k.flags = key_flag::json;
        return add(std::move(k));
    }

    template <typename Codec = void, typename T>
    KeyTable&& prop(const QString& key, T Self::* field, KeyOptions options = {}) && {
        using C = std::conditional_t<std::is_void_v<Codec>, KeyCodec<T>, Codec>;
        KeySpec<Self> k;
        k.key = key;
        k.typeName = options.typeName.isEmpty() ? C::typeName() : options.typeName;
        k.valueType = options.valueType.isEmpty() ? k.typeName : options.valueType;
        k.flags = options.flags;
        k.read = [field](Self& s, const base::Value& v) { s.*field = C::read(v); };
        k.write = [field](const Self& s) { return C::write(s.*field); };
        k.get = [field](const Self& s) { return C::get(s.*field); };
        k.set = [field](Self& s, const base::Value& v) { s.*field = C::set(v); };
        k.copy = [field](Self& to, const Self& from) { to.*field = C::copy(from.*field); };
        return add(std::move(k));
    }

    KeyTable&& slot(const QString& key, ComponentRef Self::* field, unsigned flags = key_flag::standard) && {
        KeySpec<Self> k = spec(key, ValueType::component, KeyRole::slot, flags);
        k.child = field;
        return add(std::move(k));
    }

    KeyTable&& listSlot(const QString& key, std::optional<ComponentList> Self::* field,
                        unsigned flags = key_flag::standard) && {
        KeySpec<Self> k = spec(key, ValueType::componentList, KeyRole::listSlot, flags);
        k.list = field;
        return add(std::move(k));
    }

    KeyTable&& event(const QString& key, const QString& typeName = ValueType::function, unsigned extraFlags = 0) && {
        return add(spec(key, typeName, KeyRole::event, key_flag::listed | key_flag::answered | extraFlags));
    }

    const std::vector<KeySpec<Self>>& keys() const { return keys_; }
    bool hasDuplicates() const { return duplicates_; }
    // The position in keys() of a node's entry, or -1 for a key outside the table, found by the hash the entry
    // already holds.
    std::ptrdiff_t position(const base::Map::Entry& e) const {
        if (!e.key.isString()) return -1;
        const std::size_t mask = byHash_.size() - 1;
        for (std::size_t slot = e.hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t at = byHash_[slot];
            if (at == 0) return -1;
            const KeySpec<Self>& k = keys_[at - 1];
            if (k.hash == e.hash && k.key == e.key.toString()) return at - 1;
        }
    }
    const KeySpec<Self>* find(const QString& key) const {
        // The tree walks hand the table's own key strings back (from getKeyValueType): found without hashing.
        for (const auto& k : keys_)
            if (k.key.constData() == key.constData() && k.key.size() == key.size()) return &k;
        const auto it = index_.constFind(key);
        return it == index_.cend() ? nullptr : &keys_[*it];
    }

private:
    static KeySpec<Self> spec(const QString& key, const QString& typeName, KeyRole role, unsigned flags) {
        KeySpec<Self> k;
        k.key = key;
        k.typeName = k.valueType = typeName;
        k.role = role;
        k.flags = flags;
        return k;
    }
    KeyTable&& add(KeySpec<Self> k) {
        k.hash = base::hashString(k.key);
        // A key named twice reads through the slower path in release builds; every family's table names each once.
        Q_ASSERT_X(!index_.contains(k.key), "KeyTable", "a key named twice in a family's key table");
        duplicates_ = duplicates_ || index_.contains(k.key);
        index_.insert(k.key, keys_.size());
        keys_.push_back(std::move(k));
        // Open addressing at most half full; tables are made once, so it is simply made again.
        std::size_t size = 4;
        while (size < keys_.size() * 2)
            size *= 2;
        byHash_.assign(size, 0);
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            std::size_t slot = keys_[i].hash & (size - 1);
            while (byHash_[slot] != 0)
                slot = (slot + 1) & (size - 1);
            byHash_[slot] = static_cast<std::uint32_t>(i + 1);
        }
        return std::move(*this);
    }
    std::vector<KeySpec<Self>> keys_;
    QHash<QString, std::size_t> index_;
    // Positions in keys_ + 1 by key hash (0 is empty).
    std::vector<std::uint32_t> byHash_;
    // A key given twice is read twice, which one pass over a node's entries would not do.
    bool duplicates_ = false;
};

namespace descriptor_detail {
// What a key missing from a node reads as.
inline const base::Value absent;
// The parts of the framework that do not depend on the family.
// Families without an alias key in their table do not read one.
void readIdentity(Component& c, const base::Map& json, bool withId, bool withAlias);
void writeIdentity(const Component& c, base::Map& out);
void recordClone(Component& source, const ComponentRef& copy, CloneMap& cloneMap);
base::Value childJson(const ComponentRef& child);
base::Value listJson(const std::optional<ComponentList>& list, bool emptyAsNull);
base::Value listHandles(const std::optional<ComponentList>& list);
// The one way a script's value gets into a child slot `key` of `owner`. A single slot takes a component or null; a
// list slot a list of components, stored as a fresh list. Refused with a type error, the slot left as it was: a
// value of another type, a null element, the owner itself or a component that holds it (a loop), and a component
// of another application.
struct ChildKind {
    QString listType = ValueType::componentList;
    QString elementType = ValueType::component;
    // Narrows the elements to one kind; any component when null.
    bool (*accepts)(const Component&) = nullptr;
};
void setChild(Component& owner, const QString& key, ComponentRef& field, const base::Value& v);
void setChildren(Component& owner, const QString& key, std::optional<ComponentList>& field, const base::Value& v,
                 const ChildKind& kind = {});
// The refusals of a candidate for a slot of `owner`, for views that a script hands a component otherwise.
void refuseAsChild(Component& owner, const QString& key, Component& candidate);
const base::Map& nodeMap(const base::Value& json);
} // namespace descriptor_detail

template <typename Self> class Descriptor : public Component {
public:
    using Component::Component;

    static const KeyTable<Self>& keyTable() {
        static const KeyTable<Self> table = Self::describe();
        return table;
    }

    ComponentRef fromJson(const base::Value& json, bool clone = false) override {
        const base::Map& node = descriptor_detail::nodeMap(json);
        if (clone) {
            auto copy = std::make_shared<Self>();
            descriptor_detail::readIdentity(*copy, node, false, hasAlias());
            copy->readProperties(node, key_flag::json | key_flag::cloned);
            copy->afterConstruct();
            return copy;
        }
        descriptor_detail::readIdentity(*this, node, true, hasAlias());
        readProperties(node, key_flag::json);
        return shared_from_this();
    }

    QString getValueType(const QString& key) const override {
        const auto* k = keyTable().find(key);
        return k && k->has(key_flag::answered) ? k->valueType : QString();
    }

    base::Value getValue(const QString& key, Component* = nullptr) override {
        const auto* k = keyTable().find(key);
        if (!k || !k->has(key_flag::answered)) return {};
        return valueOf(*k, key);
    }

    // A key's position in the table, while this family answers every key from its table alone: a family that
    // answers some keys its own way (its own getValue), or a class derived from it, reads them by name.
    int keySlot(const QString& key) const override {
        using Own = base::Value (Descriptor::*)(const QString&, Component*);
        if constexpr (!std::is_same_v<decltype(&Self::getValue), Own>) {
            return -1;
        } else {
            if (typeid(*this) != typeid(Self)) return -1;
            const auto* k = keyTable().find(key);
            if (!k || !k->has(key_flag::answered)) return -1;
            return static_cast<int>(k - keyTable().keys().data());
        }
    }

    base::Value valueAt(int slot) override {
        const KeySpec<Self>& k = keyTable().keys()[static_cast<std::size_t>(slot)];
        return valueOf(k, k.key);
    }

    void setValue(const QString& key, const base::Value& value, Component* = nullptr) override {
        const auto* k = keyTable().find(key);
        if (k && k->has(key_flag::settable)) {
            Self& s = self();
            switch (k->role) {
            case KeyRole::property:
                k->set(s, value);
                break;
            case KeyRole::slot:
                descriptor_detail::setChild(s, k->key, s.*(k->child), value);
                break;
            case KeyRole::listSlot:
                descriptor_detail::setChildren(s, k->key, s.*(k->list), value);
                break;
            case KeyRole::event:
            case KeyRole::alias:
                break;
            }
        }
        update();
    }

    base::Value toJson() const override {
        auto out = base::Ref<base::Map>(new base::Map);
        out->reserve(static_cast<std::int64_t>(keyTable().keys().size()) + 3);
        descriptor_detail::writeIdentity(*this, *out);
        const Self& s = self();
        for (const auto& k : keyTable().keys()) {
            if (!k.has(key_flag::json)) continue;
            switch (k.role) {
            case KeyRole::alias:
                out->insert(k.key, componentAlias ? base::Value(*componentAlias) : base::Value());
                break;
            case KeyRole::property:
                out->insert(k.key, k.write(s));
                break;
            case KeyRole::slot:
                out->insert(k.key, descriptor_detail::childJson(s.*(k.child)));
                break;
            case KeyRole::listSlot:
                out->insert(k.key, descriptor_detail::listJson(s.*(k.list), k.has(key_flag::emptyAsNull)));
                break;
            case KeyRole::event:
                break;
            }
        }
        return base::Value(out);
    }

    KeyValueTypes getKeyValueType(ComponentKeyType which) const override {
        KeyValueTypes out;
        for (const auto& k : keyTable().keys()) {
            if (!k.has(key_flag::listed)) continue;
            const bool isSlot = k.role == KeyRole::slot || k.role == KeyRole::listSlot;
            if (which == ComponentKeyType::all || (which == ComponentKeyType::widget && isSlot) ||
                (which == ComponentKeyType::function && k.role == KeyRole::event && !k.has(key_flag::allKeysOnly)))
                out.emplace_back(k.key, k.typeName);
        }
        return out;
    }

    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override {
        auto copy = std::make_shared<Self>();
        copy->componentAlias = componentAlias;
        const Self& s = self();
        for (const auto& k : keyTable().keys())
            if (k.role == KeyRole::property && k.has(key_flag::cloned)) k.copy(*copy, s);
        if (parent) addComponent(componentGetApp(this), parent, key, copy, index);
        for (const auto& k : keyTable().keys()) {
            if (!k.has(key_flag::listed)) continue;
            if (k.role == KeyRole::slot) {
                if (const auto& child = s.*(k.child)) child->clone(copy.get(), k.key, -1, cloneMap);
            } else if (k.role == KeyRole::listSlot && s.*(k.list)) {
                // The source list may change while its copies are inserted elsewhere: walk a snapshot.
                const ComponentList children = *(s.*(k.list));
                for (const auto& child : children)
                    child->clone(copy.get(), k.key, -1, cloneMap);
            }
        }
        descriptor_detail::recordClone(*this, copy, cloneMap);
        return copy;
    }

    ComponentRef slotChild(const QString& key) const override {
        const auto* k = keyTable().find(key);
        return k && k->role == KeyRole::slot ? self().*(k->child) : nullptr;
    }
    void setSlotChild(const QString& key, ComponentRef child) override {
        if (const auto* k = keyTable().find(key); k && k->role == KeyRole::slot) self().*(k->child) = std::move(child);
        update();
    }
    ComponentList* slotList(const QString& key) override {
        const auto* k = keyTable().find(key);
        if (!k || k->role != KeyRole::listSlot) return nullptr;
        auto& list = self().*(k->list);
        return list ? &*list : nullptr;
    }
    void setSlotList(const QString& key, std::optional<ComponentList> list) override {
        if (const auto* k = keyTable().find(key); k && k->role == KeyRole::listSlot)
            self().*(k->list) = std::move(list);
        update();
    }

    // What the family's constructor does beyond storing its arguments (fromJson with clone); shadowed by families.
    void afterConstruct() {}

protected:
    void readProperties(const base::Map& node, unsigned needed) {
        Self& s = self();
        const auto& keys = keyTable().keys();
        // A node holds a few of the table's keys: one pass over its entries finds them all, and the table's keys
        // are then read in the table's order (so the first bad value reported is the same).
        constexpr std::size_t kMaxKeys = 128;
        std::array<const base::Value*, kMaxKeys> found{};
        const bool indexed = keys.size() <= kMaxKeys && !keyTable().hasDuplicates();
        if (indexed)
            for (const auto& e : node.entries())
                if (const auto at = keyTable().position(e); at >= 0) found[static_cast<std::size_t>(at)] = &e.value;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto& k = keys[i];
            if (k.role != KeyRole::property || !k.has(needed)) continue;
            try {
                const base::Value* v = indexed ? found[i] : node.find(k.key, k.hash);
                k.read(s, v ? *v : descriptor_detail::absent);
            } catch (const ComponentTypeError& e) {
                // The author has to find the value in the document.
                throw ComponentTypeError(u'"' + k.key + QStringLiteral("\": ") + e.message());
            }
        }
    }

private:
    // What getValue gives for an answered key of the table.
    base::Value valueOf(const KeySpec<Self>& k, const QString& key) {
        const Self& s = self();
        switch (k.role) {
        case KeyRole::property:
            return k.get(s);
        case KeyRole::slot:
            return handle(s.*(k.child));
        case KeyRole::listSlot:
            return descriptor_detail::listHandles(s.*(k.list));
        case KeyRole::event:
            return k.has(key_flag::allKeysOnly) ? base::Value() : eventFunctionValue(this, key);
        case KeyRole::alias:
            break;
        }
        return {};
    }

    static bool hasAlias() { return keyTable().find(QStringLiteral("componentAlias")) != nullptr; }
    Self& self() { return static_cast<Self&>(*this); }
    const Self& self() const { return static_cast<const Self&>(*this); }
};
