#pragma once
// An empty place in a document for a view that host code supplies at run time; the view never enters the JSON.
// A copy is the component itself. The supplied view stands in one place at a time: where the component is shown
// twice (a repeated row), the first place shown holds the view and the others stay empty until it goes.
#include "engine/Descriptor.h"
#include "kit/widgets/Framework.h"

// A toolkit view as a value, so that host code and scripts can hand it over by key.
class WidgetHandle final : public base::HostObject {
public:
    explicit WidgetHandle(kit::WidgetRef widget)
        : widget(std::move(widget)) {}
    const kit::WidgetRef widget;
    QString typeName() const override { return QStringLiteral("Widget"); }
    static base::Value wrap(kit::WidgetRef widget);
};

class HostWidgetT final : public Descriptor<HostWidgetT> {
public:
    HostWidgetT();

    kit::WidgetRef child;

    static KeyTable<HostWidgetT> describe();
    QString getValueType(const QString& key) const override;
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;

    // The place that shows the view; null when none does.
    const void* holder = nullptr;
};
