/*
 * Gives scripts the routines that act on their running application: moving between pages, showing
 * menus, sheets, dialogs and pickers, and resolving colours. Each row of kBound joins a name and a
 * parameter signature to a plain function or a coroutine, and appBoundRoutines wraps the rows as
 * callable values. An implementation first finds its application with appOf, and those that show
 * pages, sheets or dialogs then go through the application's navigator, which exists only once its
 * root is built. What a closed page or sheet hands back travels as a base::Value inside a
 * kit::RouteResult and is unpacked by valueOfResult.
 */
#include "script/eval/AppBoundRoutines.h"

#include "base/TextForm.h"
#include "base/routines/DateTime.h"
#include "base/routines/HostCall.h"
#include "component/enum/DateTimeType.h"
#include "component/enum/EColorType.h"
#include "component/middleWidget/container/WColoredBox.h"
#include "component/staticConst/Icons.h"
#include "component/staticConst/TextInputType.h"
#include "engine/AppRun.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/PageT.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnAppLink.h"
#include "engine/VarnToast.h"
#include "kit/material/InkWell.h"
#include "kit/material/ListTile.h"
#include "kit/material/Material.h"
#include "kit/material/Pickers.h"
#include "kit/navigation/BottomSheet.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/popup/ToastService.h"
#include "kit/rendering/RenderObject.h"
#include "kit/scroll/ScrollView.h"
#include "kit/scroll/Scrollbar.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "script/eval/AppScriptHost.h"
#include "script/eval/FunPack.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The shared pointer keeps the application alive for as long as the caller holds it, which in the
// coroutines spans their waits. The code after a failCall, here and below, relies on that call not
// returning.
std::shared_ptr<AppT> appOf(script::CallContext& context) {
    std::shared_ptr<AppT> app = runningApp(context);
    if (!app) script::failCall(u"The application is not running"_s);
    return app;
}

// The application's own navigator; null before its root is built.
kit::NavigatorState* appNavigator(const AppT& app) {
    return app.navigatorKey ? app.navigatorKey->currentState() : nullptr;
}

// For routines that cannot go on without a navigator. pagePop and pageCanPop use appNavigator
// instead, because for them a null one just means there is nothing to pop.
kit::NavigatorState& needAppNavigator(const AppT& app) {
    kit::NavigatorState* navigator = appNavigator(app);
    if (!navigator) script::failCall(u"The application's navigator is not built yet"_s);
    return *navigator;
}

// The navigator above the application view.
kit::NavigatorState* enclosingNavigator(const AppT& app) {
    // Null when the application has no root context or no navigator lies above it.
    return app.rootContext ? kit::Navigator::maybeOf(*app.rootContext) : nullptr;
}

// The close function of a pop-up as scripts hold it.
class ClosePopup final : public base::Function {
public:
    explicit ClosePopup(kit::CloseFunc close)
        : close_(std::move(close)) {}
    Value call(std::span<const Value>, const base::Map*) override {
        // Arguments are ignored, and an empty close function makes the call do nothing.
        if (close_) close_();
        return {};
    }
    QString textForm() const override { return u"Closure: () => void"_s; }

private:
    kit::CloseFunc close_;
};

// The pointer form of any_cast gives null instead of throwing, so a route that closed without a
// result, or with something other than a Value, reaches the script as null.
Value valueOfResult(const kit::RouteResult& result) {
    const auto* value = std::any_cast<Value>(&result);
    return value ? *value : Value();
}

// The completer is taken by value so that the coroutine frame owns a copy during the wait; a
// reference could outlive the caller's object.
QCoro::Task<Value> resultOf(base::Completer<kit::RouteResult> popped) {
    const kit::RouteResult result = co_await popped;
    co_return valueOfResult(result);
}

// Stands for a push that did not take place: the script's wait ends at once with null.
QCoro::Task<Value> nothingYet() {
    co_return Value();
}

// A varn link opens its application above the pages: on the window's root navigator, which is the application's
// own when no host shell encloses it.
std::optional<QCoro::Task<Value>> pushLink(AppT& app, const Value& target, const Value& arguments, bool close) {
    // An empty optional means "not a varn link" and sends the caller on to the page routes. From
    // the next check on, the target counts as a link, and any trouble fails the call.
    if (!target.isString()) return std::nullopt;
    const QString link = target.toString();
    if (!VarnAppLink::parse(link)) return std::nullopt;
    // Only links insist on a map or null here; a push by route name hands its arguments on
    // whatever their type.
    if (!arguments.isNull() && !arguments.asMap())
        script::failCall(u"type '"_s + arguments.typeName() + u"' is not a subtype of type 'Map<dynamic, dynamic>?'"_s);
    kit::BuildContext* context = appNavigator(app) ? app.navigatorKey->currentContext() : nullptr;
    kit::NavigatorState* navigator = context ? kit::Navigator::maybeOf(*context, true) : nullptr;
    if (!navigator) script::failCall(u"The application's navigator is not built yet"_s);
    VarnAppBuildOptions options;
    if (!arguments.isNull()) options.arguments = arguments;
    options.loadFailAllowBack = true;
    // The link and the options are captured by value because the route calls the builder after
    // this function has returned.
    auto builder = [link, options](kit::BuildContext&) { return varnAppBuild(link, options); };
    if (!close) return resultOf(navigator->push(CustomMaterialPageRoute(builder)));
    // The predicate answers false for every route, so none of them stops the removal and the
    // linked application is left as the only one on that navigator.
    return resultOf(
        navigator->pushAndRemoveUntil(kit::makePageRoute({.builder = builder}), [](kit::Route&) { return false; }));
}

// The route name of a target, or none after the invalid-route tip.
std::optional<QString> routeName(AppT& app, const Value& target) {
    // A text must belong to a page of the application, a page object gives its own path, and any
    // other value is used in its text form. That last kind is not checked here, so a wrong name
    // shows up as an error in pushGuarded.
    if (target.isString()) {
        PageT* page = routerPathGetPage(&app, target.toString());
        if (!page) {
            // An unknown page is shown to the user as a red tip and does not fail the call; both
            // push routines then answer with nothingYet.
            VarnToast::showText(u"无效的页面路由["_s + target.toString() + u"]"_s, VarnToast::kRed);
            return std::nullopt;
        }
        // The path stored in the page is what is pushed, not the script's text; a page without a
        // path gives an empty name.
        return page->routerPath.value_or(QString());
    }
    if (auto* page = dynamic_cast<PageT*>(target.asWeak<Component>())) return page->routerPath.value_or(QString());
    return base::textForm(target);
}

// A push of a name that no page serves fails the call instead of leaving the navigator's error to the run.
template <typename Push> QCoro::Task<Value> pushGuarded(Push push) {
    // Only an error thrown by push() itself is caught here. Once resultOf has started, errors
    // belong to the task it returned.
    try {
        return resultOf(push());
    } catch (const kit::NavigatorError& e) {
        script::failCall(QString::fromUtf8(e.what()));
    }
}

// This is no coroutine itself: the checks and the push run during the call and can fail it
// directly, and only the wait for the page's result lies in the returned task. The link test comes
// first because routeName would treat a link as an unknown page and show the tip.
QCoro::Task<Value> pagePush(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    if (auto pending = pushLink(*app, a[0], a[1], false)) return std::move(*pending);
    const std::optional<QString> name = routeName(*app, a[0]);
    if (!name) return nothingYet();
    kit::NavigatorState& navigator = needAppNavigator(*app);
    // Capturing by reference works because pushGuarded calls the function before it returns;
    // nothing stores it.
    return pushGuarded([&] { return navigator.pushNamed(*name, a[1]); });
}

QCoro::Task<Value> pagePushAndClose(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    if (auto pending = pushLink(*app, a[0], a[1], true)) return std::move(*pending);
    const std::optional<QString> name = routeName(*app, a[0]);
    if (!name) return nothingYet();
    kit::NavigatorState& navigator = needAppNavigator(*app);
    // Only a real false replaces just the top page; null or any other value takes the path that
    // removes all. With the pages A and B open, pushing C leaves A and C here, but C alone below.
    // The pop comes first, so the page that closes is the old one and its waiting caller gets
    // null.
    if (a[2].isBool() && !a[2].toBool()) {
        navigator.pop(Value());
        return pushGuarded([&] { return navigator.pushNamed(*name, a[1]); });
    }
    return pushGuarded(
        [&] { return navigator.pushNamedAndRemoveUntil(*name, [](kit::Route&) { return false; }, a[1]); });
}

// Only the boolean true counts: null, 1 and the text "true" all read as false.
bool truthy(const Value& v) {
    return v.isBool() && v.toBool();
}

Value pagePop(script::CallContext& context, const script::Args& a) {
    std::shared_ptr<AppT> app = appOf(context);
    kit::NavigatorState* own = appNavigator(*app);
    kit::NavigatorState* outer = enclosingNavigator(*app);
    // Swapping the two changes which navigator is asked first, while the other stays as the
    // fallback.
    if (truthy(a[1])) std::swap(own, outer);
    // At most one page closes, on the first navigator that can pop. If the application shows only
    // its first page, the navigator around it is popped instead; if neither can pop, the call does
    // nothing.
    for (kit::NavigatorState* navigator : {own, outer})
        if (navigator && navigator->canPop()) {
            navigator->pop(a[0]);
            break;
        }
    return {};
}

Value pageCanPop(script::CallContext& context, const script::Args& a) {
    std::shared_ptr<AppT> app = appOf(context);
    // Asks one navigator only, without the fallback of pagePop: false for the application's own
    // navigator does not rule out that pagePop would close something on the enclosing one.
    kit::NavigatorState* navigator = truthy(a[0]) ? enclosingNavigator(*app) : appNavigator(*app);
    return Value(navigator && navigator->canPop());
}

// The check must come first, since it establishes that the key exists and has a state before the
// context is dereferenced.
kit::BuildContext& navigatorContext(const AppT& app) {
    needAppNavigator(app);
    return *app.navigatorKey->currentContext();
}

// One row of a bottom menu: a tap closes the sheet with the item itself.
kit::WidgetRef bottomMenuRow(const Value& item, std::optional<QString> label = std::nullopt) {
    using namespace kit;
    const base::Map* map = item.asMap();
    WidgetRef leading;
    // Only a map can carry an icon, and one that cannot be read leaves the row without an icon
    // instead of failing the menu.
    if (map && map->contains(QStringView(u"icon")))
        if (const auto icon = iconDataFromJson(map->value(QStringView(u"icon")))) leading = make<Icon>({.icon = *icon});
    // The title is the given label, else the map's "text", else the text form of the whole item.
    // So the item "Copy" shows as itself, and {text: "Copy"} also shows "Copy"; a "text" that is
    // present but null gives an empty title.
    QString title = label.value_or(base::textForm(item));
    if (!label && map && map->contains(QStringView(u"text"))) {
        const Value text = map->value(QStringView(u"text"));
        title = text.isNull() ? QString() : base::textForm(text);
    }
    // The Builder supplies a context inside the sheet, from which maybeOf finds the navigator that
    // holds the sheet. Popping there ends the wait in bottomMenu with this item.
    return make<Builder>({.builder = [item, leading, title](BuildContext& c) -> WidgetRef {
        return make<ListTile>(
            {.leading = leading,
             .title = make<Center>({.child = make<Text>({.data = title, .textAlign = TextAlign::center})}),
             .onTap = [&c, item] {
                 if (auto* n = Navigator::maybeOf(c)) n->pop(RouteResult(item));
             }});
    }});
}

kit::WidgetRef bottomMenuBody(const std::vector<Value>& items, bool withCancel) {
    using namespace kit;
    WidgetList rows;
    for (const Value& item : items)
        rows.push_back(bottomMenuRow(item));
    WidgetList column;
    // Up to five rows stand directly in the column. From six on they go into a scrolling area that
    // is Flexible, so that a long list shrinks to the space there is instead of overflowing the
    // sheet.
    if (items.size() < 6) {
        column = std::move(rows);
    } else {
        // The scrollbar and the scroll view must share one controller for the bar to follow the
        // content.
        auto controller = std::make_shared<ScrollController>();
        column.push_back(make<Flexible>(
            {.child = make<Scrollbar>(
                 {.controller = controller,
                  .child = make<SingleChildScrollView>(
                      {.controller = controller,
                       .child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)})})})}));
    }
    // The cancel row is added outside the scrolling area and so stays in view with a long list.
    // Its item is null, so cancelling gives the script the same answer as closing the sheet
    // without a choice.
    if (withCancel) {
        column.push_back(make<SizedBox>({.height = 10, .child = make<ColoredBox>({.color = Color(0x1F000000)})}));
        column.push_back(bottomMenuRow(Value(), u"取消"_s));
    }
    return make<SafeArea>({.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                  .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                  .children = std::move(column)})});
}

QCoro::Task<Value> bottomMenu(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    const base::List* list = a[0].asList();
    if (!list && !a[0].isNull())
        script::failCall(u"type '"_s + a[0].typeName() + u"' is not a subtype of type 'List<dynamic>'"_s);
    // Null and an empty list end the call with null and show no sheet; a value of another type has
    // already failed above.
    if (!list || list->items().empty()) co_return Value();
    const bool withCancel = truthy(a[1]);
    // The cancel flag also decides whether the sheet can be dismissed or dragged away, so without
    // it the user is held to the rows. The builder keeps its own copy of the items, and additions
    // the script makes to its list while the sheet is open do not reach it.
    auto shown = kit::showModalBottomSheet(
        navigatorContext(*app), {.builder = [items = list->items(), withCancel](
                                                kit::BuildContext&) { return bottomMenuBody(items, withCancel); },
                                 .isDismissible = withCancel,
                                 .enableDrag = withCancel});
    const kit::RouteResult picked = co_await shown;
    co_return valueOfResult(picked);
}

QCoro::Task<Value> showModalBottomSheetT(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    Component* c = a[0].asWeak<Component>();
    if (!c) script::failCall(u"type '"_s + a[0].typeName() + u"' is not a subtype of type 'Component'"_s);
    // The sheet does not own the component. If it is gone when the sheet builds, an empty box is
    // shown in its place.
    std::weak_ptr<Component> weak = c->weak_from_this();
    // The background is fully transparent, so the component itself provides what is seen. One
    // argument governs both dismissing and dragging, and it is off unless the script passes true.
    auto shown = kit::showModalBottomSheet(
        navigatorContext(*app), {.builder = [weak](kit::BuildContext&) -> kit::WidgetRef {
                                     auto shownComponent = weak.lock();
                                     return shownComponent ? shownComponent->builder() : kit::make<kit::SizedBox>();
                                 },
                                 .backgroundColor = kit::Color(0x00000000),
                                 .isDismissible = truthy(a[1]),
                                 .enableDrag = truthy(a[1]),
                                 .isScrollControlled = truthy(a[2])});
    const kit::RouteResult closed = co_await shown;
    co_return valueOfResult(closed);
}

// An item that is not a map has no fields and gives null, which lets popupMenuRow treat plain
// values and maps alike.
Value itemField(const Value& item, const char16_t* key) {
    const base::Map* map = item.asMap();
    return map ? map->value(QStringView(key)) : Value();
}

kit::WidgetRef popupMenuRow(const Value& item, bool anyChecked, const std::function<void()>& onTap) {
    using namespace kit;
    const QString type = base::textForm(itemField(item, u"type"));
    // A divider returns early: it is a line one pixel high that fades out at both ends, and it
    // takes no taps.
    if (type == u"divider")
        return make<Container>(
            {.height = 1.0,
             .margin = EdgeInsets::symmetric(8, 0),
             .decoration = BoxDecoration{.gradient = std::make_shared<LinearGradient>(LinearGradient::Props{
                                             .colors = {Color(0x00000000), Color(0xFF9E9E9E), Color(0x00000000)}})}});
    const Value title = itemField(item, u"title");
    const Value remark = itemField(item, u"remark");
    // Without a "title" the text form of the whole item is shown, so a plain text serves as its
    // own label.
    WidgetRef label =
        make<Text>({.data = title.isNull() ? base::textForm(item) : base::textForm(title),
                    .style = TextStyle{.color = Color(0xFF000000), .fontSize = 15, .fontWeight = FontWeight::w700()}});
    // A remark that is null or has an empty text form adds no second line, and the label stays as
    // it is.
    if (!remark.isNull() && !base::textForm(remark).isEmpty())
        label = make<Column>(
            {.mainAxisSize = MainAxisSize::min,
             .crossAxisAlignment = CrossAxisAlignment::start,
             .children = {label, make<Text>({.data = base::textForm(remark),
                                             .style = TextStyle{.color = Color(0xFF9E9E9E), .fontSize = 12}})}});
    WidgetList parts;
    // The tick is always laid out and merely made transparent when the value is not true, so
    // switching it does not shift the label. Rows of other kinds get an empty box of the same 36
    // pixels when any item is "checked", which keeps all labels in line.
    if (type == u"checked") {
        const bool on = itemField(item, u"value").isBool() && itemField(item, u"value").toBool();
        parts.push_back(make<SizedBox>({.width = 36.0,
                                        .child = make<Icon>({.icon = iconDataFromJson(Value(u"done"_s)),
                                                             .color = on ? Color(0xFF2196F3) : Color(0x00000000)})}));
    } else if (anyChecked) {
        parts.push_back(make<SizedBox>({.width = 36.0}));
    }
    parts.push_back(label);
    const Value enabled = itemField(item, u"enabled");
    // A row is enabled unless "enabled" is exactly false; a missing field or another type leaves
    // it enabled. A disabled row gets an empty tap function, so neither the close nor the script's
    // callback runs.
    const bool on = !(enabled.isBool() && !enabled.toBool());
    return make<InkResponse>(
        {.borderRadius = BorderRadius::circular(8),
         .containedInkWell = true,
         .onTap = on ? onTap : std::function<void()>(),
         .child = make<Padding>({.padding = EdgeInsets::all(4),
                                 .child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = parts})})});
}

// Both values are taken by value because the tap handler that starts this task does not wait for
// it; the coroutine frame has to own them until the script function ends.
QCoro::Task<void> selectLater(Value onSelect, Value item) {
    std::vector<Value> args{std::move(item)};
    co_await callFunction(std::move(onSelect), std::move(args));
}

// Anchored below the component, or above it when less than 150 px are left below.
Value popupMenu(script::CallContext& context, const script::Args& a) {
    // Called only for its check: it fails the routine when no application is running, and the
    // result is not needed.
    appOf(context);
    Component* c = a[0].asWeak<Component>();
    // Null covers three cases at once: the value is no component, the component has no context
    // yet, or what it rendered is not a box that can be measured.
    auto* box = c && c->context ? dynamic_cast<kit::RenderBox*>(c->context->findRenderObject()) : nullptr;
    if (!box) script::failCall(u"The component of popupMenu is not built"_s);
    const base::List* list = a[1].asList();
    // With nothing to show, the script gets null instead of a close function.
    if (!list || list->items().empty()) return {};
    const kit::Offset topLeft = box->localToGlobal({0, 0});
    const kit::Size size = box->size();
    const double windowHeight = kit::MediaQuery::of(*c->context).size.height;
    // This becomes the greatest height of the menu, with 10 pixels kept free at the window's edge.
    // In a window 800 high, a component at 100 with height 40 leaves 800 - 140 - 10 = 650. At 700
    // only 50 would be left, so the space above counts instead: 700 - 10 = 690.
    double available = windowHeight - (topLeft.dy + size.height) - 10;
    if (available < 150) available = topLeft.dy - 10;
    // Worked out over all items beforehand, since a row cannot tell by itself whether another one
    // needs the tick column.
    bool anyChecked = false;
    for (const Value& item : list->items())
        anyChecked = anyChecked || base::textForm(itemField(item, u"type")) == u"checked";
    // With matchWidth the component's width is the upper limit of the menu; without it there is no
    // limit, and the builder below shrinks the menu to its widest row.
    const std::optional<double> width = truthy(a[3]) ? std::optional<double>(size.width) : std::nullopt;
    kit::AttachedOptions options;
    // In window coordinates, because localToGlobal has already converted the corner.
    options.target = kit::Rect::fromLTWH(topLeft.dx, topLeft.dy, size.width, size.height);
    options.preferDirection = kit::PreferDirection::bottomLeft;
    options.onlyOne = true;
    // A menu: the keyboard works it as the mouse does.
    options.takeFocus = true;
    // Everything the builder needs is captured by value, since it is stored in the options and
    // must not depend on this call's locals. The close function comes in as its parameter because
    // the one returned by showAttached does not exist yet.
    options.attachedBuilder = [items = list->items(), onSelect = a[2], anyChecked, width,
                               available](const kit::CloseFunc& close) -> kit::WidgetRef {
        using namespace kit;
        WidgetList rows;
        for (const Value& item : items)
            rows.push_back(popupMenuRow(item, anyChecked, [close, onSelect, item] {
                // The menu is closed before the script's callback starts, so whatever the callback
                // opens does not compete with it. The callback runs as a separate task that the
                // tap does not wait for; a null callback leaves just the closing.
                close();
                if (!onSelect.isNull()) TqNorm::spawn(selectLater(onSelect, item));
            }));
        WidgetRef column = make<Column>(
            {.mainAxisSize = MainAxisSize::min, .crossAxisAlignment = CrossAxisAlignment::start, .children = rows});
        // IntrinsicWidth gives the column the width of its widest row, which is needed here
        // because the constraint below has no upper limit on the width in this case.
        if (!width) column = make<IntrinsicWidth>({.child = column});
        // The card grows with its rows up to the available height, and beyond that the rows scroll
        // inside it.
        return make<Material>(
            {.type = MaterialType::transparency,
             .child = make<Card>(
                 {.elevation = 4.0,
                  .margin = EdgeInsets::symmetric(5, 0),
                  .child = make<ConstrainedBox>(
                      {.constraints = BoxConstraints(0, width.value_or(kInfinity), 0, available),
                       .child = make<SingleChildScrollView>({.padding = EdgeInsets::all(5), .child = column})})})});
    };
    const kit::CloseFunc close = kit::ToastService::instance().showAttached(std::move(options));
    // The script can close the menu itself by calling this function, for example when the page
    // changes under it.
    return Value(base::Ref<base::Function>(new ClosePopup(close)));
}

// On the window's root navigator, with the dialogs' elastic entrance.
QCoro::Task<Value> showElasticDialog(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    Component* c = a[0].asWeak<Component>();
    if (!c) script::failCall(u"type '"_s + a[0].typeName() + u"' is not a subtype of type 'Component'"_s);
    std::weak_ptr<Component> weak = c->weak_from_this();
    // The entrance lasts 550 ms and is drawn by TqNorm around the widget the component builds.
    // Unless the script passes true as the second argument, a tap on the barrier does not close
    // the dialog, and the wait goes on until something pops it.
    auto shown = kit::showGeneralDialog(
        navigatorContext(*app),
        {.pageBuilder = [weak](kit::BuildContext&, const kit::AnimationRef<double>&) -> kit::WidgetRef {
             auto shownComponent = weak.lock();
             return shownComponent ? shownComponent->builder() : kit::make<kit::SizedBox>();
         },
         .barrierDismissible = truthy(a[1]),
         .barrierLabel = u"Dismiss"_s,
         .transitionDuration = std::chrono::milliseconds(550),
         .transitionBuilder =
             [](kit::BuildContext& context, const kit::AnimationRef<double>& animation, const kit::WidgetRef& child) {
                 return TqNorm::buildDialogTransitions(context, animation, child);
             },
         .useRootNavigator = true});
    const kit::RouteResult closed = co_await shown;
    co_return valueOfResult(closed);
}

// Null and values that are no DateTime take the fallback, so a limit of the wrong type is ignored
// instead of failing the call.
script::DateTime::Fields dateFields(const Value& v, const script::DateTime::Fields& fallback) {
    const auto* d = v.asObject<script::DateTime>();
    return d ? d->fields() : fallback;
}

// The fields below the minute keep the defaults of Fields. When the fields give no valid moment,
// the result is null.
Value localDateTime(const QDate& date, int hour, int minute) {
    script::DateTime::Fields f;
    f.year = date.year();
    f.month = date.month();
    f.day = date.day();
    f.hour = hour;
    f.minute = minute;
    const std::optional<std::int64_t> micros = script::DateTime::microsFromFields(f, false);
    return micros ? script::DateTime::make(*micros, false) : Value();
}

QDate dateOf(const script::DateTime::Fields& f) {
    return QDate(static_cast<int>(f.year), static_cast<int>(f.month), static_cast<int>(f.day));
}

// The kind decides which pickers appear: date shows only the date picker, time only the time
// picker, and any other kind shows the date picker and then the time picker. Cancelling either one
// gives back the initial value, not null, so a script cannot tell a cancel from choosing the same
// moment again.
QCoro::Task<Value> dateTimeSelect(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    DateTimeType kind = DateTimeType::date;
    // A kind that is not text is treated as not given and means date; a text that names no kind
    // fails the call.
    if (a[0].isString()) {
        const std::optional<DateTimeType> named = dateTimeTypeFromJson(a[0]);
        if (!named) script::failCall(u"Invalid argument(s): "_s + a[0].toString() + u" is no date-time kind"_s);
        kind = *named;
    }
    const Value now = script::DateTime::make(context.clock().nowUs(), false);
    // The current time stands in when the script gives no DateTime. This value sets where the
    // pickers start and is also the answer on cancel.
    const Value initial = a[1].asObject<script::DateTime>() ? a[1] : now;
    script::DateTime::Fields earliestDefault;
    script::DateTime::Fields latestDefault;
    // Without a limit from the script, dates up to 31 December 2049 can be picked.
    latestDefault.year = 2049;
    latestDefault.month = 12;
    latestDefault.day = 31;
    const script::DateTime::Fields start = dateFields(initial, {});
    kit::BuildContext& c = navigatorContext(*app);
    QDate date = QDate::currentDate();
    if (kind != DateTimeType::time) {
        const kit::DatePickerOptions dates{.initialDate = dateOf(start),
                                           .firstDate = dateOf(dateFields(a[2], earliestDefault)),
                                           .lastDate = dateOf(dateFields(a[3], latestDefault))};
        const kit::RouteResult picked = co_await kit::showDatePicker(c, dates);
        const auto* chosen = std::any_cast<QDate>(&picked);
        if (!chosen) co_return initial;
        date = *chosen;
        // A date on its own comes back as midnight of that day; the time of the initial value is
        // dropped.
        if (kind == DateTimeType::date) co_return localDateTime(date, 0, 0);
    } else {
        // For a time alone the day is today by the script's clock, even when the initial value
        // lies on another day.
        date = dateOf(dateFields(now, {}));
    }
    const kit::TimePickerOptions times{.initialTime = {static_cast<int>(start.hour), static_cast<int>(start.minute)},
                                       .locale = kit::Locale{u"zh"_s, QString()}};
    const kit::RouteResult time = co_await kit::showTimePicker(c, times);
    const auto* chosen = std::any_cast<kit::TimeOfDay>(&time);
    // Cancelling the second picker also discards the date chosen in the first.
    if (!chosen) co_return initial;
    // With the initial value 2024-05-06 07:08, picking 10 May and then 09:30 gives 2024-05-10
    // 09:30.
    co_return localDateTime(date, chosen->hour, chosen->minute);
}

Value colorFromColorTypeRoutine(script::CallContext& context, const script::Args& a) {
    std::shared_ptr<AppT> app = appOf(context);
    // Null is sorted out before the lookup, and both null and an unknown name fail. Since the
    // parameter defaults to null, leaving the kind out fails as well.
    const std::optional<EColorType> kind = a[0].isNull() ? std::nullopt : eColorTypeFromJson(a[0]);
    if (!kind) script::failCall(u"Invalid argument(s): "_s + base::textForm(a[0]) + u" is no colour kind"_s);
    std::optional<kit::Color> custom;
    // A second argument that does not read as a colour is passed on as "no custom colour" and
    // raises no error.
    if (const auto colour = script::colourArgb(a[1])) custom = kit::Color(*colour);
    return script::Color::make(colorFromColorType(navigatorContext(*app), *kind, custom).value);
}

// Only null takes the fallback: an empty text is kept, so a script can blank out a title on
// purpose.
QString textArg(const Value& v, const QString& fallback) {
    return v.isNull() ? fallback : (v.isString() ? v.toString() : base::textForm(v));
}

// Unlike truthy, this keeps the default for anything but a boolean, which matters for the switches
// whose default is true, such as cancelling and selecting all.
bool switchArg(const Value& v, bool fallback) {
    return v.isBool() ? v.toBool() : fallback;
}

// Positions 2 and 5 are the initial and the hint text; 10 and 13 allow cancelling and select all on focus; 11 and
// 12 allow several lines and the empty text. The keyboard is named as in component documents ("number", "phone");
// any other value asks for the plain text keyboard.
QCoro::Task<Value> showInputDialog(script::CallContext& context, script::Args a) {
    std::shared_ptr<AppT> app = appOf(context);
    InputDialogOptions options;
    options.data = textArg(a[1], QString());
    options.quickInputTitle = textArg(a[3], u"便捷输入"_s);
    options.hintText = textArg(a[4], QString());
    options.keyboardType = textInputTypeFromJson(a[5]).value_or(kit::TextInputType::text());
    options.confirmTitle = textArg(a[6], u"确定"_s);
    options.cancelTitle = textArg(a[7], u"取消"_s);
    // Without a whole number the limit stays at the default of InputDialogOptions.
    if (a[8].isInt()) options.maxLength = static_cast<int>(a[8].toInt());
    options.allowCancel = switchArg(a[9], true);
    options.allowMultiline = switchArg(a[10], false);
    options.allowNullText = switchArg(a[11], false);
    options.autoSelectAll = switchArg(a[12], true);
    kit::BuildContext& shownOn = navigatorContext(*app);
    const QString hint = textArg(a[0], u"请输入内容"_s);
    // The quick inputs go through unconverted. The options and the hint are locals of this
    // coroutine and so last until the dialog has closed.
    const std::optional<QString> text = co_await TqNorm::showInputDialog(shownOn, a[2], hint, options);

    // No text becomes null, while an empty text that was entered stays an empty text, so the
    // script can tell the two apart.
    co_return text ? Value(*text) : Value();
}

// In the order they are registered, before the static table.
const script::RoutineDef kBound[] = {
    {"pagePush", "dynamic target, [dynamic arguments = null]", nullptr, pagePush},
    {"pagePushAndClose", "dynamic target, [dynamic arguments = null, dynamic removeAll = true]", nullptr,
     pagePushAndClose},
    {"pagePop", "[dynamic result = null, dynamic enclosing = false]", pagePop},
    {"pageCanPop", "[dynamic enclosing = false]", pageCanPop},
    {"bottomMenu", "dynamic items, [dynamic withCancel = false]", nullptr, bottomMenu},
    {"popupMenu", "dynamic component, dynamic items, dynamic onSelect, [dynamic matchWidth = false]", popupMenu},
    {"bM", "dynamic items, [dynamic withCancel = false]", nullptr, bottomMenu},
    {"showModalBottomSheetT", "dynamic component, [dynamic dismissible = false, dynamic scrollControlled = false]",
     nullptr, showModalBottomSheetT},
    {"showElasticDialog", "dynamic component, [dynamic dismissible = false]", nullptr, showElasticDialog},
    {"showInputDialog",
     "[dynamic title = null, dynamic text = null, dynamic quickInputs = null, dynamic quickInputTitle = null, "
     "dynamic hint = null, dynamic keyboardType = null, dynamic confirm = null, dynamic cancel = null, "
     "dynamic maxLength = null, dynamic allowCancel = null, dynamic multiline = null, dynamic allowEmpty = null, "
     "dynamic selectAll = null]",
     nullptr, showInputDialog},
    {"dateTimeSelect", "[dynamic kind = null, dynamic initial = null, dynamic earliest = null, dynamic latest = null]",
     nullptr, dateTimeSelect},
    {"dS", "[dynamic kind = null, dynamic initial = null, dynamic earliest = null, dynamic latest = null]", nullptr,
     dateTimeSelect},
    {"colorFromColorType", "[dynamic kind = null, dynamic custom = null]", colorFromColorTypeRoutine},
};

} // namespace

// Built on the first call and then shared. The functions hold no application: each call finds its
// own through the call context, so one table serves every application.
const std::vector<std::pair<QString, Value>>& appBoundRoutines() {
    static const std::vector<std::pair<QString, Value>> table = [] {
        std::vector<std::pair<QString, Value>> out;
        for (const script::RoutineDef& def : kBound) {
            const QString n = QString::fromLatin1(def.name);
            // The signature text fixes the argument positions, so for pagePush `a[0]` is the
            // target and `a[1]` the arguments; changing one means changing the other. A row fills
            // either the plain function or the coroutine and leaves the other null. The short
            // names bM and dS get function objects of their own over the same implementations as
            // bottomMenu and dateTimeSelect.
            out.emplace_back(n, Value(base::Ref<base::Function>(new script::HostFunction(
                                    n, script::Signature(def.signature), def.sync, def.async))));
        }
        return out;
    }();
    return table;
}
