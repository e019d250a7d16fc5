#include "script/eval/UiRoutines.h"

#include "base/TextForm.h"
#include "engine/Component.h"
#include "engine/VarnAppLink.h"
#include "engine/VarnToast.h"
#include "engine/view/Bubble.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "script/lib/DateTime.h"

#include <QtCore/QUrl>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

QCoro::Task<Value> tipsBox(script::CallContext&, script::Args a) {
    QStringList labels{u"取消"_s, u"确定"_s};
    if (!a[1].isNull()) {
        const base::List* list = a[1].asList();
        if (!list) script::failCall(u"type '"_s + a[1].typeName() + u"' is not a subtype of type 'List<String>?'"_s);
        labels.clear();
        for (const Value& label : *list) {
            if (!label.isString())
                script::failCall(u"type '"_s + label.typeName() + u"' is not a subtype of type 'String'"_s);
            labels << label.toString();
        }
    }
    const QString title = a[2].isString() ? a[2].toString() : base::textForm(a[2]);
    const QString pressed = co_await TqNorm::showDialog(base::textForm(a[0]), labels, std::nullopt, title);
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

Value loadingUpdate(script::CallContext&, const script::Args& a) {
    std::optional<double> progress;
    if (a[1].isInt() || a[1].isDouble())
        progress = a[1].toDouble();
    else if (!a[1].isNull())
        script::failCall(u"type '"_s + a[1].typeName() + u"' is not a subtype of type 'double?'"_s);
    const std::optional<double> shown = VarnToast::loadingUpdate(loadingOf(a[0]), progress);
    return shown ? Value(*shown) : Value();
}

Component* componentArg(const Value& v) {
    return v.asWeak<Component>();
}

Value stringTranslate(script::CallContext&, const script::Args& a) {
    const QString text = a[1].isString() ? a[1].toString() : base::textForm(a[1]);
    const Component* c = componentArg(a[0]);
    return Value(c ? c->translate(text) : text);
}

Value isVarnAppLink(script::CallContext&, const script::Args& a) {
    if (a[0].isNull()) script::failCall(u"Null check operator used on a null value"_s);
    const QString text = a[0].isString() ? a[0].toString() : base::textForm(a[0]);
    if (!QUrl(text, QUrl::StrictMode).isValid()) script::failCall(u"FormatException: Invalid URI: "_s + text);
    return Value(VarnAppLink::parse(text).has_value());
}

Value showArrowBubble(script::CallContext&, const script::Args& a) {
    Component* c = componentArg(a[0]);
    if (!c || !c->context) script::failCall(u"The component is not on screen"_s);
    ArrowBubbleOptions options;
    options.groupKey = u"VarnTips"_s;
    if (a[2].isInt()) options.backgroundColor = kit::Color(static_cast<std::uint32_t>(a[2].toInt()));
    if (const auto* colour = a[2].asObject<script::Color>()) options.backgroundColor = kit::Color(colour->argb());
    const Value content = a[1];
    Bubble::showArrowBubble(
        [content](const Bubble::CloseFunc&) -> kit::WidgetRef {
            if (Component* shown = componentArg(content)) return shown->builder();
            return kit::make<kit::Text>({.data = base::textForm(content)});
        },
        *c->context, options);
    return {};
}

const script::RoutineDef kUi[] = {
    {"tipsBox", "dynamic content, [dynamic buttons = null, dynamic title = '塔默生意']", nullptr, tipsBox},
    {"loadingShow", "[dynamic text = '请稍候']", loadingShow},
    {"loadingClose", "dynamic handle", loadingClose},
    {"loadingUpdate", "dynamic handle, dynamic progress", loadingUpdate},
    {"stringTranslate", "dynamic component, dynamic text", stringTranslate},
    {"isVarnAppLink", "dynamic text", isVarnAppLink},
    {"showArrowBubble", "dynamic component, dynamic content, [dynamic background = 4292143860]", showArrowBubble},
};

} // namespace

std::span<const script::RoutineDef> uiRoutineDefs() {
    return kUi;
}
