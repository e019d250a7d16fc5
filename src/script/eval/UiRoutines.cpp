/*
 * Implements the host functions through which scripts show dialogs, loading overlays, bubbles and
 * guidance masks, scroll to a component, drop the focus, translate text and test links. Arguments
 * arrive as dynamic values, and the routines check or convert them themselves, failing the call
 * with a type message where a value does not fit. The routines that wait for the user or for a
 * script callback are coroutines; the others return at once. What a script must close later goes
 * back to it as a handle object or a function. The table at the end ties the names and parameter
 * lists to the code.
 */
#include "script/eval/UiRoutines.h"

#include "base/TextForm.h"
#include "base/routines/DateTime.h"
#include "engine/AppT.h"
#include "engine/Component.h"
#include "engine/ComponentTree.h"
#include "engine/VarnAppLink.h"
#include "engine/VarnToast.h"
#include "engine/view/Bubble.h"
#include "kit/focus/Focus.h"
#include "kit/navigation/Overlay.h"
#include "kit/rendering/RenderObject.h"
#include "kit/scroll/Scrollable.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/CoachMark.h"
#include "norm/TqNorm.h"
#include "script/eval/AppScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"

#include <QtCore/QUrl>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

QCoro::Task<Value> tipsBox(script::CallContext&, script::Args a) {
    QStringList labels{u"取消"_s, u"确定"_s};
    if (!a[1].isNull()) {
        const base::List* list = a[1].asList();
        if (!list) script::failCall(u"type '"_s + a[1].typeName() + u"' is not a subtype of type 'List<String>?'"_s);
        // A list from the script replaces both default buttons, so an empty list passes no labels
        // at all.
        labels.clear();
        for (const Value& label : *list) {
            if (!label.isString())
                script::failCall(u"type '"_s + label.typeName() + u"' is not a subtype of type 'String'"_s);
            labels << label.toString();
        }
    }
    const QString title = a[2].isString() ? a[2].toString() : base::textForm(a[2]);
    const QString message = base::textForm(a[0]);
    const std::optional<std::vector<int>> noDelays;
    // The script's call stays suspended here until the dialog gives its answer, and that text is
    // the call's result.
    const QString pressed = co_await TqNorm::showDialog(message, labels, noDelays, title);
    co_return Value(pressed);
}

// A loading overlay as scripts hold it.
class LoadingHandle final : public base::HostObject {
public:
    explicit LoadingHandle(ToastWaitRef data)
        : data(std::move(data)) {}
    QString typeName() const override { return u"ToastWaitData"_s; }
    const ToastWaitRef data;
};

// The reference points into the handle object, so it holds only while the handle lives; the
// callers use it within the call whose argument it came from.
const ToastWaitRef& loadingOf(const Value& v) {
    const auto* handle = v.asObject<LoadingHandle>();
    if (!handle) script::failCall(u"type '"_s + v.typeName() + u"' is not a subtype of type 'ToastWaitData'"_s);
    return handle->data;
}

Value loadingShow(script::CallContext&, const script::Args& a) {
    const QString text = a[0].isString() ? a[0].toString() : base::textForm(a[0]);
    return Value(base::Ref<base::HostObject>(new LoadingHandle(VarnToast::loadingShow(text))));
}

Value loadingClose(script::CallContext&, const script::Args& a) {
    VarnToast::loadingClose(loadingOf(a[0]));
    return {};
}

// An integer or a double sets the progress, null passes none, and other types fail the call. The
// script gets back the number that loadingUpdate returns, or null when it returns none.
Value loadingUpdate(script::CallContext&, const script::Args& a) {
    std::optional<double> progress;
    if (a[1].isInt() || a[1].isDouble())
        progress = a[1].toDouble();
    else if (!a[1].isNull())
        script::failCall(u"type '"_s + a[1].typeName() + u"' is not a subtype of type 'double?'"_s);
    const std::optional<double> shown = VarnToast::loadingUpdate(loadingOf(a[0]), progress);
    return shown ? Value(*shown) : Value();
}

// Only an actual false counts as false: null, 0 and an empty string are all true here. A null
// shape argument to showLeadMask therefore gives a rectangle.
bool truthyArg(const Value& v) {
    return !v.isBool() || v.toBool();
}

Component* componentArg(const Value& v) {
    return v.asWeak<Component>();
}

Value stringTranslate(script::CallContext&, const script::Args& a) {
    const QString text = a[1].isString() ? a[1].toString() : base::textForm(a[1]);
    const Component* c = componentArg(a[0]);
    // Without a component there is nothing to translate with, so the text comes back unchanged
    // instead of failing the call.
    return Value(c ? c->translate(text) : text);
}

Value isVarnAppLink(script::CallContext&, const script::Args& a) {
    if (a[0].isNull()) script::failCall(u"Null check operator used on a null value"_s);
    const QString text = a[0].isString() ? a[0].toString() : base::textForm(a[0]);
    // A malformed address fails the call, so a result of false means a valid address that does not
    // parse as an app link.
    if (!QUrl(text, QUrl::StrictMode).isValid()) script::failCall(u"FormatException: Invalid URI: "_s + text);
    return Value(VarnAppLink::parse(text).has_value());
}

Value showArrowBubble(script::CallContext&, const script::Args& a) {
    Component* c = componentArg(a[0]);
    if (!c || !c->context) script::failCall(u"The component is not on screen"_s);
    ArrowBubbleOptions options;
    options.groupKey = u"VarnTips"_s;
    // The option keeps its own default when the argument yields no colour.
    if (const auto colour = script::colourArgb(a[2])) options.backgroundColor = kit::Color(*colour);
    const Value content = a[1];
    Bubble::showArrowBubble(
        [content](const Bubble::CloseFunc&) -> kit::WidgetRef {
            if (Component* shown = componentArg(content)) return shown->builder();
            return kit::make<kit::Text>({.data = base::textForm(content)});
        },
        *c->context, options);
    return {};
}

Component& componentOf(const Value& v) {
    Component* c = componentArg(v);
    if (!c) script::failCall(u"type '"_s + v.typeName() + u"' is not a subtype of type 'Component'"_s);
    return *c;
}

// The cases differ on purpose for callers: a value that is no component fails, a component without
// a context is passed over silently, and one on screen but outside a scrollable region fails.
Value ensureVisible(script::CallContext&, const script::Args& a) {
    Component& c = componentOf(a[0]);
    if (!a[1].isInt() && !a[1].isNull())
        script::failCall(u"type '"_s + a[1].typeName() + u"' is not a subtype of type 'int'"_s);
    if (!c.context) return {};
    kit::EnsureVisibleOptions options;
    // Milliseconds; null takes the same 300 as the default in the routine table.
    options.duration = std::chrono::milliseconds(a[1].isInt() ? a[1].toInt() : 300);
    const std::int64_t policy = a[2].isInt() ? a[2].toInt() : 0;
    // 1 keeps the start visible, 2 the end; every other number, and any argument that is not an
    // integer, means explicit alignment.
    options.alignmentPolicy = policy == 1   ? kit::ScrollPositionAlignmentPolicy::keepVisibleAtStart
                              : policy == 2 ? kit::ScrollPositionAlignmentPolicy::keepVisibleAtEnd
                                            : kit::ScrollPositionAlignmentPolicy::explicitAlignment;
    options.nearestOnly = true;
    if (!kit::Scrollable::maybeOf(*c.context)) script::failCall(u"The component lies in no scrollable region"_s);
    kit::Scrollable::ensureVisible(*c.context, options);
    return {};
}

// The focus goes from whichever field of the calling application's view holds it.
Value unFocus(script::CallContext& context, const script::Args&) {
    std::shared_ptr<AppT> app = runningApp(context);
    // A context without a running application, or an application without a root context, leaves
    // the focus alone.
    kit::FocusManager* focus = app && app->rootContext ? kit::FocusManagerScope::maybeOf(*app->rootContext) : nullptr;
    if (focus && focus->primaryFocus()) focus->primaryFocus()->unfocus();
    return {};
}

// A missing key or a value that is not a number gives no side, so the text is placed by the
// remaining ones.
std::optional<double> sideOf(const base::Map& map, const char16_t* key) {
    const Value v = map.value(QStringView(key));
    if (v.isInt() || v.isDouble()) return v.toDouble();
    return std::nullopt;
}

// A close operation of a guidance mask as scripts hold it.
Value closeFunction(std::shared_ptr<CoachMark> mark) {
    class Close final : public base::Function {
    public:
        explicit Close(std::shared_ptr<CoachMark> mark)
            : mark_(std::move(mark)) {}
        Value call(std::span<const Value>, const base::Map*) override {
            mark_->close();
            return {};
        }
        QString textForm() const override { return u"Closure: () => void"_s; }

    private:
        // Shared ownership keeps the mask object alive for as long as the script holds the
        // function.
        std::shared_ptr<CoachMark> mark_;
    };
    return Value(base::Ref<base::Function>(new Close(std::move(mark))));
}

// A built component's laid-out box and the box of its application's root view, or nulls.
struct MarkTarget {
    Component* component = nullptr;
    kit::RenderBox* box = nullptr;
    kit::RenderBox* root = nullptr;
};
// Gives all three pointers or none, so a caller needs to test only the box before using the
// component and the root.
MarkTarget markTargetOf(const Value& v) {
    MarkTarget t{.component = componentArg(v)};
    AppT* app = t.component ? componentGetApp(t.component) : nullptr;
    if (!app || !app->rootContext || !t.component->context) return {};
    t.box = dynamic_cast<kit::RenderBox*>(t.component->context->findRenderObject());
    t.root = dynamic_cast<kit::RenderBox*>(app->rootContext->findRenderObject());
    return t.box && t.root ? t : MarkTarget{};
}

// Runs in two stages around a script callback: the callback receives the component's edges and
// answers with the sides for the text, then the mask opens with a hole over the component. The
// result is a close function, or null when the component has no laid-out box at either stage or
// the callback returns null.
QCoro::Task<Value> showLeadMask(script::CallContext& context, script::Args a) {
    // Called for its check alone: the reference is not kept, because the component may go while
    // the callback runs.
    componentOf(a[0]);
    if (!a[1].isString()) script::failCall(u"type '"_s + a[1].typeName() + u"' is not a subtype of type 'String'"_s);
    auto mark = std::make_shared<CoachMark>(kit::Color(0xB2212121));
    MarkTarget target = markTargetOf(a[0]);
    if (!target.box) co_return Value();
    const kit::Offset topLeft = target.box->localToGlobal({0, 0}, target.root);
    const kit::Size size = target.box->size();
    // Right and bottom are coordinates in the root view, not distances from its far edges: a box
    // of 80 by 40 at left 20, top 100 gives right 100 and bottom 140.
    std::vector<Value> args{Value::map({{Value(u"top"_s), Value(topLeft.dy)},
                                        {Value(u"left"_s), Value(topLeft.dx)},
                                        {Value(u"right"_s), Value(topLeft.dx + size.width)},
                                        {Value(u"bottom"_s), Value(topLeft.dy + size.height)}})};
    const Value placed = co_await context.callFunction(a[2], std::move(args));
    if (placed.isNull()) co_return Value();
    // Points into the map that placed holds, so placed must outlive the reads of the sides below.
    const base::Map* sides = placed.asMap();
    if (!sides) script::failCall(u"type '"_s + placed.typeName() + u"' is not a subtype of type 'Map?'"_s);
    // The component may have moved or gone while the placement ran.
    target = markTargetOf(a[0]);
    if (!target.box) co_return Value();
    kit::WidgetList children{kit::make<kit::Positioned>(
        {.left = sideOf(*sides, u"left"),
         .top = sideOf(*sides, u"top"),
         .right = sideOf(*sides, u"right"),
         .bottom = sideOf(*sides, u"bottom"),
         .child = kit::make<kit::Text>({.data = a[1].toString(),
                                        .style = kit::TextStyle{.color = kit::Color(0xFFFFFFFF),
                                                                .fontSize = 24,
                                                                .fontStyle = kit::FontStyle::italic}})})};
    // The mask covers the window's overlay: the hole is placed in its coordinates.
    kit::BuildContext& at = *target.component->context;
    kit::OverlayState* overlay = kit::Overlay::maybeOf(at, true);
    auto* overlayBox = overlay ? dynamic_cast<kit::RenderBox*>(overlay->context().findRenderObject()) : nullptr;
    // Measured against the overlay, unlike the edges given to the callback. If the root view sits
    // at (50, 30) in the overlay, unscaled, a component at (20, 100) in the root has its hole at
    // (70, 130).
    const kit::Offset origin = target.box->localToGlobal({0, 0}, overlayBox);
    const kit::Size shown = target.box->size();
    mark->show(std::move(children), kit::Rect::fromLTWH(origin.dx, origin.dy, shown.width, shown.height),
               truthyArg(a[3]) ? kit::BoxShape::rectangle : kit::BoxShape::circle, {}, at);
    co_return closeFunction(mark);
}

// Functions read their arguments by position, so a parameter list and the a[n] indices of its
// function must change together. Coroutines go in the last column, with null in the place of the
// direct function. The default bubble background 4292143860 is 0xFFD4EAF4, an opaque light blue.
const script::RoutineDef kUi[] = {
    {"tipsBox", "dynamic content, [dynamic buttons = null, dynamic title = '塔默生意']", nullptr, tipsBox},
    {"loadingShow", "[dynamic text = '请稍候']", loadingShow},
    {"loadingClose", "dynamic handle", loadingClose},
    {"loadingUpdate", "dynamic handle, dynamic progress", loadingUpdate},
    {"stringTranslate", "dynamic component, dynamic text", stringTranslate},
    {"isVarnAppLink", "dynamic text", isVarnAppLink},
    {"ensureVisible", "dynamic component, [dynamic duration = 300, dynamic alignment = 0]", ensureVisible},
    {"unFocus", "", unFocus},
    {"showLeadMask",
     "dynamic component, dynamic text, dynamic placement, [dynamic rectangle = true, dynamic unused = null]", nullptr,
     showLeadMask},
    {"showArrowBubble", "dynamic component, dynamic content, [dynamic background = 4292143860]", showArrowBubble},
};

} // namespace

std::span<const script::RoutineDef> uiRoutineDefs() {
    return kUi;
}
