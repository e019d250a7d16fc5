/*
 * Turns the text of a search field into matching menu entries and, for a merchant only, fetched
 * suggestions and grouped results. Small builders prepare the GET requests, which go out through
 * the model's replaceable `get`, and suggestionsOf and groupsOf unpack the answers. onValueChanged
 * drives a pass: local matching first, then loading the search types, waiting for its turn and
 * fetching. Two completers queue the remote stages and the suggestion fetches, while passSerial_
 * shows whether an answer has come too late. The search types sit in one list shared by all
 * models.
 */
#include "host/widgets/WAppSearcherModel.h"

#include "host/HostEnv.h"
#include "host/services/Manage.h"
#include "host/services/QoMenu.h"
#include "host/services/QoUser.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"

#include <QtCore/QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QString> searcherText(const base::Value& v) {
    if (v.isString()) return v.toString();
    return std::nullopt;
}

bool isMerchant() {
    return kManageType().value == EManageType::merchant;
}

// One GET to the merchant API's overview router. Built outside the coroutines: text literals in a coroutine body
// trip the compiler.
struct SearcherRequest {
    QString path;
    base::Value query;
    QoHttpGetOptions options;
};

SearcherRequest searcherRequest(const QString& path, std::initializer_list<std::pair<QString, base::Value>> extra,
                                EPaginateType paging = EPaginateType::only) {
    const QoUser* user = ServiceLocator::find<QoUser>();
    base::Value q =
        base::Value::map({{u"appid"_s, platform::settings().value(QLatin1String(platform::keys::overviewAppId))},
                          {u"token"_s, user ? user->token : QString()}});
    for (const auto& [key, value] : extra)
        q.asMap()->insert(key, value);
    return {path, q,
            QoHttpGetOptions{.host = platform::settings().merchantHost(devMode() == 1),
                             .paginateType = paging,
                             .router = u"apps_overview"_s,
                             .version = u"v1"_s}};
}

SearcherRequest typesRequest() {
    return searcherRequest(u"search_type"_s, {}, EPaginateType::all);
}

// Asks for a single page of five; the list then comes under a `data` key, which suggestionsOf
// unwraps.
SearcherRequest suggestionsRequest(const QString& text, std::int64_t typeId) {
    SearcherRequest r =
        searcherRequest(u"search_text"_s, {{u"keyword"_s, text}, {u"simple"_s, 1}, {u"search_text_type_id"_s, typeId}},
                        EPaginateType::pageDeail);
    r.options.currentPage = 1;
    r.options.perPage = 5;
    return r;
}

SearcherRequest resultsRequest(const QString& text, std::int64_t typeId) {
    return searcherRequest(u"search"_s, {{u"keyword"_s, text}, {u"search_type_id"_s, typeId}});
}

QStringList suggestionsOf(const base::Value& answer) {
    QStringList out;
    if (const base::List* list = answer.get(u"data").asList())
        for (const base::Value& e : *list)
            if (const auto content = searcherText(e.get(u"search_text_content"))) out << *content;
    TqNorm::print(u"search_text: "_s + out.join(u", "_s));
    return out;
}

// The groups of a results answer that have items; none when it is not a list.
std::vector<MSearchMenu> groupsOf(const base::Value& answer) {
    std::vector<MSearchMenu> out;
    if (const base::List* groups = answer.asList())
        for (const base::Value& g : *groups)
            if (g.isMap()) out.push_back(MSearchMenu::fromJson(g));
    std::erase_if(out, [](const MSearchMenu& m) { return m.items.empty(); });
    return out;
}

void logSearchText(const QString& text) {
    TqNorm::print(u"search.text: "_s + text);
}

} // namespace

MSearchType MSearchType::fromJson(const base::Value& map) {
    const base::Value id = map.get(u"id");
    return {id.isInt() ? std::optional<std::int64_t>(id.toInt()) : std::nullopt,
            searcherText(map.get(u"search_type_name"))};
}

MSearchMenuItem MSearchMenuItem::fromJson(const base::Value& map) {
    return {searcherText(map.get(u"name")).value_or(QString()), searcherText(map.get(u"appid")).value_or(QString()),
            searcherText(map.get(u"app_name")), searcherText(map.get(u"url")).value_or(QString())};
}

QString MSearchMenuItem::label() const {
    if (appName && !appName->isEmpty()) return *appName;
    const QUrl address(url);
    if (!address.isValid()) return url;
    // The docs host is tested before the platform domain: if it lies under that domain both tests
    // match, and the more specific label must win. An address without a host matches neither and
    // is shown as it is.
    const QString host = address.host();
    // An empty setting would match every host.
    const QString docs = platform::settings().value(QLatin1String(platform::keys::docsHost));
    if (!docs.isEmpty() && host.contains(docs)) return u"塔默手册"_s;
    const QString domain = platform::settings().value(QLatin1String(platform::keys::platformDomain));
    if (!domain.isEmpty() && host.contains(domain)) return u"塔默网站"_s;
    return url;
}

MSearchMenu MSearchMenu::fromJson(const base::Value& map) {
    MSearchMenu menu{searcherText(map.get(u"name")), {}};
    if (const base::List* result = map.get(u"result").asList())
        for (const base::Value& e : *result)
            // A row needs its title and the address it opens.
            if (e.isMap() && e.get(u"name").isString() && e.get(u"url").isString())
                menu.items.push_back(MSearchMenuItem::fromJson(e));
    return menu;
}

std::vector<MSearchType>& kSearchTypes() {
    static std::vector<MSearchType> types;
    return types;
}

std::vector<MenuItemRef> matchLocalMenus(const std::vector<MenuItemRef>& menus, const QString& text) {
    // An empty text is contained in every string, so clearing the field lists all entries except
    // those of types 1 and 3.
    const auto matches = [&text](const MMenuItem& item) {
        return item.type != 1 && item.type != 3 && item.text.contains(text);
    };
    std::vector<MenuItemRef> found;
    for (const auto& top : menus) {
        if (matches(*top)) found.push_back(top);
        // Children are tested whether or not their parent matched, so an entry inside a type 1
        // folder is still found.
        if (top->argChildren)
            for (const auto& child : *top->argChildren)
                if (matches(*child)) found.push_back(child);
    }
    return found;
}

std::shared_ptr<WAppSearcherModel> WAppSearcherModel::create() {
    // The constructor is private and so out of reach of std::make_shared. A shared_ptr must own
    // the model before a coroutine runs, as each of them calls shared_from_this.
    auto model = std::shared_ptr<WAppSearcherModel>(new WAppSearcherModel());
    model->get = [](QString path, base::Value q, QoHttpGetOptions options) {
        return QoHttp::it().get(std::move(path), std::move(q), std::move(options));
    };
    return model;
}

void WAppSearcherModel::notify() const {
    if (changed) changed();
}

std::int64_t WAppSearcherModel::searchTypeId() const {
    const auto& types = kSearchTypes();
    // Must come before the clamp, whose upper bound would be -1 with an empty list.
    if (types.empty()) return 1;
    // With three types, a typeIndex of 7 uses entry 2 and -1 uses entry 0.
    const auto& chosen = types[std::size_t(std::clamp<int>(typeIndex, 0, int(types.size()) - 1))];
    return chosen.id.value_or(1);
}

QCoro::Task<void> WAppSearcherModel::init() {
    // Holds the model alive while the coroutine is suspended, even if its page has let go of it.
    const auto keep = shared_from_this();
    if (!kSearchTypes().empty()) co_return;
    SearcherRequest r = typesRequest();
    const base::Value answer = co_await get(std::move(r.path), std::move(r.query), std::move(r.options));
    // Checked again after the wait: two overlapping calls both fetch, and the second would append
    // the same types twice. An answer that is not a list leaves the types empty, so the next call
    // fetches again.
    if (const base::List* list = answer.asList(); list && kSearchTypes().empty())
        for (const base::Value& e : *list)
            kSearchTypes().push_back(MSearchType::fromJson(e));
    notify();
}

QCoro::Task<void> WAppSearcherModel::onValueChanged(QString text, bool onlineSearch) {
    const auto keep = shared_from_this();
    if (text == searchText && !onlineSearch) co_return;
    const std::uint64_t pass = ++passSerial_;
    if (text != searchText) {
        logSearchText(text);
        searchText = text;
        localResults = matchLocalMenus(QoMenu::it().menus, text);
        notify();
    }
    if (!isMerchant()) co_return;
    co_await init();
    if (remotePending) {
        // A copy is awaited because the pass being waited for resets remotePending as it ends.
        const base::Completer<void> previous = *remotePending;
        co_await previous;
    }
    // Set before the spawn below, as fuSearchText reads it to decide whether suggestions may stay.
    onlineFlag = onlineSearch;
    // Of several waiting passes only the newest goes on: with "a", "ab" and "abc" typed while the
    // types load, the first two stop here. The text is compared too because searchAgain with an
    // empty field clears searchText without starting a new pass.
    if (searchText != text || pass != passSerial_) co_return;
    // An online pass hands over an empty text, which clears the suggestions without fetching new
    // ones.
    TqNorm::spawn(fuSearchText(onlineSearch ? QString() : text));
    // Only an online pass with text suspends while it holds this completer; the others take and
    // release it in one go.
    const base::Completer<void> mine;
    remotePending = mine;
    remoteResults.clear();
    notify();
    if (!text.isEmpty() && onlineSearch) {
        searching = true;
        notify();
        SearcherRequest r = resultsRequest(text, searchTypeId());
        const base::Value answer = co_await get(std::move(r.path), std::move(r.query), std::move(r.options));
        // A newer pass empties the results when its turn comes: an answer for this one would only flash.
        if (pass == passSerial_) remoteResults = groupsOf(answer);
        searching = false;
        notify();
    }
    if (remotePending && remotePending->sameAs(mine)) remotePending.reset();
    mine.complete();
}

QCoro::Task<void> WAppSearcherModel::fuSearchText(QString text) {
    const auto keep = shared_from_this();
    if (suggestPending) {
        const base::Completer<void> previous = *suggestPending;
        co_await previous;
    }
    const base::Completer<void> mine;
    suggestPending = mine;
    suggestions.clear();
    notify();
    // Taken after the wait, so it is the newest pass by then; a call made for an older text is
    // caught by the comparison with searchText instead.
    const std::uint64_t pass = passSerial_;
    if (isMerchant() && text == searchText && !text.isEmpty()) {
        SearcherRequest r = suggestionsRequest(text, searchTypeId());
        const base::Value answer = co_await get(std::move(r.path), std::move(r.query), std::move(r.options));
        // Suggestions for a text the user has already changed would stand under the new one.
        if (pass == passSerial_) suggestions = suggestionsOf(answer);
    }
    if (onlineFlag) suggestions.clear();
    notify();
    if (suggestPending && suggestPending->sameAs(mine)) suggestPending.reset();
    mine.complete();
}

// Passing true gets past the unchanged-text return in onValueChanged. The index is stored
// unchecked, since searchTypeId clamps it.
void WAppSearcherModel::changeSearchType(int index) {
    typeIndex = index;
    if (!searchText.isEmpty()) TqNorm::spawn(onValueChanged(searchText, true));
}

// Clearing the stored text makes onValueChanged see a change even when fieldText is what was
// searched last.
void WAppSearcherModel::searchAgain(const QString& fieldText) {
    searchText.clear();
    TqNorm::spawn(onValueChanged(fieldText));
}
