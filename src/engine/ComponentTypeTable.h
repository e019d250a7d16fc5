#pragma once
// The component types a document may hold, in the factory's test order, and the constructor of each. A type whose
// family is not built yet is served by a stand-in (StandInT) that keeps its JSON whole; registering the family's
// class replaces the stand-in.
#include "engine/Component.h"

#include <functional>
#include <span>

struct ComponentTypeRow {
    const char16_t* componentType;
    const char16_t* componentName;
    // Empty when the type has no default slot.
    const char16_t* defaultChildKey;
};

class ComponentTypeTable {
public:
    using Factory = std::function<ComponentRef()>;

    static std::span<const ComponentTypeRow> rows();
    static const ComponentTypeRow* row(const QString& componentType);
    // A new component of the type with its constructor's defaults; null for a type outside the table.
    static ComponentRef create(const QString& componentType);
    // Replaces the constructor of a type of the table and returns the one it replaced (none for a type outside
    // the table, which is left alone).
    static Factory define(const QString& componentType, Factory factory);
    // Whether the type has a family of its own (not a stand-in).
    static bool isBuilt(const QString& componentType);
};

template <typename T> ComponentTypeTable::Factory registerComponentType() {
    const QString type = T().componentType;
    return ComponentTypeTable::define(type, [] { return std::make_shared<T>(); });
}
