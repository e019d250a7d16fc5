#include "AppDriver.h"

#include "component/staticConst/Icons.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/Component.h"
#include "engine/ForLaYouT.h"
#include "engine/PageT.h"
#include "kit/focus/Focus.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/BackKey.h"
#include "kit/navigation/Routes.h"
#include "kit/popup/ToastService.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/AutoSizeText.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

#include <QtGui/QKeySequence>

using namespace Qt::Literals::StringLiterals;

namespace {

kit::Offset centre(const kit::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The components that take typing: a field, or a row or box around one whose centre falls in it.
bool isTypable(const Component& c) {
    static const QStringList typable{u"TextFieldT"_s,      u"TextFieldItemT"_s,       u"SearchBoxT"_s,
                                     u"WItemTextFieldT"_s, u"AdminLoginTextFieldT"_s, u"AdminDialogTextFieldT"_s,
                                     u"TQSearcherBoxExT"_s};
    return typable.contains(c.componentType);
}

// Whether an editable text inside the element holds the keyboard focus: where typed keys go.
bool holdsFocus(const kit::Element& element) {
    if (const auto* editable = dynamic_cast<const kit::EditableText*>(&element.widget());
        editable && editable->props.focusNode && editable->props.focusNode->hasPrimaryFocus())
        return true;
    bool found = false;
    element.visitChildren([&found](kit::Element& child) { found = found || holdsFocus(child); });
    return found;
}

} // namespace

std::optional<DriveStep> typeStep(const QString& value) {
    const qsizetype eq = value.indexOf(u'=');
    if (eq <= 0) return std::nullopt;
    return DriveStep{value.left(eq), value.mid(eq + 1)};
}

namespace {

// The copy of a list template's component in one row, "ALIAS:ROW", or in a row of a list inside a row,
// "ALIAS:ROW:ROW" (the outer list's row first): the rows of the lists around the template, nearest last.
Component* inRows(AppT& app, const QString& alias, const std::vector<std::int64_t>& rows) {
    Component* c = app.componentByAlias(alias);
    if (!c) return nullptr;
    std::vector<ForLaYouT*> lists;
    for (auto up = c->parent.lock(); up && lists.size() < rows.size(); up = up->parent.lock())
        if (auto* list = dynamic_cast<ForLaYouT*>(up.get())) lists.insert(lists.begin(), list);
    if (lists.size() != rows.size()) return nullptr;
    // Each inner list is reached through the copy of its template in the row of the list around it.
    ForLaYouT* list = lists.front();
    for (std::size_t i = 0;; ++i) {
        const auto found = list->cloneMap.find(rows[i]);
        if (found == list->cloneMap.end()) return nullptr;
        const base::Value& nexus = found->second.nexus;
        if (i + 1 == rows.size()) return nexus.get(alias).asWeak<Component>();
        const ForLaYouT* inner = lists[i + 1];
        list = dynamic_cast<ForLaYouT*>(
            nexus.get(u"cpe"_s + QString::number(inner->componentId.value_or(0))).asWeak<Component>());
        if (!list) return nullptr;
    }
}

} // namespace

Component* findComponent(AppT& app, const QString& name) {
    bool numeric = false;
    if (const QStringList parts = name.split(u':'); parts.size() > 1 && !parts.front().isEmpty()) {
        std::vector<std::int64_t> rows;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            rows.push_back(parts[i].toLongLong(&numeric));
            if (!numeric) break;
        }
        if (numeric) return inRows(app, parts.front(), rows);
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

namespace {

// The rectangle of the last element on screen whose widget `matches` (the topmost: later routes come later).
std::optional<kit::Rect> lastShown(const kit::OffscreenHost& host,
                                   const std::function<bool(const kit::Widget&)>& matches) {
    std::optional<kit::Rect> found;
    host.visitAll([&](kit::Element& e) {
        if (!matches(e.widget())) return true;
        auto* box = dynamic_cast<kit::RenderBox*>(e.findRenderObject());
        if (!box || !box->attached()) return true;
        const kit::Rect r = box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
        if (r.width() > 0 && r.height() > 0) found = r;
        return true;
    });
    return found;
}

} // namespace

std::optional<kit::Rect> textRect(const kit::OffscreenHost& host, const QString& label) {
    // A plain text, or an auto-sized one (every text component), showing the label.
    return lastShown(host, [&label](const kit::Widget& w) {
        if (typeid(w) == typeid(kit::Text)) return static_cast<const kit::Text&>(w).props.data == label;
        return typeid(w) == typeid(kit::AutoSizeText) && static_cast<const kit::AutoSizeText&>(w).props.data == label;
    });
}

std::optional<kit::Rect> iconRect(const kit::OffscreenHost& host, const QString& name) {
    const std::optional<kit::IconData> wanted = iconDataFromJson(base::Value(name));
    if (!wanted) return std::nullopt;
    return lastShown(host, [&wanted](const kit::Widget& w) {
        return typeid(w) == typeid(kit::Icon) && static_cast<const kit::Icon&>(w).props.icon == *wanted;
    });
}

bool readyFor(kit::OffscreenHost& host, AppT& app, const DriveStep& step) {
    if (!step.typed && step.name.startsWith(kKeyPrefix)) return true;
    if (!step.typed && step.name.startsWith(kTextPrefix))
        return textRect(host, step.name.mid(kTextPrefix.size())).has_value();
    if (!step.typed && step.name.startsWith(kIconPrefix))
        return iconRect(host, step.name.mid(kIconPrefix.size())).has_value();
    const bool wheel = !step.typed && step.name.startsWith(kWheelPrefix);
    Component* c = findComponent(app, wheel ? step.name.mid(kWheelPrefix.size()) : step.name);
    return c && viewRect(*c) && !onCoveredRoute(*c);
}

std::unique_ptr<kit::BackKeyDispatcher> shellBackKeys(kit::ViewBinding& binding) {
    return std::make_unique<kit::BackKeyDispatcher>(binding, AppShell::appShellRootNavigatorKey,
                                                    [] { return kit::ToastService::instance().closeTopmost(); });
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
    if (name.startsWith(kKeyPrefix)) {
        key(name.mid(kKeyPrefix.size()));
        return;
    }
    if (name.startsWith(kTextPrefix) || name.startsWith(kIconPrefix)) {
        const bool text = name.startsWith(kTextPrefix);
        const auto r =
            text ? textRect(host_, name.mid(kTextPrefix.size())) : iconRect(host_, name.mid(kIconPrefix.size()));
        if (!r) {
            line_(u"tap: "_s + name + u" not found"_s);
            return;
        }
        const kit::Offset at = centre(*r);
        line_(u"tap: "_s + name + u" at (%1, %2)"_s.arg(at.dx).arg(at.dy));
        host_.tap(at);
        return;
    }
    const bool wheel = name.startsWith(kWheelPrefix);
    const QString verb = wheel ? u"wheel: "_s : u"tap: "_s;
    const QString target = wheel ? name.mid(kWheelPrefix.size()) : name;
    Component* c = findComponent(app, target);
    if (!c) {
        line_(verb + target + u" not found"_s);
        return;
    }
    const auto r = viewRect(*c);
    if (!r || onCoveredRoute(*c)) {
        line_(verb + target + (r ? u" is covered by another page"_s : u" is not shown"_s));
        return;
    }
    const kit::Offset at = centre(*r);
    line_(verb + target + u" at (%1, %2)"_s.arg(at.dx).arg(at.dy));
    // One notch of a mouse wheel turned away from the user.
    if (wheel)
        host_.scroll(at, {0, -120});
    else
        host_.tap(at);
}

void AppDriver::type(AppT& app, const QString& name, const QString& text) {
    Component* c = findComponent(app, name);
    if (!c || !isTypable(*c)) {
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

void AppDriver::key(const QString& name) {
    int qtKey = 0;
    int modifiers = 0;
    QString text;
    if (name.size() == 1 && !name[0].isSpace()) {
        text = name;
    } else if (const QKeySequence sequence = QKeySequence::fromString(name); sequence.count() == 1) {
        qtKey = sequence[0].key();
        modifiers = sequence[0].keyboardModifiers().toInt();
        if (qtKey == Qt::Key_Space) text = u" "_s;
    }
    if (qtKey == 0 && text.isEmpty()) {
        line_(u"key: "_s + name + u" is no key"_s);
        return;
    }
    const bool taken = host_.sendKey(qtKey, text, modifiers);
    frame_();
    const kit::FocusNode* focus = host_.services().focusManager().primaryFocus();
    const std::optional<kit::Rect> at = focus && focus->rectOf ? focus->rectOf() : std::nullopt;
    line_(u"key: "_s + name + (taken ? QString() : u" (not taken)"_s) + u", focus "_s +
          (!focus ? u"nowhere"_s
           : at   ? rectText(*at)
                  : u"off screen"_s));
}

void forEachComponent(Component& c, const std::function<void(Component&)>& visit) {
    visit(c);
    if (auto* list = dynamic_cast<ForLaYouT*>(&c))
        for (const auto& [index, row] : list->cloneMap)
            if (row.component) forEachComponent(*row.component, visit);
    for (const auto& [key, type] : c.getKeyValueType(ComponentKeyType::widget)) {
        if (type == ValueType::component) {
            if (auto child = c.slotChild(key)) forEachComponent(*child, visit);
        } else if (type == ValueType::componentList) {
            if (auto* list = c.slotList(key))
                for (const auto& child : *list)
                    if (child) forEachComponent(*child, visit);
        }
    }
}

QString rectText(const kit::Rect& r) {
    return u"(%1, %2, %3x%4)"_s.arg(r.left).arg(r.top).arg(r.width()).arg(r.height());
}

void printLayout(Component& c, int depth, const std::function<void(const QString&)>& out) {
    QString line = QString(depth * 2, u' ') + c.componentType;
    line += u" id="_s + (c.componentId ? QString::number(*c.componentId) : u"-"_s);
    if (c.componentAlias && !c.componentAlias->isEmpty()) line += u" alias="_s + *c.componentAlias;
    if (auto* page = dynamic_cast<PageT*>(&c)) line += u" route="_s + page->routerPath.value_or(u"-"_s);
    if (auto r = viewRect(c))
        line += u" rect="_s + rectText(*r) + (onCoveredRoute(c) ? u" covered"_s : QString());
    else
        line += u" (not shown)"_s;
    if (const auto* element = dynamic_cast<const kit::Element*>(c.context);
        element && element->mounted() && isTypable(c) && holdsFocus(*element))
        line += u" focused"_s;
    // The text a component shows or holds, so that a run can be checked by its output; hidden entries stay hidden.
    if (const base::Value data = c.getValue(u"data"_s); data.isString())
        line += hidesItsText(c) ? u" data=(hidden)"_s : u" data=\""_s + data.toString() + u'"';
    out(line);
    // A repeating list's rows are copies outside its slots: those on screen follow its template.
    if (auto* list = dynamic_cast<ForLaYouT*>(&c)) {
        for (const auto& [index, row] : list->cloneMap) {
            if (!row.component || !viewRect(*row.component)) continue;
            out(QString(depth * 2 + 2, u' ') + u"row "_s + QString::number(index) + u':');
            printLayout(*row.component, depth + 2, out);
        }
    }
    for (const auto& [key, type] : c.getKeyValueType(ComponentKeyType::widget)) {
        if (type == ValueType::component) {
            if (auto child = c.slotChild(key)) printLayout(*child, depth + 1, out);
        } else if (type == ValueType::componentList) {
            if (auto* list = c.slotList(key))
                for (const auto& child : *list)
                    if (child) printLayout(*child, depth + 1, out);
        }
    }
}
