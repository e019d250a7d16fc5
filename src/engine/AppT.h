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

// The components registered under aliases. Every change counts, so that a script's read of an alias may keep the
// component it found while the count stands still; the count outlives the registry, whose end counts too.
class AliasRegistry {
public:
    using Entries = QHash<QString, std::weak_ptr<Component>>;

    AliasRegistry() = default;
    AliasRegistry(const AliasRegistry&) = delete;
    AliasRegistry& operator=(const AliasRegistry&) = delete;
    ~AliasRegistry() { ++*changes_; }

    Entries::const_iterator constFind(const QString& alias) const { return entries_.constFind(alias); }
    Entries::const_iterator cend() const { return entries_.cend(); }
    std::weak_ptr<Component> value(const QString& alias) const { return entries_.value(alias); }
    void insert(const QString& alias, std::weak_ptr<Component> component) {
        ++*changes_;
        entries_.insert(alias, std::move(component));
    }
    void erase(Entries::const_iterator at) {
        ++*changes_;
        entries_.erase(at);
    }
    void clear() {
        ++*changes_;
        entries_.clear();
    }
    // Starts at 1 and grows with each change.
    std::uint64_t changes() const noexcept { return *changes_; }
    // The count itself, for a reader that may outlive the registry.
    std::shared_ptr<const std::uint64_t> changeCount() const { return changes_; }

private:
    Entries entries_;
    std::shared_ptr<std::uint64_t> changes_ = std::make_shared<std::uint64_t>(1);
};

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
    AliasRegistry aliasMap;
    std::vector<std::weak_ptr<Component>> selectComponent;
    // Components a script took out of their slot, still registered: held here until put back or deleted.
    QHash<const Component*, ComponentRef> takenOut;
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
    // The application ids from the outermost application shown down to this one, this one last: an embedded
    // application whose link names one of them would show itself inside itself without end.
    std::vector<QString> embeddingChain;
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
