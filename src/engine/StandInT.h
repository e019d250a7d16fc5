#pragma once
// The descriptor of a component type whose family is not built yet. It keeps its node whole (key order included)
// and writes it back unchanged; keys that hold component nodes, and its default slot, are slots whose children
// are built, registered and reachable like any other.
#include "engine/Component.h"
#include "engine/ComponentTypeTable.h"

class StandInT final : public Component {
public:
    explicit StandInT(const ComponentTypeRow& row);

    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    kit::WidgetRef build() override;
    QString getValueType(const QString& key) const override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    base::Value getValue(const QString& key, Component* trigger = nullptr) override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    base::Value toJson() const override;
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;

    ComponentRef slotChild(const QString& key) const override;
    void setSlotChild(const QString& key, ComponentRef child) override;
    ComponentList* slotList(const QString& key) override;
    void setSlotList(const QString& key, std::optional<ComponentList> list) override;

private:
    struct Slot {
        Slot(QString key, bool list, bool inNode = false)
            : key(std::move(key))
            , list(list)
            , inNode(inNode) {}
        QString key;
        bool list = false;
        // Whether the node carries the key; an absent default slot is written only once it holds something.
        bool inNode = false;
        ComponentRef child;
        std::optional<ComponentList> children;
    };
    Slot* findSlot(const QString& key);
    const Slot* findSlot(const QString& key) const;
    void readNode(const base::Map& node, bool withId);

    const ComponentTypeRow& row_;
    // The node's entries in document order; slot entries hold null, their content is the slot's.
    base::Ref<base::Map> node_;
    std::vector<Slot> slots_;
};
