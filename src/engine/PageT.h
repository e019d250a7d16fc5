#pragma once
// A page of an application: one child, a route path unique within the application, a script and back behaviour.
#include "base/Async.h"
#include "base/LocalShared.h"
#include "engine/Descriptor.h"

class ListVariableStack;

class PageT final : public Descriptor<PageT> {
public:
    PageT();

    ComponentRef child;
    std::optional<bool> allowBack = true;
    std::optional<bool> waitPageInitialize = false;
    std::optional<QString> routerPath;
    // The arrival events of the latest push; absent before the first.
    std::optional<base::Completer<bool>> pageInitFuture;
    base::Value pageParams;
    std::optional<QString> sourceCode;
    base::LocalShared<ListVariableStack> variableStack;

    static KeyTable<PageT> describe();
    kit::WidgetRef build() override;
};
