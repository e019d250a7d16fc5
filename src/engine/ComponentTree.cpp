/*
 * Puts components into the slots of a tree and takes them out, keeping the application's id, alias
 * and page-path look-ups in step. Adding settles ids, then aliases, then a page's path, and only
 * then moves the component from its old slot to the new one; deleting works from the leaves up and
 * unregisters what it detaches when an application is given. The look-ups hold weak pointers, so
 * an entry whose component has died counts as free. The finders climb by the parent links and pass
 * from a copy to its source through targetCpe.
 */
#include "engine/ComponentTree.h"

#include "base/ValueTree.h"
#include "engine/AppT.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/ForLaYouT.h"
#include "engine/PageT.h"
#include "engine/VarnToast.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// A registered component sits under its own id.
bool registered(const AppT& app, const Component* component) {
    if (!component->componentId) return false;
    const auto it = app.componentMap.constFind(*component->componentId);
    return it != app.componentMap.cend() && it->lock().get() == component;
}

// An entry whose component is gone counts as free.
bool idTaken(const AppT& app, std::int64_t id) {
    const auto it = app.componentMap.constFind(id);
    return it != app.componentMap.cend() && !it->expired();
}

// Needs an id already set, as it is read without a check. A living holder keeps its entry, so a
// caller that must know the outcome asks registered() afterwards.
void registerId(AppT& app, Component* c) {
    if (!idTaken(app, *c->componentId)) app.componentMap.insert(*c->componentId, c->weak_from_this());
}

// Appends "_<id>" to the component's own alias until no other living component holds it: "box" on
// id 7 becomes "box_7", and "box_7_7" if that is held too. The id must therefore be settled first.
// The loop ends because each pass makes the alias longer.
void resolveAlias(AppT& app, Component* c) {
    while (c->componentAlias) {
        const auto it = app.aliasMap.constFind(*c->componentAlias);
        if (it == app.aliasMap.cend()) return;
        const auto holder = it->lock();
        if (!holder || holder.get() == c) return;
        *c->componentAlias += u"_"_s + QString::number(*c->componentId);
    }
}

void registerAlias(AppT& app, Component* c) {
    if (!c->componentAlias) return;
    const auto it = app.aliasMap.constFind(*c->componentAlias);
    if (it == app.aliasMap.cend() || it->expired()) app.aliasMap.insert(*c->componentAlias, c->weak_from_this());
}

// An entry is erased only when it points at this very component, because its id or alias may be
// registered to another one. Expired selections are swept out on the way.
void unregister(AppT& app, Component* c) {
    if (c->componentId) {
        const auto it = app.componentMap.find(*c->componentId);
        if (it != app.componentMap.end() && it->lock().get() == c) app.componentMap.erase(it);
    }
    if (c->componentAlias) {
        const auto it = app.aliasMap.constFind(*c->componentAlias);
        if (it != app.aliasMap.cend() && it->lock().get() == c) app.aliasMap.erase(it);
    }
    std::erase_if(app.selectComponent, [c](const std::weak_ptr<Component>& w) {
        auto s = w.lock();
        return !s || s.get() == c;
    });
    app.takenOut.remove(c);
}

// idProcessing, registerId, resolveAlias and registerAlias of one component, with one look-up for its id where it
// is free (as ids are in a document being read; every component has one, few an alias). True when the component
// holds its id after.
bool registerOne(AppT& app, Component* c) {
    bool registeredId = false;
    if (c->componentId) {
        // operator[] creates an empty entry for an unknown id, so this one look-up both tests the
        // id and claims it. The reference must not be used after a later insertion into the map,
        // which may move the entries.
        auto& slot = app.componentMap[*c->componentId];
        const auto holder = slot.lock();
        if (!holder) slot = c->weak_from_this();
        registeredId = !holder || holder.get() == c;
    }
    // Reached with no id, or with one that another living component holds; idProcessing then picks
    // a free id, which still has to be registered.
    if (!registeredId) {
        idProcessing(&app, c);
        registerId(app, c);
        registeredId = registered(app, c);
    }
    resolveAlias(app, c);
    registerAlias(app, c);
    return registeredId;
}

} // namespace

// A component registered under its id keeps it, and so does an unregistered one whose id is free.
// Otherwise numbers are drawn from the application's counter until one is not taken. Only
// componentId is set here: the caller registers it.
void idProcessing(AppT* app, Component* component) {
    if (!app || registered(*app, component)) return;
    std::int64_t candidate = component->componentId ? *component->componentId : app->componentIdAuto.add();
    while (idTaken(*app, candidate))
        candidate = app->componentIdAuto.add();
    component->componentId = candidate;
}

namespace {

// Brings the index up to the page list: only appended pages are read, anything else reads the list anew.
AppT::PageRouteIndex& routeIndex(AppT& app) {
    AppT::PageRouteIndex& ix = app.pageRouteIndex;
    const ComponentList& list = *app.pageList;
    // The last page read serves as a marker. After reading A, B, C, appending D leaves C at
    // position 2 and only D is read; inserting a page at the front moves B there, so the index is
    // dropped and built again. The pointer is only compared, not followed.
    const bool appendedOnly = ix.indexed <= list.size() && (ix.indexed == 0 || list[ix.indexed - 1].get() == ix.last);
    if (!appendedOnly) ix = {};
    for (std::size_t i = ix.indexed; i < list.size(); ++i)
        if (auto* p = dynamic_cast<PageT*>(list[i].get());
            p && p->routerPath && !ix.firstByPath.contains(*p->routerPath))
            ix.firstByPath.insert(*p->routerPath, list[i]);
    ix.indexed = list.size();
    ix.last = list.empty() ? nullptr : list.back().get();
    return ix;
}

} // namespace

bool hasPageRouterPath(AppT* app, PageT* page, const std::optional<QString>& path) {
    const QString wanted = path.value_or(u"/"_s);
    if (!app || !app->pageList) return false;
    AppT::PageRouteIndex& ix = routeIndex(*app);
    const auto it = ix.firstByPath.constFind(wanted);
    if (it == ix.firstByPath.constEnd()) return false;
    const auto found = std::dynamic_pointer_cast<PageT>(it->lock());
    if (found && found->routerPath == wanted) return found.get() != page;
    // A page changed its path since it was read: read the list anew.
    ix = {};
    // The second round settles it: the new index is built from the pages' present paths, so an
    // entry found there matches the wanted one.
    return hasPageRouterPath(app, page, path);
}

void addComponent(AppT* app, Component* parent, const QString& key, const ComponentRef& component, int index) {
    addComponent(app, parent, key, component, index, false);
}

bool addComponent(AppT* app, Component* parent, const QString& key, const ComponentRef& component, int index,
                  bool parentRegistered) {
    // Holds the parent for the whole call, since taking the component out of its old slot or
    // deleting a former occupant may release other references.
    auto keepParent = parent->shared_from_this();
    bool componentRegistered = false;
    if (app && parentRegistered) {
        componentRegistered = registerOne(*app, component.get());
    } else if (app) {
        // Ids are settled before aliases because a clashing alias takes the id as its suffix.
        idProcessing(app, parent);
        idProcessing(app, component.get());
        registerId(*app, parent);
        registerId(*app, component.get());
        resolveAlias(*app, parent);
        resolveAlias(*app, component.get());
        registerAlias(*app, parent);
        registerAlias(*app, component.get());
    }
    if (app) {
        if (auto* page = dynamic_cast<PageT*>(component.get())) {
            if (!page->routerPath) page->routerPath = u"/"_s;
            // The page's id makes the path distinct: if "/" belongs to another page, id 12 gets
            // "/cpe12/", then "/cpe12/cpe12/" should that be taken as well.
            while (hasPageRouterPath(app, page, page->routerPath))
                *page->routerPath += u"cpe"_s + QString::number(*page->componentId) + u"/"_s;
        }
    }
    // Must come before the insertion, or a move within one list would leave the component in it
    // twice. The index therefore counts positions without the component: moving A in A, B, C to
    // index 2 gives B, C, A.
    clearTheSonInformationSavedInTheFather(component.get());

    const QString type = parent->getValueType(key);
    if (type == ValueType::component) {
        // A single slot holds one child, so a different occupant is deleted together with its
        // subtree rather than left without a place.
        if (auto old = parent->slotChild(key); old && old != component) delComponent(app, old.get());
        parent->setSlotChild(key, component);
    } else if (type == ValueType::componentList) {
        if (!parent->slotList(key)) parent->setSlotList(key, ComponentList{});
        ComponentList& list = *parent->slotList(key);
        // In a list of three, -1 and 3 both append, while 4 lies beyond the end and goes to
        // position 0.
        auto position = static_cast<std::size_t>(index);
        if (index < 0)
            position = list.size();
        else if (position > list.size())
            position = 0;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), component);
    } else {
        updateTreeList();
        return componentRegistered;
    }
    component->parent = keepParent;
    component->parentKey = key;

    if (cda() == app_edit())
        updateDesign();
    else if (cda() && cda() == app_note_edit())
        if (auto p = component->parent.lock()) p->update();
    updateTreeList();
    return componentRegistered;
}

// Empties the slot only. The component's own parent and parentKey stay set, and addComponent
// overwrites them when it places the component again.
void clearTheSonInformationSavedInTheFather(Component* component) {
    auto parent = component->parent.lock();
    if (parent && component->parentKey) {
        const QString& key = *component->parentKey;
        const QString type = parent->getValueType(key);
        if (type == ValueType::component) {
            // The slot may have been given to another component since, so it is cleared only if
            // this one is still in it.
            if (parent->slotChild(key).get() == component) parent->setSlotChild(key, nullptr);
        } else if (type == ValueType::componentList) {
            // By identity: copies that were never registered share a null id.
            if (auto* list = parent->slotList(key)) {
                const auto it = std::find_if(list->begin(), list->end(),
                                             [component](const ComponentRef& c) { return c.get() == component; });
                if (it != list->end()) {
                    // Puts off a possible destruction until erase() is done, so that no destructor
                    // runs while the list is shifting its elements.
                    auto keep = *it;
                    list->erase(it);
                }
            }
        }
    }
    updateDesign();
    updateTreeList();
}

bool delComponent(AppT* app, Component* component) {
    // The slot may own the last reference, yet the component is still needed for unregistering
    // after it has been detached.
    auto keep = component->shared_from_this();
    auto parent = component->parent.lock();
    AppT* noteApp = app_note_edit();
    const bool noteEditing = noteApp && cda() == noteApp;
    // Both refusals, this one and the last-page one below, come before the children are touched,
    // so a refused component keeps its subtree.
    if (noteEditing && parent) {
        const QString refusal = parent->canChildBeRemoved(component);
        if (!refusal.isEmpty()) {
            VarnToast::showText(refusal);
            return false;
        }
    }
    if (dynamic_cast<PageT*>(component) && app && app->pageList && app->pageList->size() == 1) {
        VarnToast::showText(u"至少要有1个页面"_s);
        return false;
    }
    // unregister() handles a single component, so the descendants are deleted one by one, each
    // child before its parent.
    for (const auto& [key, type] : component->getKeyValueType(ComponentKeyType::widget)) {
        if (component->getValueType(key) == ValueType::component) {
            if (auto child = component->slotChild(key)) delComponent(app, child.get());
        } else if (auto* list = component->slotList(key)) {
            // Each deletion takes its child out of the list; work through a snapshot of the former elements.
            const ComponentList former = *list;
            for (const auto& child : former)
                delComponent(app, child.get());
        }
    }
    clearTheSonInformationSavedInTheFather(component);
    if (app) unregister(*app, component);
    if (cda() == app_edit())
        updateDesign();
    else if (noteEditing && parent) {
        parent->childRemoved();
        parent->update();
    }
    updateTreeList();
    updateConfig();
    return true;
}

Value appTrim(const Value& value) {
    return base::copyTree(value, {.keepEntry = [](const Value& v) { return !v.isNull(); }});
}

namespace {
void collectIds(Component* c, std::vector<std::optional<std::int64_t>>& out);

void collectSlots(Component* c, std::vector<std::optional<std::int64_t>>& out) {
    for (const auto& [key, type] : c->getKeyValueType(ComponentKeyType::widget)) {
        if (auto child = c->slotChild(key)) collectIds(child.get(), out);
        if (auto* list = c->slotList(key))
            for (const auto& item : *list)
                collectIds(item.get(), out);
    }
}

// Writes the component's own id first, then those of a repeating list's rows, an application's
// data sources and finally the slots. A null id is written too, so the result has an entry for
// each component visited.
void collectIds(Component* c, std::vector<std::optional<std::int64_t>>& out) {
    out.push_back(c->componentId);
    // A repeating list's rows are copies outside its slots.
    if (auto* list = dynamic_cast<ForLaYouT*>(c))
        for (const auto& [index, row] : list->cloneMap)
            if (row.component) collectIds(row.component.get(), out);
    if (auto* app = dynamic_cast<AppT*>(c); app && app->dataSourceList)
        for (const auto& ds : *app->dataSourceList)
            collectIds(ds.get(), out);
    collectSlots(c, out);
}
} // namespace

std::vector<std::optional<std::int64_t>> treeListComponent(Component* component) {
    std::vector<std::optional<std::int64_t>> out;
    if (component) collectIds(component, out);
    return out;
}

int getChildIndex(Component* component) {
    auto parent = component->parent.lock();
    if (!parent || !component->parentKey) return 0;
    if (parent->getValueType(*component->parentKey) != ValueType::componentList) return 0;
    auto* list = parent->slotList(*component->parentKey);
    if (!list || list->empty()) return 0;
    const auto it =
        std::find_if(list->begin(), list->end(), [component](const ComponentRef& c) { return c.get() == component; });
    // A component missing from its recorded list gets the last index, 3 in a list of four. A
    // result of 0 can also mean no parent, a single slot or an empty list.
    return static_cast<int>(it == list->end() ? list->size() - 1 : it - list->begin());
}

Component* componentGetAppOrPage(Component* component, bool isPage) {
    while (component) {
        auto target = component->targetCpe.lock();
        Component* source = target ? target.get() : component;
        // The class is tested on the component itself, but its source is returned, and the climb
        // goes on from the source's parent. The start counts too: an application passed in finds
        // itself.
        if (isPage ? dynamic_cast<PageT*>(component) != nullptr : dynamic_cast<AppT*>(component) != nullptr)
            return source;
        component = source->parent.lock().get();
    }
    return nullptr;
}

AppT* componentGetApp(Component* component) {
    // The cast relies on a copy and its targetCpe being of the same class, as only the copy was
    // tested.
    return static_cast<AppT*>(componentGetAppOrPage(component));
}

PageT* componentGetPage(Component* component) {
    return static_cast<PageT*>(componentGetAppOrPage(component, true));
}

Component* componentGetUpperWhere(Component* component, const std::function<bool(Component*)>& test,
                                  bool autoGetTargetCpe) {
    while (component) {
        auto target = autoGetTargetCpe ? component->targetCpe.lock() : nullptr;
        Component* next = target ? target.get() : component;
        // The test sees the copy while the result is its source. With autoGetTargetCpe false, both
        // are the same component and the climb follows the copy's own parents.
        if (test(component)) return next;
        component = next->parent.lock().get();
    }
    return nullptr;
}

Component* componentGetComponent(Component* component, std::int64_t id) {
    AppT* app = componentGetApp(component);
    return app ? app->componentById(id) : nullptr;
}
