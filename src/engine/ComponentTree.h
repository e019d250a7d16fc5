#pragma once
// Tree operations: ids, aliases and router paths kept unique within an application, components put into slots
// and taken out, subtrees deleted, and the finders upward and by id.
#include "engine/Component.h"
#include "engine/ComponentTypeError.h"

#include <functional>

class PageT;

// Puts `component` into `parent`'s slot `key` within `app`: registers both, resolves alias and router-path
// clashes and takes the component out of its previous slot. `index` positions it in a list slot: negative
// appends, beyond the end puts it first. Without an application the slot is filled and nothing is registered.
void addComponent(AppT* app, Component* parent, const QString& key, const ComponentRef& component, int index);
// The same, leaving the parent's id and alias alone when they are registered already (the document reader's
// children of a parent it has just put in place). True when the component's id and alias were found free and are
// now registered, so that its own children may pass true.
bool addComponent(AppT* app, Component* parent, const QString& key, const ComponentRef& component, int index,
                  bool parentRegistered);
// Gives the component an id that is free in the application.
void idProcessing(AppT* app, Component* component);
// False when refused (the last page, a note block that keeps its child).
bool delComponent(AppT* app, Component* component);
void clearTheSonInformationSavedInTheFather(Component* component);
// A copy of a JSON value without null map entries.
base::Value appTrim(const base::Value& value);
std::vector<std::optional<std::int64_t>> treeListComponent(Component* component);
int getChildIndex(Component* component);
Component* componentGetAppOrPage(Component* component, bool isPage = false);
AppT* componentGetApp(Component* component);
PageT* componentGetPage(Component* component);
Component* componentGetUpperWhere(Component* component, const std::function<bool(Component*)>& test,
                                  bool autoGetTargetCpe = true);
// The component registered under `id` in the application of `component`.
Component* componentGetComponent(Component* component, std::int64_t id);
// Raises ComponentTypeError when the component under `id` is of another class.
template <typename T> T* componentGetComponentAs(Component* component, std::int64_t id) {
    Component* c = componentGetComponent(component, id);
    if (!c) return nullptr;
    auto* t = dynamic_cast<T*>(c);
    if (!t) throw ComponentTypeError(QStringLiteral("component %1 is a %2").arg(id).arg(c->componentType));
    return t;
}
// Whether another page of the application already has the path (a null path counts as "/").
bool hasPageRouterPath(AppT* app, PageT* page, const std::optional<QString>& path);
