#pragma once
// The application component: root of every document, holder of the pages, the data sources, the registries of
// all its components and the state of a run.
#include "base/LocalShared.h"
#include "engine/Descriptor.h"

class PageT;
class RunTimeLib;
class ListVariableStack;
namespace kit {
class NavigatorState;
template <class S> class GlobalKey;
} // namespace kit

class ComponentIdAuto {
public:
    std::int64_t counter = 0;
    std::int64_t add() { return ++counter; }
};

// Where a moved component sat before the design drag took it out.
struct DragWork {
    std::int64_t componentId = 0;
    int index = 0;
};

class AppT final : public Descriptor<AppT> {
public:
    AppT();

    // Designer state.
    std::weak_ptr<PageT> editPage;
    std::vector<std::weak_ptr<Component>> hoverList;
    QString editKey;
    // Registries: weak, so a deleted component leaves no dangling entry behind.
    ComponentIdAuto componentIdAuto;
    QHash<std::int64_t, std::weak_ptr<Component>> componentMap;
    QHash<QString, std::weak_ptr<Component>> aliasMap;
    std::vector<std::weak_ptr<Component>> selectComponent;
    std::weak_ptr<Component> dropTarget;
    std::weak_ptr<Component> hoverComponent;
    std::optional<DragWork> dragWork;

    std::optional<QString> sourceCode;
    base::LocalShared<ListVariableStack> variableStack;
    std::optional<ComponentList> pageList;
    // The first page of each route path in pageList, extended as pages are appended, so that building a document
    // of many pages does not scan every page for each new one.
    struct PageRouteIndex {
        std::size_t indexed = 0;
        const Component* last = nullptr;
        QHash<QString, std::weak_ptr<Component>> firstByPath;
    };
    PageRouteIndex pageRouteIndex;
    std::optional<ComponentList> dataSourceList;
    std::optional<QString> appId;
    std::optional<QString> appName;
    // The application's own navigator; set by a run.
    std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> navigatorKey;
    std::shared_ptr<RunTimeLib> runTimeLib;
    bool isDebug = false;
    std::optional<QString> initialRoute;
    base::Value initialParams;
    bool firstPush = true;
    // The element of the application's root while it is shown.
    kit::BuildContext* rootContext = nullptr;
    bool appLoaded = false;
    base::Value requestHooks;
    base::Value i18n;

    static KeyTable<AppT> describe();
    void afterConstruct();
    kit::WidgetRef build() override;

    // The registered component under an id or alias; null when absent or gone.
    Component* componentById(std::int64_t id) const;
    Component* componentByAlias(const QString& alias) const;
    std::vector<PageT*> pages() const;

    // The page being edited in the designer, chosen or created on demand.
    PageT* editCpe();
    PageT* addPage();
    void switchPage(PageT* page, const QString& key);
};
