/*
 * Shows a list of records by cloning the child component for each row, and loads further records
 * page by page. rowsView chooses between making the rows at once, for drag sorting and wrapping,
 * and a lazy list with optional pull to refresh. A lazy row shows a placeholder while a posted
 * step has buildItemComponent make the clone and keepRow store it in cloneMap, the cache that
 * script lookups and reveals also read. loadPage asks the data source or fires onLoadPage; a
 * source's answer replaces or extends the data, and setValue releases the rows beyond its end.
 */
#include "engine/ForLaYouT.h"

#include "base/Async.h"
#include "base/Clock.h"
#include "base/TextForm.h"
#include "engine/AppT.h"
#include "engine/DataSourceT.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/EnsureVisible.h"
#include "engine/PendingValue.h"
#include "engine/VarnToast.h"
#include "engine/view/Line.h"
#include "kit/material/Progress.h"
#include "kit/scroll/PullToRefresh.h"
#include "kit/scroll/ReorderableListView.h"
#include "kit/scroll/ScrollPosition.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

constexpr std::uint32_t kForGrey = 0xFF9E9E9E;
// Page turns of one ensureVisible before it gives up on a row that never comes.
constexpr int kForMaxTurns = 2000;

// Truth values that an absent key reads as false.
struct ForFalseBoolCodec {
    static QString typeName() { return u"bool"_s; }
    static std::optional<bool> read(const Value& v) {
        return v.isNull() ? false : KeyCodec<std::optional<bool>>::read(v);
    }
    static Value write(const std::optional<bool>& v) { return KeyCodec<std::optional<bool>>::write(v); }
    static Value get(const std::optional<bool>& v) { return write(v); }
    // Setting differs from loading: a null goes to the plain codec instead of becoming false here.
    static std::optional<bool> set(const Value& v) { return KeyCodec<std::optional<bool>>::read(v); }
    static std::optional<bool> copy(const std::optional<bool>& v) { return v; }
};

struct ForPhysicsName {
    kit::ScrollPhysicsKind kind;
    const char16_t* name;
};
// The table serves both directions: read matches these names and write stores them. A renamed
// entry would make values saved under the old name read as no physics.
constexpr ForPhysicsName kForPhysicsNames[] = {{kit::ScrollPhysicsKind::clamping, u"波纹特效"},
                                               {kit::ScrollPhysicsKind::bouncing, u"弹性特性"},
                                               {kit::ScrollPhysicsKind::always, u"始终响应"},
                                               {kit::ScrollPhysicsKind::never, u"禁止滚动"}};

struct ForPhysicsCodec {
    using T = std::shared_ptr<const kit::ScrollPhysics>;
    static QString typeName() { return u"ScrollPhysics"_s; }
    static T read(const Value& v) {
        // Other types and unknown names give null, which rowsView replaces with the kind that
        // responds at all times.
        if (!v.isString()) return nullptr;
        for (const auto& n : kForPhysicsNames)
            if (v.toString() == QStringView(n.name)) return kit::ScrollPhysics::make(n.kind);
        return nullptr;
    }
    // A kind that is not in the table is written as null.
    static Value write(const T& v) {
        if (v)
            for (const auto& n : kForPhysicsNames)
                if (v->kind() == n.kind) return QString::fromUtf16(n.name);
        return {};
    }
    static Value get(const T& v) { return write(v); }
    static T set(const Value& v) { return read(v); }
    static T copy(const T& v) { return v; }
};

// Absent or null reads as vertical; an unknown name as none.
struct ForAxisCodec {
    using T = std::optional<kit::Axis>;
    static QString typeName() { return u"Axis"_s; }
    static T read(const Value& v) {
        if (v.isNull()) return kit::Axis::vertical;
        if (v.isString() && v.toString() == u"horizontal"_s) return kit::Axis::horizontal;
        if (v.isString() && v.toString() == u"vertical"_s) return kit::Axis::vertical;
        return std::nullopt;
    }
    static Value write(const T& v) {
        // No direction is written as null, and read turns null into vertical, so an unknown name
        // becomes vertical after saving and loading.
        if (!v) return {};
        return *v == kit::Axis::horizontal ? u"horizontal"_s : u"vertical"_s;
    }
    static Value get(const T& v) { return write(v); }
    // A null set by a script clears the direction, unlike read; axis() still treats the cleared
    // value as vertical.
    static T set(const Value& v) { return v.isNull() ? std::nullopt : read(v); }
    static T copy(const T& v) { return v; }
};

// Row-relative keys are answered by the list itself.
struct ForRowKeyCodec {
    static QString typeName() { return u"dynamic"_s; }
    static Value read(const Value&) { return {}; }
    static Value write(const Value&) { return {}; }
    static Value get(const Value&) { return {}; }
    static Value set(const Value&) { return {}; }
    static Value copy(const Value&) { return {}; }
};

// Makes a new map for each call, so changing the names of one list leaves the others alone.
Value defaultKeyNexus() {
    return Value(base::makeRef<base::Map>(defaultPageNexus()));
}

Value forOptInt(const std::optional<std::int64_t>& v) {
    return v ? Value(*v) : Value();
}

// A row's view: the row is made after this frame, the kept row (or a placeholder) shows meanwhile.
class ForLaYouTRow final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        // Weak, because the list builds these widgets and must not be kept alive by them.
        std::weak_ptr<ForLaYouT> list{};
        int index = 0;
        // The list made the row while building its view: nothing is left to make.
        bool prebuilt = false;
    };
    explicit ForLaYouTRow(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};

class ForLaYouTRowState final : public kit::StateOf<ForLaYouTRow> {
public:
    void initState() override {
        if (!widget().props.prebuilt) schedule();
    }
    // The new widget may carry another index or follow a change of data, so the row is asked for
    // again. A kept row comes from the cache without a new clone, but its onItemBuild script runs
    // once more.
    void didUpdateWidget(const kit::StatefulWidget&) override {
        if (!widget().props.prebuilt) schedule();
    }
    // The posted callback shares this flag and tests it before it touches the state, which may be
    // destroyed by then.
    void dispose() override { *alive_ = false; }
    kit::WidgetRef build(kit::BuildContext&) override {
        auto list = widget().props.list.lock();
        const CloneCpeData* row = list ? list->rowAt(widget().props.index) : nullptr;
        // A kept row is shown straight away, so scrolling back to it does not flash the
        // placeholder.
        if (row && row->component) return row->component->builder();
        return kit::make<kit::Center>({.child = kit::make<kit::Text>({.data = u"请稍候..."_s})});
    }

private:
    void schedule() {
        // The callback gets copies of the flag, the weak list and the index, since the widget may
        // have been replaced when it runs.
        auto alive = alive_;
        std::weak_ptr<ForLaYouT> weak = widget().props.list;
        const int index = widget().props.index;
        base::currentClock().post([this, alive, weak, index] {
            auto list = weak.lock();
            // The data may have shrunk since the post. The count is 0 when the data is not a list,
            // so passing this test also makes asList() valid below.
            if (!*alive || !list || index >= list->recordCount() || !list->child) return;
            CloneCpeData row = list->buildItemComponent((*list->data.asList())[index], index);
            list->keepRow(index, std::move(row));
            // Tested again because making and keeping a row starts scripts and may release
            // components, which could take this state down.
            if (*alive && mounted()) setState();
        });
    }
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

std::unique_ptr<kit::State> ForLaYouTRow::createState() const {
    return std::make_unique<ForLaYouTRowState>();
}

// Pulled down: page 1 again with the last call's parameters.
QCoro::Task<void> forRefreshTask(std::weak_ptr<ForLaYouT> weak) {
    auto list = weak.lock();
    if (!list) co_return;
    // Taken before the list is moved into loadPage. The shared controller lets the refresh finish
    // even if the list has gone meanwhile.
    auto controller = list->refreshController;
    const Value params = list->loadParams;
    const Value first(1);
    // A null row count lets loadPage fall back to pageRowNum, then to 30.
    const Value rows;
    co_await ForLaYouT::loadPage(std::move(list), params, first, rows);
    controller->finishRefresh();
}

// Pulled up: the page after the current one. The figures are read when the pull happens, since the view that
// offered the load may predate the last page's answer.
QCoro::Task<void> forLoadMoreTask(std::weak_ptr<ForLaYouT> weak) {
    auto list = weak.lock();
    if (!list) co_return;
    auto controller = list->refreshController;
    // With no page loaded yet, or the last one reached, there is no next page to ask for, and the
    // controller is told that nothing more follows.
    if (!list->currentPage || list->maxPage == list->currentPage) {
        controller->finishLoad(true);
        co_return;
    }
    const Value params = list->loadParams;
    const Value next(list->currentPage.value_or(0) + 1);
    const Value rows;
    // Passes a copy of the pointer and keeps the list, because the figures are compared again
    // after the answer.
    co_await ForLaYouT::loadPage(list, params, next, rows);
    // If page 3 of 4 was current and page 4 came in, the figures are now equal and loading ends
    // for good; if the request failed they are unchanged and another pull may try again.
    controller->finishLoad(list->maxPage == list->currentPage);
}

// Reveals the row when it is built and shown; false otherwise.
QCoro::Task<bool> forRevealRow(std::weak_ptr<ForLaYouT> weak, std::int64_t index, std::chrono::microseconds duration) {
    auto list = weak.lock();
    const CloneCpeData* row = list ? list->rowAt(index) : nullptr;
    // A row may be kept without being on screen; it can be revealed only while its component has a
    // build context.
    if (!row || !row->component || !row->component->context) co_return false;
    kit::BuildContext* context = row->component->context;
    // Lets go of the list before the wait, so a running scroll does not keep it alive.
    list.reset();
    co_return co_await widgetEnsureVisible(*context, duration);
}

} // namespace

ForLaYouT::ForLaYouT()
    : Descriptor(u"循环视图"_s, u"ForLaYouT"_s, u"child"_s)
    , keyNexus(defaultKeyNexus()) {
    afterConstruct();
}

ForLaYouT::~ForLaYouT() = default;

void ForLaYouT::afterConstruct() {
    // callRefresh and turnPage use the controllers without a null check, so both must exist before
    // the list is shown or called.
    scrollController = std::make_shared<kit::ScrollController>();
    refreshController = std::make_shared<kit::RefreshController>();
    if (!dragSort) dragSort = false;
}

KeyTable<ForLaYouT> ForLaYouT::describe() {
    using namespace key_flag;
    // The table connects key names to members and their codecs. The three row keys are read-only
    // here and are answered in getValue, while the paging figures can be set as well as read, so a
    // script that loads its own pages can report them.
    return KeyTable<ForLaYouT>()
        .prop(u"data"_s, &ForLaYouT::data, {.typeName = u"List"_s})
        .prop<ForFalseBoolCodec>(u"flexibleLayout"_s, &ForLaYouT::flexibleLayout)
        .prop<ForFalseBoolCodec>(u"dragSort"_s, &ForLaYouT::dragSort)
        .event(u"onDragSort"_s)
        .prop<ForPhysicsCodec>(u"scrollMode"_s, &ForLaYouT::scrollMode)
        .prop(u"shrinkWrap"_s, &ForLaYouT::shrinkWrap)
        .prop<ForAxisCodec>(u"direction"_s, &ForLaYouT::direction)
        .event(u"onItemBuild"_s)
        .slot(u"child"_s, &ForLaYouT::child)
        .prop<ForRowKeyCodec>(u"item"_s, &ForLaYouT::loadParams, {.flags = readOnly, .valueType = u"Map"_s})
        .prop<ForRowKeyCodec>(u"index"_s, &ForLaYouT::loadParams, {.flags = readOnly, .typeName = u"int"_s})
        .prop<ForRowKeyCodec>(u"nexus"_s, &ForLaYouT::loadParams, {.flags = readOnly, .typeName = u"Map"_s})
        .prop(u"maxPage"_s, &ForLaYouT::maxPage, {.flags = listed | answered | settable})
        .prop(u"currentPage"_s, &ForLaYouT::currentPage, {.flags = listed | answered | settable})
        .prop(u"enableRefresh"_s, &ForLaYouT::enableRefresh)
        .prop(u"enableLoadMore"_s, &ForLaYouT::enableLoadMore)
        .prop<ForFalseBoolCodec>(u"showEmptyTips"_s, &ForLaYouT::showEmptyTips)
        .prop(u"emptyTipsText"_s, &ForLaYouT::emptyTipsText)
        .prop(u"noMoreTipsText"_s, &ForLaYouT::noMoreTipsText)
        .event(u"onLoadPage"_s)
        .prop(u"keyNexus"_s, &ForLaYouT::keyNexus)
        .prop(u"pageRowNum"_s, &ForLaYouT::pageRowNum)
        .prop(u"total"_s, &ForLaYouT::total, {.flags = listed | answered | settable})
        .prop(u"net"_s, &ForLaYouT::net)
        .alias();
}

// Writes the setup and the records but not the paging state: maxPage, currentPage and total are
// left out. pageRowNum is written, although an answer may have changed it.
Value ForLaYouT::toJson() const {
    auto out = base::makeRef<base::Map>();
    descriptor_detail::writeIdentity(*this, *out);
    out->insert(u"data"_s, KeyCodec<Value>::copy(data));
    out->insert(u"flexibleLayout"_s, KeyCodec<std::optional<bool>>::write(flexibleLayout));
    out->insert(u"dragSort"_s, KeyCodec<std::optional<bool>>::write(dragSort));
    out->insert(u"scrollMode"_s, ForPhysicsCodec::write(scrollMode));
    out->insert(u"direction"_s, ForAxisCodec::write(direction));
    out->insert(u"child"_s, descriptor_detail::childJson(child));
    out->insert(u"componentAlias"_s, componentAlias ? Value(*componentAlias) : Value());
    out->insert(u"enableRefresh"_s, KeyCodec<std::optional<bool>>::write(enableRefresh));
    out->insert(u"enableLoadMore"_s, KeyCodec<std::optional<bool>>::write(enableLoadMore));
    out->insert(u"showEmptyTips"_s, KeyCodec<std::optional<bool>>::write(showEmptyTips));
    out->insert(u"emptyTipsText"_s, KeyCodec<std::optional<QString>>::write(emptyTipsText));
    out->insert(u"noMoreTipsText"_s, KeyCodec<std::optional<QString>>::write(noMoreTipsText));
    out->insert(u"shrinkWrap"_s, KeyCodec<std::optional<bool>>::write(shrinkWrap));
    out->insert(u"keyNexus"_s, KeyCodec<Value>::copy(keyNexus));
    out->insert(u"pageRowNum"_s, forOptInt(pageRowNum));
    out->insert(u"net"_s, forOptInt(net));
    return Value(out);
}

// Data that is not a list counts as empty, so an index below this count also proves that asList()
// may be dereferenced.
std::int64_t ForLaYouT::recordCount() const {
    return data.isList() ? data.asList()->size() : 0;
}

// Translates one of the list's own names, such as dataList, into the field name that keyNexus
// gives for requests and answers.
QString ForLaYouT::nexusName(const QString& key) const {
    return pageNexusName(keyNexus, key);
}

AppT* ForLaYouT::application() {
    // The application is remembered weakly and looked up again once it has expired. The cast
    // relies on app holding nothing but an AppT.
    if (auto a = app.lock()) return static_cast<AppT*>(a.get());
    AppT* found = componentGetApp(this);
    if (found) app = found->weak_from_this();
    return found;
}

kit::Axis ForLaYouT::axis() const {
    return direction.value_or(kit::Axis::vertical);
}

// Null stands both for a row not made yet and for one released since. The pointer is good until
// that entry is replaced or released.
const CloneCpeData* ForLaYouT::rowAt(std::int64_t index) const {
    const auto it = cloneMap.find(index);
    return it == cloneMap.end() ? nullptr : &it->second;
}

// Finds the kept row that contains the trigger. The list in the result may be another one than
// this, so callers have to work on the returned pointer.
std::pair<ForLaYouT*, std::optional<std::int64_t>> ForLaYouT::rowOf(Component* trigger) {
    // The list itself is in none of its own rows.
    if (!trigger || trigger == this) return {nullptr, std::nullopt};
    // Climbs from the trigger to this list, or to a list whose targetCpe is this one, so that a
    // script naming the original is answered by the instance it runs in.
    Component* owner = componentGetUpperWhere(
        trigger,
        [this](Component* c) {
            if (c->componentType != u"ForLaYouT"_s) return false;
            return c == this || c->targetCpe.lock().get() == this;
        },
        false);
    auto* list = dynamic_cast<ForLaYouT*>(owner);
    if (!list) return {nullptr, std::nullopt};
    for (const auto& [index, row] : list->cloneMap) {
        Component* top = row.component.get();
        if (!top) continue;
        // Without ids on either side only the addresses can be compared, and so only the top
        // component of a row is recognised.
        if (!top->componentId && !trigger->componentId) {
            if (top == trigger) return {list, index};
            continue;
        }
        if (!trigger->componentId) continue;
        // With an id the trigger may sit at any depth: the ids of the row's whole tree are
        // searched.
        for (const auto& id : treeListComponent(top))
            if (id == trigger->componentId) return {list, index};
    }
    // The list is known, but the trigger belongs to none of its kept rows.
    return {list, std::nullopt};
}

Value ForLaYouT::getValue(const QString& key, Component* trigger) {
    if (key == u"item"_s || key == u"index"_s || key == u"nexus"_s) {
        auto [list, index] = rowOf(trigger);
        if (!list || !index) return {};
        if (key == u"index"_s) return Value(*index);
        // rowOf took the index from cloneMap itself, so this subscript finds an existing entry and
        // does not create one.
        if (key == u"nexus"_s) return list->cloneMap[*index].nexus;
        // The data may have shrunk under a kept row, so the index is checked before the record is
        // read.
        return *index < list->recordCount() ? (*list->data.asList())[*index] : Value();
    }
    return Descriptor::getValue(key, trigger);
}

void ForLaYouT::setValue(const QString& key, const Value& value, Component* trigger) {
    if (key == u"data"_s) {
        // A null is ignored instead of clearing the list; loadPage therefore clears the data by
        // hand.
        if (value.isNull()) return;
        if (!value.isList()) {
            VarnToast::showText(u"循环视图的data类型只能是[List],但却设置为["_s + value.typeName() + u"]了,请检测！"_s,
                                VarnToast::kRed);
            return;
        }
        data = value;
        // New records make the set of loaded pages meaningless. loadPage puts its own set back
        // after calling this.
        pagesIn_.clear();
        // Rows that still have a record are kept for reuse. Going from 10 records to 4 releases
        // rows 4 to 9 and keeps 0 to 3, which take the new records when they are built again.
        releaseRowsFrom(recordCount());
        update();
        return;
    }
    if (key == u"item"_s) {
        if (trigger == this) return;
        auto [list, index] = rowOf(trigger);
        if (list && index && *index < list->recordCount()) {
            (*list->data.asList())[*index] = value;
            // rowOf only yields kept rows, so this makes no new clone: the same component is
            // stored again and onItemBuild runs with the new record.
            list->keepRow(*index, list->buildItemComponent(value, *index));
            list->update();
        }
        // The row may have belonged to another list than this one, so this view is refreshed too.
        update();
        return;
    }
    Descriptor::setValue(key, value, trigger);
}

ComponentRef ForLaYouT::clone(Component* parent, const QString& key, int index, CloneMap& map) {
    return Descriptor::clone(parent, key, index, map);
}

CloneCpeData ForLaYouT::buildItemComponent(const Value& item, std::int64_t index) {
    // turnPage compares its goal with this index to decide which way to scroll.
    lastBuiltIndex = index;
    base::Ref<ScriptFunction> onItemBuild = componentGetEventMethod(this, u"onItemBuild"_s);
    // Called for its side effect: it fills the remembered application before rows are made.
    application();
    // A kept row is reused with its state. The script runs all the same, since the record at this
    // index may have changed.
    if (const CloneCpeData* kept = rowAt(index)) {
        const std::vector<Value> args{item, Value(index), kept->nexus};
        if (onItemBuild) invokeDetached(onItemBuild, scriptArgs(args));
        return *kept;
    }
    CloneMap map;
    // The clone is made without parent, key or position, so that it does not take a slot. Setting
    // the parent afterwards lets lookups that climb from inside the row reach this list.
    ComponentRef copy = child ? child->clone(nullptr, QString(), -1, map) : nullptr;
    if (copy) copy->parent = weak_from_this();
    // The nexus maps the names collected while cloning to the row's own components. The references
    // are weak, so a script that holds the nexus does not keep a released row alive.
    auto nexus = base::makeRef<base::Map>();
    for (const auto& [name, component] : map.entries())
        if (component) nexus->insert(name, Value::weak(*component));
    CloneCpeData row{copy, Value(nexus)};
    const std::vector<Value> args{item, Value(index), row.nexus};
    // The row enters cloneMap only when the caller passes it to keepRow, so the script is given
    // the record, index and nexus as arguments.
    if (onItemBuild) invokeDetached(onItemBuild, scriptArgs(args));
    return row;
}

void ForLaYouT::keepRow(std::int64_t index, CloneCpeData row, bool release) {
    auto it = cloneMap.find(index);
    // The old row is released only if its component differs; otherwise the component about to be
    // stored would be deleted.
    if (it != cloneMap.end() && it->second.component != row.component) releaseRow(index);
    cloneMap[index] = std::move(row);
    // The views that make their rows at once pass false for release, because a row they have just
    // made has no context yet and would look idle.
    if (!release || cloneMap.size() <= kKeptRows) return;
    // Release the rows farthest from this one that are not on screen.
    std::vector<std::int64_t> idle;
    // The new row is left out by its index, since it too may not have a context yet.
    for (const auto& [i, r] : cloneMap)
        if (i != index && (!r.component || !r.component->context)) idle.push_back(i);
    // Farthest first: around index 50, row 10 is 40 away and row 45 is 5 away, so row 10 goes
    // before row 45.
    std::sort(idle.begin(), idle.end(),
              [index](std::int64_t a, std::int64_t b) { return std::abs(a - index) > std::abs(b - index); });
    for (std::int64_t i : idle) {
        // Stops as soon as the limit is met. If too few rows are idle, the map stays above it.
        if (cloneMap.size() <= kKeptRows) break;
        releaseRow(i);
    }
}

void ForLaYouT::releaseRow(std::int64_t index) {
    auto it = cloneMap.find(index);
    if (it == cloneMap.end()) return;
    // The entry leaves the map before the component is deleted, so code reached by the deletion
    // does not find a row that is being taken down. The local pointer keeps the component alive
    // until the call is over.
    ComponentRef top = std::move(it->second.component);
    cloneMap.erase(it);
    if (top) delComponent(application(), top.get());
}

void ForLaYouT::releaseRowsFrom(std::int64_t count) {
    // The map is ordered by index, so the rows past the end are at its back. releaseRow erases the
    // entry, which lets the loop end; a count of 0 empties the map.
    while (!cloneMap.empty() && cloneMap.rbegin()->first >= count)
        releaseRow(cloneMap.rbegin()->first);
}

Value ForLaYouT::indexGetNexus(std::int64_t index) const {
    if (index < 0 || index >= recordCount()) return {};
    // A valid index still gives null while its row has not been made, or after it was released.
    const CloneCpeData* row = rowAt(index);
    return row ? row->nexus : Value();
}

void ForLaYouT::callRefresh() {
    // Without enableRefresh the view has no refresh handler that a call could start.
    if (enableRefresh.value_or(false)) refreshController->callRefresh();
}

QCoro::Task<void> ForLaYouT::loadPage(std::shared_ptr<ForLaYouT> self, Value params, Value page, Value rows) {
    // Remembered so that pulling down or up repeats the call with the same parameters.
    self->loadParams = params;
    const auto pageArg = KeyCodec<std::optional<std::int64_t>>::read(page);
    const auto rowsArg = KeyCodec<std::optional<std::int64_t>>::read(rows);
    // The page comes from the argument, then the current page, then 1; the row count from the
    // argument, then pageRowNum, then 30.
    const std::int64_t pageNumber = pageArg ? *pageArg : self->currentPage.value_or(1);
    const std::int64_t rowCount = rowsArg ? *rowsArg : self->pageRowNum.value_or(30);
    // Taken before the source is looked up, so a load through the event also makes an earlier
    // request's answer stale.
    const std::uint64_t ticket = self->pageLoads_.start();
    Component* found = self->net ? componentGetComponent(self.get(), *self->net) : nullptr;
    // An id that leads to no component, or to one that is not a data source, takes the event path
    // below.
    auto source = found ? std::dynamic_pointer_cast<DataSourceT>(found->shared_from_this()) : nullptr;
    std::weak_ptr<ForLaYouT> weak = self;
    if (!source) {
        base::Ref<ScriptFunction> onLoadPage = componentGetEventMethod(self.get(), u"onLoadPage"_s);
        // The list is released before the wait, so a long-running script does not keep it alive.
        self.reset();
        // The script behind the event does the loading, and nothing is stored here for it. Page
        // numbers below 1 are raised to 1.
        QCoro::Task<void> firing =
            loadPageByEvent(std::move(onLoadPage), {Value(pageNumber > 1 ? pageNumber : 1), Value(rowCount)});
        co_await std::move(firing);
        co_return;
    }
    // Page number and row count go in under the names from keyNexus, followed by the caller's
    // parameters; parameters that are not a map add nothing.
    auto sent = base::makeRef<base::Map>();
    insertPageFigures(*sent, [&self](const QString& figure) { return self->nexusName(figure); }, pageNumber, rowCount);
    if (params.isMap())
        for (const auto& e : *params.asMap())
            sent->insert(e.key, e.value);
    // During the request only the weak pointer is left. If the list is gone when the answer comes,
    // the answer is dropped.
    self.reset();
    const bool ok = co_await requestPage(source, std::move(sent));
    self = weak.lock();
    // An answer to an older call that ends after a newer one started is stale.
    if (!ok || !self || !self->pageLoads_.isNewest(ticket)) co_return;
    // A page whose rows are in already adds nothing, whatever figures came with it.
    if (pageNumber > 1 && self->pagesIn_.contains(pageNumber)) co_return;
    // The source keeps its answer in its own data. The rows are looked up there under the name for
    // dataList, and an answer that is not a map has none.
    const Value answer = source->data;
    const Value pageRows = answer.isMap() ? answer.asMap()->value(self->nexusName(u"dataList"_s)) : Value();
    Value next;
    // Page 1 replaces the records. They are copied into a new list, so that sorting or setting an
    // item here does not change the source's own list.
    if (pageNumber <= 1) {
        next = pageRows.isList() ? Value::list(std::vector<Value>(pageRows.asList()->begin(), pageRows.asList()->end()))
                                 : Value();
    } else {
        // A later page is appended to a copy of the present records: 30 rows and 30 more make 60.
        // An answer without rows leaves the records as they were.
        std::vector<Value> joined;
        if (self->data.isList()) joined.assign(self->data.asList()->begin(), self->data.asList()->end());
        if (pageRows.isList()) joined.insert(joined.end(), pageRows.asList()->begin(), pageRows.asList()->end());
        next = Value::list(std::move(joined));
    }
    // Figures that the answer does not mention keep the values the list had before.
    const PageFigures figures =
        readPageFigures(answer, self->keyNexus, {self->currentPage, self->maxPage, self->pageRowNum, self->total},
                        pageNumber, AbsentFigure::keepsPrevious);
    // Setting the data forgets the pages; the pages in are those before and this one.
    std::set<std::int64_t> pages;
    // Page 1 leaves the set empty, so after a refresh page 2 counts as new again. With page 2 in,
    // loading page 3 gives 2 and 3.
    if (pageNumber > 1) {
        pages = self->pagesIn_;
        pages.insert(pageNumber);
    }
    // The figures are stored before the data, because the update that the data causes compares
    // them to decide whether more can be loaded.
    self->currentPage = figures.currentPage;
    self->maxPage = figures.maxPage;
    self->pageRowNum = figures.pageRowNum;
    self->total = figures.total;
    // Happens only for page 1 without rows, since later pages produce a list. setValue ignores a
    // null, so data and rows are cleared here.
    if (next.isNull()) {
        self->data = Value();
        self->releaseRowsFrom(0);
        self->update();
    } else {
        self->setValue(u"data"_s, next);
    }
    // Has to come after setValue, which empties the set.
    self->pagesIn_ = std::move(pages);
}

void ForLaYouT::turnPage(std::int64_t index) {
    kit::ScrollPosition* p = scrollController->position();
    // There is no position until a view is attached to the controller.
    if (!p) return;
    const double current = p->pixels();
    const double step = p->viewportDimension();
    // Moves by one viewport towards the goal and stays within the scroll range: with a viewport of
    // 600, going up from 900 leads to 300 and from there to 0.
    if (lastBuiltIndex && index < *lastBuiltIndex)
        p->jumpTo(std::max(current - step, 0.0));
    else
        p->jumpTo(std::min(current + step, p->maxScrollExtent()));
}

QCoro::Task<void> ForLaYouT::ensureVisible(std::shared_ptr<ForLaYouT> self, std::int64_t index, int delayMs,
                                           std::chrono::microseconds duration) {
    // Without a built row there is no index to compare with, so the search would have no
    // direction.
    if (!self->data.isList() || self->recordCount() == 0 || !self->lastBuiltIndex || index < 0 ||
        index >= self->recordCount())
        co_return;
    std::weak_ptr<ForLaYouT> weak = self;
    self.reset();
    // A row that is already on screen needs no page turns.
    if (co_await forRevealRow(weak, index, duration)) co_return;
    for (int turn = 0; turn < kForMaxTurns; ++turn) {
        auto list = weak.lock();
        if (!list) co_return;
        // Position and offset are taken before the turn, to see afterwards whether the list moved.
        kit::ScrollPosition* p = list->scrollController->position();
        const double before = p ? p->pixels() : 0;
        list->turnPage(index);
        // The controller's position is compared with the old pointer first, so the offset is read
        // only from a position that is still in use.
        const bool moved = p && list->scrollController->position() == p && p->pixels() != before;
        list.reset();
        // The wait gives the new page time to be laid out and the posted rows time to be made. The
        // list is released before it and locked again in the next turn.
        co_await base::delay(std::chrono::milliseconds(delayMs));
        // Tried even if nothing moved, because the row may have been finished during the wait.
        if (co_await forRevealRow(weak, index, duration)) co_return;
        // The list stands still: the row cannot be reached this way.
        if (!moved) co_return;
    }
}

kit::WidgetRef ForLaYouT::rowView(int index, kit::KeyRef key, bool prebuilt) {
    return kit::make<ForLaYouTRow>({.key = std::move(key),
                                    .list = std::static_pointer_cast<ForLaYouT>(shared_from_this()),
                                    .index = index,
                                    .prebuilt = prebuilt});
}

kit::WidgetRef ForLaYouT::emptyView() {
    using namespace kit;
    if (!showEmptyTips.value_or(false)) return make<SizedBox>();
    WidgetRef tip = make<Center>(
        {.child =
             make<Row>({.mainAxisSize = MainAxisSize::min,
                        .children = {Image::asset(u"assets/images/empty.png"_s, {.width = 32, .height = 32}, u"varn"_s),
                                     make<SizedBox>({.width = 10}),
                                     make<Text>({.data = emptyTipsText.value_or(QString()),
                                                 .style = TextStyle{.color = Color(kForGrey)}})}})});
    // Without a data source there is no request to wait for, and the tip shows at once.
    DataSourceT* source = dataSource();
    if (!source) return tip;
    // While the source's requests are under way the tip waits for the answer: it would tell of no rows before any
    // came (a search typed into a slow server read "nothing found" under the waiting bar).
    return make<ListenableBuilder>(
        {.listenable = source->waiting,
         .builder =
             [waiting = std::weak_ptr<ValueNotifier<int>>(source->waiting)](BuildContext&, const WidgetRef& child) {
                 // The tip is handed in as the builder's child, so a change of the count swaps it
                 // in or out without making it again.
                 const auto count = waiting.lock();
                 return count && count->value() > 0 ? WidgetRef(make<SizedBox>()) : child;
             },
         .child = std::move(tip)});
}

// Null both when net names nothing and when it names a component of another kind.
DataSourceT* ForLaYouT::dataSource() {
    Component* found = net ? componentGetComponent(this, *net) : nullptr;
    return dynamic_cast<DataSourceT*>(found);
}

kit::WidgetRef ForLaYouT::noMoreView(kit::WidgetRef last) const {
    using namespace kit;
    const bool vertical = axis() == Axis::vertical;
    QString text = noMoreTipsText.value_or(QString());
    // In a horizontal list the mark stands upright, so the text is set one character below the
    // other: AB becomes A, line break, B. The trim removes the last line break.
    if (!vertical) {
        QString split;
        for (const QChar c : text)
            split += QString(c) + u'\n';
        text = split.trimmed();
    }
    const Color grey(kForGrey);
    // The same grey with zero alpha, so the lines fade out without changing their hue.
    const Color clear(0x009E9E9E);
    // The lines run across the scroll direction, to both sides of the text.
    const Axis lineAxis = vertical ? Axis::horizontal : Axis::vertical;
    WidgetList mark{
        make<Line>({.length = 20, .thickness = 1, .axis = lineAxis, .colors = std::vector<Color>{clear, grey}}),
        make<Padding>({.padding = EdgeInsets::all(8),
                       .child = make<Text>({.data = text, .style = TextStyle{.color = grey, .fontSize = 14}})}),
        make<Line>({.length = 20, .thickness = 1, .axis = lineAxis, .colors = std::vector<Color>{grey, clear}})};
    WidgetRef line = vertical
                         ? WidgetRef(make<Row>({.mainAxisAlignment = MainAxisAlignment::center, .children = mark}))
                         : WidgetRef(make<Column>({.mainAxisAlignment = MainAxisAlignment::center, .children = mark}));
    // The mark shares an item with the last row, so the list's item count stays equal to the
    // number of records.
    return make<Flex>({.direction = axis(),
                       .mainAxisSize = MainAxisSize::min,
                       .crossAxisAlignment = CrossAxisAlignment::start,
                       .children = {last, line}});
}

// newIndex is a gap counted before the removal, so a move towards the end loses one. Taking A of
// A, B, C, D from 0 to 3 inserts it at 2 and gives B, C, A, D; taking D from 3 to 1 inserts at 1
// and gives A, D, B, C.
void ForLaYouT::reorder(int oldIndex, int newIndex) {
    if (!data.isList() || oldIndex < 0 || oldIndex >= recordCount()) return;
    base::List& list = *data.asList();
    // Holds the record while it is in neither place.
    const Value record = list[oldIndex];
    list.removeAt(oldIndex);
    const int at = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, static_cast<int>(list.size()));
    list.insert(at, record);
    // Rows are kept by index and do not move with their records. The rebuild passes the record now
    // at each index to onItemBuild, which brings the row up to date.
    update();
    if (auto fn = componentGetEventMethod(this, u"onDragSort"_s)) {
        // The script is told where the record ended up, which is 2 and not 3 for the first example
        // above.
        const std::vector<Value> args{Value(oldIndex), Value(at)};
        invokeDetached(fn, scriptArgs(args));
    }
}

kit::WidgetRef ForLaYouT::rowsView() {
    using namespace kit;
    AppT* owner = application();
    // In the design application the template itself is shown, so that it can be edited, or a
    // placeholder while the slot is empty.
    if (owner && owner == app_edit()) return child ? child->builder() : editTipsWidget(this);
    // Null means that nothing has been loaded yet and shows nothing, while an empty list shows the
    // tip.
    if (data.isNull()) return make<SizedBox>();
    // The defaults are stored in the members, where emptyView and noMoreView read them.
    if (!emptyTipsText) emptyTipsText = u"喔!空空如也..."_s;
    if (!noMoreTipsText) noMoreTipsText = u"没有更多了"_s;
    const int count = static_cast<int>(recordCount());
    auto self = std::static_pointer_cast<ForLaYouT>(shared_from_this());
    std::weak_ptr<ForLaYouT> weak = self;
    const ScrollViewProps scroll{.scrollDirection = axis(),
                                 .controller = scrollController,
                                 .physics = scrollMode ? scrollMode : ScrollPhysics::make(ScrollPhysicsKind::always),
                                 .shrinkWrap = shrinkWrap.value_or(false)};
    const bool drag = dragSort.value_or(false);
    const bool flexible = flexibleLayout.value_or(false);
    const bool refresh = enableRefresh.value_or(false);
    const bool loadMore = enableLoadMore.value_or(false);

    if (drag || flexible) {
        if (count == 0) return emptyView();
        // Every row at once: made here, so that the layout measures rows, not placeholders.
        WidgetList rows;
        rows.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // The rows are stored without releasing others, since they are about to be shown
            // together. Kept ones are reused here as well.
            if (child) keepRow(i, buildItemComponent((*data.asList())[i], i), false);
            // Drag sorting gets a new key for each row, so the reorderable list can tell its
            // children apart. prebuilt keeps the row's state from scheduling work that is already
            // done.
            rows.push_back(rowView(i, drag ? uniqueKey() : KeyRef(), child != nullptr));
        }
        if (!drag) return make<Wrap>({.direction = axis(), .children = std::move(rows)});
        return make<ReorderableListView>({.scroll = scroll,
                                          .onReorder =
                                              [weak](int from, int to) {
                                                  if (auto list = weak.lock()) list->reorder(from, to);
                                              },
                                          .children = std::move(rows)});
    }
    if (!refresh && !loadMore) {
        if (count == 0) return emptyView();
        // The builder is called as rows come into reach and holds the list weakly, as the view may
        // be used after the list has gone.
        return make<ListView>({.scroll = scroll, .itemCount = count, .itemBuilder = [weak](BuildContext&, int i) {
                                   auto list = weak.lock();
                                   return list ? list->rowView(i) : WidgetRef(make<SizedBox>());
                               }});
    }
    // Two missing figures are equal too, so a list that knows neither page counts as being at its
    // end.
    const bool noMore = maxPage == currentPage;
    auto item = [weak, loadMore, noMore, count](BuildContext&, int i) -> WidgetRef {
        auto list = weak.lock();
        if (!list) return make<SizedBox>();
        WidgetRef row = list->rowView(i);
        // Only the last record's row carries the mark, and only in a list that loads more.
        return loadMore && noMore && i == count - 1 ? list->noMoreView(row) : row;
    };
    std::function<void()> onRefresh;
    // A handler that stays empty leaves that pull without an action.
    if (refresh) onRefresh = [weak] { TqNorm::spawn(forRefreshTask(weak)); };
    std::function<void()> onLoad;
    // Loading needs a known current page to count on from. forLoadMoreTask checks the figures
    // again when the pull happens.
    if (loadMore && currentPage && !noMore) onLoad = [weak] { TqNorm::spawn(forLoadMoreTask(weak)); };
    return make<PullToRefresh>(
        {.controller = refreshController,
         .scroll = scroll,
         .onRefresh = std::move(onRefresh),
         .onLoad = std::move(onLoad),
         .emptyWidget = count == 0 ? emptyView() : WidgetRef(),
         // The empty view shows only where there are no slivers.
         .slivers =
             count == 0 ? WidgetList{} : WidgetList{make<SliverList>({.delegate = childDelegate(item, count, {})})}});
}

ExtendedMethodList ForLaYouT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    // The script functions hold the list weakly, so a function kept by a script does not keep the
    // list alive; a call after its end does nothing.
    std::weak_ptr<Component> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<ForLaYouT>(weak.lock()); };
    methods.insert(u"loadPage"_s, {asyncMethodFunction([self](std::vector<Value> a) -> QCoro::Task<Value> {
                       auto list = self();
                       const Value params = methodArg(a, 0);
                       const Value page = methodArg(a, 1);
                       const Value rows = methodArg(a, 2);
                       // The task is awaited, so a script that waits for loadPage goes on after
                       // the records are in place.
                       if (list) co_await loadPage(list, params, page, rows);
                       co_return Value();
                   })});
    methods.insert(u"callRefresh"_s, {methodFunction([self](std::span<const Value>) {
                       if (auto list = self()) list->callRefresh();
                       return Value();
                   })});
    methods.insert(u"indexGetNexus"_s, {methodFunction([self](std::span<const Value> a) {
                       auto list = self();
                       // A missing or unreadable index gives null instead of falling back to row
                       // 0.
                       const auto index = KeyCodec<std::optional<std::int64_t>>::read(methodArg(a, 0));
                       return list && index ? list->indexGetNexus(*index) : Value();
                   })});
    methods.insert(u"ensureVisible"_s, {asyncMethodFunction([self](std::vector<Value> a) -> QCoro::Task<Value> {
                       auto list = self();
                       const auto index = KeyCodec<std::optional<std::int64_t>>::read(methodArg(a, 0));
                       const auto delay = KeyCodec<std::optional<std::int64_t>>::read(methodArg(a, 1));
                       const auto duration = KeyCodec<std::optional<kit::Duration>>::read(methodArg(a, 2));
                       // Without arguments the search waits 100 ms after each page turn and jumps
                       // to the row, since a zero duration means no animation.
                       const int delayMs = static_cast<int>(delay.value_or(100));
                       const kit::Duration scrolling = duration.value_or(kit::Duration{0});
                       if (list && index) co_await ensureVisible(list, *index, delayMs, scrolling);
                       co_return Value();
                   })});
    return methods;
}

// A list over a data source shows a bar along its top while the source's requests are under way, over the rows it
// has (the last page stays until the answer), so that typing a search into a slow server shows it waits.
kit::WidgetRef ForLaYouT::build() {
    using namespace kit;
    WidgetRef rows = rowsView();
    DataSourceT* source = dataSource();
    AppT* owner = application();
    // The design application shows the bare template, where a waiting bar has no place.
    if (!source || (owner && owner == app_edit())) return rows;
    return make<ListenableBuilder>(
        {.listenable = source->waiting,
         .builder =
             [waiting = std::weak_ptr<ValueNotifier<int>>(source->waiting)](BuildContext&, const WidgetRef& child) {
                 const auto count = waiting.lock();
                 // The rows are passed in as the builder's child, so a change of the count
                 // rebuilds the bar and not the list. At zero an empty box takes the bar's place.
                 WidgetRef bar = count && count->value() > 0
                                     ? WidgetRef(make<LinearProgressIndicator>(
                                           {.minHeight = 3, .semanticsLabel = QStringLiteral("正在加载")}))
                                     : WidgetRef(make<SizedBox>());
                 // The passthrough fit hands the incoming constraints on to the rows, so the stack
                 // does not alter their layout. The bar is positioned over them and does not push
                 // them down.
                 return make<Stack>(
                     {.fit = StackFit::passthrough,
                      .children = {child,
                                   make<Positioned>({.left = 0, .top = 0, .right = 0, .child = std::move(bar)})}});
             },
         .child = std::move(rows)});
}
