/*
 * Describes the application's keys to the engine, builds its root view, finds its components by id
 * or alias and keeps the designer's edited page valid. A build of the application being edited
 * goes through designPageView, which asks editCpe for the page and shows its slot named by
 * editKey. That request can itself switch pages or create one, so drawing the designer may change
 * editPage and editKey. The lookups read weak registries and hand out plain pointers that own
 * nothing.
 */
#include "engine/AppT.h"

#include "engine/AppPack.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/PageT.h"
#include "engine/VarnInit.h"
#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

AppT::AppT()
    : Descriptor(u"应用"_s, u"AppT"_s, u"pageList"_s)
    , initialRoute(u"/"_s) {}

KeyTable<AppT> AppT::describe() {
    using namespace key_flag;
    return KeyTable<AppT>()
        .listSlot(u"pageList"_s, &AppT::pageList, standard | emptyAsNull)
        .listSlot(u"dataSourceList"_s, &AppT::dataSourceList, answered | settable | json | emptyAsNull)
        .prop(u"appId"_s, &AppT::appId)
        .prop(u"appName"_s, &AppT::appName)
        .event(u"onAppLoad"_s)
        .event(u"onAppDestroy"_s)
        .event(u"onSizeChanged"_s)
        .event(u"onTqHttpRequestStatusCodeProcess"_s)
        .prop(u"initialRoute"_s, &AppT::initialRoute)
        .prop(u"initialParams"_s, &AppT::initialParams)
        .prop(u"sourceCode"_s, &AppT::sourceCode, {.flags = documentOnly})
        .prop(u"i18n"_s, &AppT::i18n, {.valueType = u"Map"_s});
}

void AppT::afterConstruct() {
    // A missing and an empty route both become "/", the path addPage gives a new page, so editCpe
    // finds such a page by its route.
    if (!initialRoute || initialRoute->isEmpty()) initialRoute = u"/"_s;
}

namespace {

// An empty slot of the edited page takes drops into that slot.
kit::WidgetRef designDropArea(PageT* page, const QString& key) {
    return page->dragPack(kit::make<kit::SizedBox>({.width = kit::kInfinity, .height = kit::kInfinity}), key);
}

// The designer's view of the edited page's shown slot.
kit::WidgetRef designPageView(AppT& app) {
    PageT* page = app.editCpe();
    if (!page) return kit::make<kit::SizedBox>();
    const QString type = page->getValueType(app.editKey);
    // The type of the slot decides the view: a single child, a column of children, or an empty box
    // for a key of any other type. A slot without content becomes a drop area, so something can
    // still be dragged into it.
    if (type == ValueType::component) {
        ComponentRef child = page->slotChild(app.editKey);
        return child ? child->builder() : designDropArea(page, app.editKey);
    }
    if (type == ValueType::componentList) {
        ComponentList* list = page->slotList(app.editKey);
        if (!list || list->empty()) return designDropArea(page, app.editKey);
        kit::WidgetList children;
        for (const auto& c : *list)
            children.push_back(c->builder());
        return kit::make<kit::Column>({.children = std::move(children)});
    }
    return kit::make<kit::SizedBox>();
}

} // namespace

kit::WidgetRef AppT::build() {
    auto self = std::static_pointer_cast<AppT>(shared_from_this());
    kit::WidgetRef designBody = this == app_edit() ? designPageView(*this) : nullptr;
    return kit::make<AppPack>({.app = self,
                               .designBody = std::move(designBody),
                               .isDebug = isDebug,
                               .title = EngineStatics::appPackTitle.value_or(appName.value_or(QString()))});
}

Component* AppT::componentById(std::int64_t id) const {
    // An unknown id and an entry whose component has gone both give null. The locked reference
    // ends with the return, so the pointer lasts only as long as some other owner holds the
    // component.
    const auto it = componentMap.constFind(id);
    return it == componentMap.cend() ? nullptr : it->lock().get();
}

Component* AppT::componentByAlias(const QString& alias) const {
    const auto it = aliasMap.constFind(alias);
    return it == aliasMap.cend() ? nullptr : it->lock().get();
}

std::vector<PageT*> AppT::pages() const {
    std::vector<PageT*> out;
    if (pageList)
        for (const auto& c : *pageList)
            if (auto* p = dynamic_cast<PageT*>(c.get())) out.push_back(p);
    return out;
}

PageT* AppT::editCpe() {
    auto current = editPage.lock();
    if (!current) {
        const auto all = pages();
        if (all.empty()) return addPage();
        PageT* chosen = all.front();
        // With pages "/a" and "/b", an initial route "/b" picks the second; a route that no page
        // has leaves the first one chosen.
        for (auto* p : all)
            if (p->routerPath == initialRoute) {
                chosen = p;
                break;
            }
        switchPage(chosen, chosen->defaultChildKey());
        return chosen;
    }
    // A page can outlive its registration while something still holds it. It counts as current
    // only when its id leads back to this very object; otherwise the first page takes over.
    if (!current->componentId || componentById(*current->componentId) != current.get()) {
        const auto all = pages();
        if (all.empty()) return addPage();
        switchPage(all.front(), all.front()->defaultChildKey());
        return all.front();
    }
    return current.get();
}

PageT* AppT::addPage() {
    auto page = std::make_shared<PageT>();
    page->routerPath = u"/"_s;
    addComponent(this, this, u"pageList"_s, page, -1);
    switchPage(page.get(), page->defaultChildKey());
    return page.get();
}

void AppT::switchPage(PageT* page, const QString& key) {
    // Both fields are set before the three refreshes, so whatever those read is already the new
    // page and slot.
    editPage = page ? std::static_pointer_cast<PageT>(page->shared_from_this()) : nullptr;
    editKey = key;
    updateDesign();
    updateTreeList();
    updateConfig();
}
