#pragma once
// What the application searcher finds: the user's menu entries by name, and for a merchant the platform's search
// suggestions and grouped results of the chosen search type. Each edit starts a pass; the remote stages of the
// passes run one after another, and an answer for a pass that a newer one has replaced is dropped.
#include "base/Async.h"
#include "host/services/MenuRecords.h"
#include "host/services/QoHttp.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct MSearchType {
    std::optional<std::int64_t> id;
    std::optional<QString> text;
    static MSearchType fromJson(const base::Value& map);
};

struct MSearchMenuItem {
    QString name;
    QString appid;
    std::optional<QString> appName;
    QString url;
    static MSearchMenuItem fromJson(const base::Value& map);
    // The subtitle of the item's row: its application, the kind of platform page it links to, or the address.
    QString label() const;
};

struct MSearchMenu {
    std::optional<QString> name;
    std::vector<MSearchMenuItem> items;
    static MSearchMenu fromJson(const base::Value& map);
};

// The search types of the platform, loaded once and shared by every searcher page of the run.
std::vector<MSearchType>& kSearchTypes();

// The top-level entries and their direct children whose text contains `text` (case-sensitive, as typed), in menu
// order, leaving out folders (kind 1) and hidden entries (kind 3).
std::vector<MenuItemRef> matchLocalMenus(const std::vector<MenuItemRef>& menus, const QString& text);

class WAppSearcherModel : public std::enable_shared_from_this<WAppSearcherModel> {
public:
    // A GET to the merchant API; replaceable so that tests can hold answers back.
    using Get = std::function<QCoro::Task<base::Value>(QString path, base::Value query, QoHttpGetOptions options)>;

    static std::shared_ptr<WAppSearcherModel> create();

    // One search pass. Runs the local matching at once; for a merchant it then waits for the previous pass's remote
    // stage and fetches suggestions, and with `onlineSearch` the grouped results.
    QCoro::Task<void> onValueChanged(QString text, bool onlineSearch = false);
    QCoro::Task<void> fuSearchText(QString text);
    // Loads the search types unless they are loaded.
    QCoro::Task<void> init();
    // Chooses a search type and searches the current text online with it.
    void changeSearchType(int index);
    // The "搜索" action: the local matching and the suggestions for `fieldText` again, without results.
    void searchAgain(const QString& fieldText);

    // The id sent as the search type: the chosen type's, or 1 while none are loaded.
    std::int64_t searchTypeId() const;

    QString searchText;
    std::vector<MenuItemRef> localResults;
    std::optional<base::Completer<void>> remotePending;
    std::optional<base::Completer<void>> suggestPending;
    QStringList suggestions;
    std::vector<MSearchMenu> remoteResults;
    bool searching = false;
    int typeIndex = 0;
    bool onlineFlag = false;

    Get get;
    // Told after every change of the results, the flags or the search types.
    std::function<void()> changed;

private:
    WAppSearcherModel() = default;
    void notify() const;

    // Counts the passes that got past their first step; an answer of an older pass is stale.
    std::uint64_t passSerial_ = 0;
};
