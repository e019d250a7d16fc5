#include "AppDriver.h"

#include "engine/AppT.h"
#include "engine/Component.h"
#include "engine/ForLaYouT.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Routes.h"
#include "kit/rendering/RenderObject.h"

using namespace Qt::Literals::StringLiterals;

namespace {

kit::Offset centre(const kit::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

std::optional<DriveStep> typeStep(const QString& value) {
    const qsizetype eq = value.indexOf(u'=');
    if (eq <= 0) return std::nullopt;
    return DriveStep{value.left(eq), value.mid(eq + 1)};
}

namespace {

// The copy of a list template's component in one row: "ALIAS:ROW".
Component* inRow(AppT& app, const QString& alias, std::int64_t row) {
    Component* c = app.componentByAlias(alias);
    if (!c) return nullptr;
    for (auto up = c->parent.lock(); up; up = up->parent.lock()) {
        auto* list = dynamic_cast<ForLaYouT*>(up.get());
        if (!list) continue;
        const auto found = list->cloneMap.find(row);
        return found == list->cloneMap.end() ? nullptr : found->second.nexus.get(alias).asWeak<Component>();
    }
    return nullptr;
}

} // namespace

Component* findComponent(AppT& app, const QString& name) {
    bool numeric = false;
    if (const qsizetype colon = name.lastIndexOf(u':'); colon > 0) {
        const std::int64_t row = name.mid(colon + 1).toLongLong(&numeric);
        if (numeric) return inRow(app, name.left(colon), row);
    }
    const qint64 id = name.toLongLong(&numeric);
    if (numeric) return app.componentById(id);
    if (name.startsWith(u"cpe"_s)) {
        const qint64 cpe = name.mid(3).toLongLong(&numeric);
        if (numeric) return app.componentById(cpe);
    }
    return app.componentByAlias(name);
}

std::optional<kit::Rect> viewRect(const Component& c) {
    if (!c.context || !c.context->mounted()) return std::nullopt;
    auto* box = dynamic_cast<kit::RenderBox*>(c.context->findRenderObject());
    if (!box) return std::nullopt;
    return box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
}

bool onCoveredRoute(const Component& c) {
    if (!c.context) return false;
    const auto* scope = c.context->getInheritedWidgetOfExactType<kit::ModalScope>();
    return scope && scope->props.route && !scope->props.route->isCurrent();
}

bool readyFor(AppT& app, const DriveStep& step) {
    Component* c = findComponent(app, step.name);
    return c && viewRect(*c) && !onCoveredRoute(*c);
}

AppDriver::AppDriver(kit::OffscreenHost& host, Line line, std::function<void()> frame)
    : host_(host)
    , line_(std::move(line))
    , frame_(std::move(frame)) {}

bool hidesItsText(Component& c) {
    return c.getValue(u"obscureText"_s).toBool() || c.getValue(u"isInputPwd"_s).toBool();
}

void AppDriver::run(AppT& app, const DriveStep& step) {
    if (step.typed)
        type(app, step.name, *step.typed);
    else
        tap(app, step.name);
}

void AppDriver::tap(AppT& app, const QString& name) {
    Component* c = findComponent(app, name);
    if (!c) {
        line_(u"tap: "_s + name + u" not found"_s);
        return;
    }
    const auto r = viewRect(*c);
    if (!r || onCoveredRoute(*c)) {
        line_(u"tap: "_s + name + (r ? u" is covered by another page"_s : u" is not shown"_s));
        return;
    }
    const kit::Offset at = centre(*r);
    line_(u"tap: "_s + name + u" at (%1, %2)"_s.arg(at.dx).arg(at.dy));
    host_.tap(at);
}

void AppDriver::type(AppT& app, const QString& name, const QString& text) {
    Component* c = findComponent(app, name);
    // The item row's input fills the row's value side, which its centre falls in.
    static const QStringList typable{u"TextFieldT"_s,      u"TextFieldItemT"_s,       u"SearchBoxT"_s,
                                     u"WItemTextFieldT"_s, u"AdminLoginTextFieldT"_s, u"AdminDialogTextFieldT"_s,
                                     u"TQSearcherBoxExT"_s};
    if (!c || !typable.contains(c->componentType)) {
        line_(u"type: "_s + name + (c ? u" is a "_s + c->componentType + u", not a text field"_s : u" not found"_s));
        return;
    }
    const auto r = viewRect(*c);
    if (!r || onCoveredRoute(*c)) {
        line_(u"type: "_s + name + (r ? u" is covered by another page"_s : u" is not shown"_s));
        return;
    }
    const bool hidden = hidesItsText(*c);
    line_(u"type: "_s + name + (hidden ? u" (hidden)"_s : u" \""_s + text + u"\""_s));
    host_.tap(centre(*r));
    frame_();
    for (const char32_t cp : text.toUcs4()) {
        host_.sendKey(0, QString::fromUcs4(&cp, 1));
        frame_();
    }
}
