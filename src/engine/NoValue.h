#pragma once
// Markers that travel as script arguments: the unsupplied argument, and the copy a script function runs for.
#include "base/Value.h"

#include <memory>

class Component;

// The argument a caller did not supply; a parameter given it takes its declared default.
class NoValue final : public base::HostObject {
public:
    QString typeName() const override;
    QString textForm() const override;
    // The one value `blank`.
    static const base::Value& blank();
    static bool isBlank(const base::Value& v) { return v.isObject() && isBlankObject(v); }

private:
    static bool isBlankObject(const base::Value& v);
};

// Asks a script function to run on behalf of a component copy (a repeating-list row).
class EditMethodInstance final : public base::HostObject {
public:
    explicit EditMethodInstance(std::weak_ptr<Component> component)
        : component(std::move(component)) {}
    QString typeName() const override;

    std::weak_ptr<Component> component;
};
