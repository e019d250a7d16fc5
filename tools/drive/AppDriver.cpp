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
#include "kit/rendering/RenderProxyBox.h"
#include "kit/rendering/Semantics.h"
#include "kit/scroll/RenderViewport.h"
#include "kit/text/RenderEditable.h"
#include "kit/text/RenderParagraph.h"
#include "kit/widgets/AutoSizeText.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "norm/SecretMask.h"

#include <QtGui/QKeySequence>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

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

std::optional<DriveStep> dragStep(const QString& value) {
    const qsizetype colon = value.lastIndexOf(u':');
    const QStringList by = value.mid(colon + 1).split(u',');
    if (colon <= 0 || by.size() != 2) return std::nullopt;
    bool okX = false, okY = false;
    const kit::Offset delta{by[0].toDouble(&okX), by[1].toDouble(&okY)};
    if (!okX || !okY) return std::nullopt;
    return DriveStep{.name = value.left(colon), .dragBy = delta};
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

kit::Rect globalBox(const kit::RenderBox& box) {
    return box.getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box.size()));
}

bool isAncestorOf(const kit::RenderObject* ancestor, const kit::RenderObject* of) {
    for (const kit::RenderObject* up = of; up; up = up->parent())
        if (up == ancestor) return true;
    return false;
}

// Where a press at `at` lands is the box or inside it, or a box around it with nothing more particular there (an
// ancestor that takes the taps of its content): not something drawn over it.
bool pressReaches(kit::OffscreenHost& host, const kit::RenderBox& box, kit::Offset at) {
    const kit::HitTestResult hit = host.binding().hitTest(at);
    if (hit.contains(&box)) return true;
    return hit.path().empty() || isAncestorOf(hit.path().front().target, &box);
}

} // namespace

PressPoint pressPointOf(kit::OffscreenHost& host, const kit::RenderBox& box, std::optional<kit::Rect> part) {
    PressPoint out;
    out.rect = part ? box.getTransformTo(nullptr).transformRect(*part) : globalBox(box);
    if (!box.attached() || out.rect.isEmpty()) {
        out.failure = u"is not shown"_s;
        return out;
    }
    // What the window, the scroll views and the clips around the box leave of it; a box kept off stage is not seen.
    kit::Rect seen = out.rect;
    QString cut;
    for (const kit::RenderObject* up = box.parent(); up; up = up->parent()) {
        if (const auto* offstage = dynamic_cast<const kit::RenderOffstage*>(up); offstage && offstage->offstage()) {
            out.failure = u"is not shown"_s;
            return out;
        }
        const auto* upBox = dynamic_cast<const kit::RenderBox*>(up);
        const bool scrolls = dynamic_cast<const kit::RenderAbstractViewport*>(up) != nullptr;
        const bool clips = dynamic_cast<const kit::RenderClipBox*>(up) != nullptr;
        if (!upBox || !(scrolls || clips || !up->parent())) continue;
        const kit::Rect left = seen.intersect(globalBox(*upBox));
        if (left.isEmpty() && cut.isEmpty())
            cut = !up->parent() ? u"is off screen"_s
                  : scrolls     ? u"is scrolled out of view (clipped by its scroll view)"_s
                                : u"is clipped out of view"_s;
        seen = left;
    }
    if (!cut.isEmpty()) {
        out.failure = cut;
        return out;
    }
    // The middle of what is seen first, then a grid over it, as a person aims at what shows of it.
    std::vector<kit::Offset> tries{seen.center()};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            tries.push_back({seen.left + seen.width() * (j + 0.5) / 5, seen.top + seen.height() * (i + 0.5) / 5});
    for (const kit::Offset at : tries)
        if (pressReaches(host, box, at)) {
            out.at = at;
            return out;
        }
    out.failure = u"is covered by something drawn over it"_s;
    return out;
}

namespace {

// The boxes on screen, in tree order (later ones are drawn over earlier ones), of the elements whose widget
// `matches`.
std::vector<const kit::RenderBox*> shownBoxes(const kit::OffscreenHost& host,
                                              const std::function<bool(const kit::Widget&)>& matches) {
    std::vector<const kit::RenderBox*> found;
    host.visitAll([&](kit::Element& e) {
        if (!matches(e.widget())) return true;
        auto* box = dynamic_cast<kit::RenderBox*>(e.findRenderObject());
        if (box && box->attached() && !box->size().isEmpty()) found.push_back(box);
        return true;
    });
    return found;
}

// The boxes whose accessibility label is `label`: what a screen reader names (a chart's legend entry, a labelled
// icon or button), in tree order.
std::vector<const kit::RenderBox*> labelledBoxes(const kit::OffscreenHost& host, const QString& label) {
    std::vector<const kit::RenderBox*> found;
    std::set<const kit::RenderObject*> seen;
    host.visitAll([&](kit::Element& e) {
        auto* box = dynamic_cast<kit::RenderBox*>(e.findRenderObject());
        if (!box || !seen.insert(box).second || !box->attached() || box->size().isEmpty()) return true;
        const auto* annotator = dynamic_cast<const kit::SemanticsAnnotator*>(box);
        if (!annotator) return true;
        kit::SemanticsConfiguration config;
        annotator->describeSemantics(config);
        if (config.properties.label == label) found.push_back(box);
        return true;
    });
    return found;
}

std::vector<const kit::RenderBox*> textBoxes(const kit::OffscreenHost& host, const QString& label) {
    // A plain text, or an auto-sized one (every text component), showing the label.
    return shownBoxes(host, [&label](const kit::Widget& w) {
        if (typeid(w) == typeid(kit::Text)) return static_cast<const kit::Text&>(w).props.data == label;
        return typeid(w) == typeid(kit::AutoSizeText) && static_cast<const kit::AutoSizeText&>(w).props.data == label;
    });
}

// The runs of `span` (at `at` in its paragraph's text) that read `label` with what they hold, as [start, end);
// `links`: only those that take a tap.
void spanRanges(const kit::InlineSpan& span, int& at, const QString& label, bool links,
                std::vector<std::pair<int, int>>& out) {
    const kit::TextSpan* text = span.textSpan();
    if (!text) {
        ++at;
        return;
    }
    const int start = at;
    at += static_cast<int>(text->text.size());
    for (const kit::InlineSpan& child : text->children)
        spanRanges(child, at, label, links, out);
    if ((!links || text->onTap) && at - start == label.size() && span.toPlainText() == label)
        out.emplace_back(start, at);
}

// A box to press and the part of it that reads the label (none: all of it).
struct Found {
    const kit::RenderBox* box;
    std::optional<kit::Rect> part{};
};

// What reads `label` inside rich text, in tree order: a paragraph that reads it as a whole (a rich text that is no
// plain text), else each run of one that does (a Markdown link, a tip's link, a table cell's text). `links`: only
// runs that take a tap, which a screen reader names by their words.
std::vector<Found> richTextMatches(const kit::OffscreenHost& host, const QString& label, bool links) {
    std::vector<Found> found;
    std::set<const kit::RenderObject*> seen;
    host.visitAll([&](kit::Element& e) {
        const auto* box = dynamic_cast<const kit::RenderBox*>(e.findRenderObject());
        if (!box || !seen.insert(box).second || !box->attached() || box->size().isEmpty()) return true;
        // A paragraph, or a selectable text showing styled text (a Markdown view's blocks), scrolled by `shift`.
        const kit::InlineSpan* text = nullptr;
        const kit::TextPainter* painter = nullptr;
        kit::Offset shift{};
        if (const auto* paragraph = dynamic_cast<const kit::RenderParagraph*>(box)) {
            text = &paragraph->text();
            painter = &paragraph->textPainter();
        } else if (const auto* editable = dynamic_cast<const kit::RenderEditable*>(box);
                   editable && editable->config().span && !editable->config().obscureText) {
            text = editable->config().span.get();
            painter = &editable->textPainter();
            shift = editable->scrollOffset();
        }
        if (!text) return true;
        if (!links && text->toPlainText() == label) {
            found.push_back({box});
            return true;
        }
        int at = 0;
        std::vector<std::pair<int, int>> ranges;
        spanRanges(*text, at, label, links, ranges);
        for (const auto& [start, end] : ranges) {
            // A paragraph that is one link is named by its own label already.
            if (start == 0 && end == at) continue;
            const std::vector<kit::TextBox> boxes = painter->getBoxesForRange(start, end);
            // Its first line: a run broken over two lines is pressed where it begins.
            if (!boxes.empty()) found.push_back({box, boxes.front().rect.shift(kit::Offset{} - shift)});
        }
        return true;
    });
    return found;
}

std::vector<const kit::RenderBox*> iconBoxes(const kit::OffscreenHost& host, const QString& name) {
    const std::optional<kit::IconData> wanted = iconDataFromJson(base::Value(name));
    if (!wanted) return {};
    return shownBoxes(host, [&wanted](const kit::Widget& w) {
        if (typeid(w) == typeid(kit::Icon)) return static_cast<const kit::Icon&>(w).props.icon == *wanted;
        return typeid(w) == typeid(kit::GlyphIcon) && static_cast<const kit::GlyphIcon&>(w).props.icon == *wanted;
    });
}

} // namespace

Matches findShown(kit::OffscreenHost& host, const QString& name) {
    Matches out;
    std::vector<Found> boxes;
    const auto whole = [](const std::vector<const kit::RenderBox*>& all) {
        std::vector<Found> out;
        for (const kit::RenderBox* box : all)
            out.push_back({box});
        return out;
    };
    // Those of `more` that are not inside one of `into` already (a text is a paragraph of its own too).
    const auto add = [](std::vector<Found>& into, const std::vector<Found>& more) {
        for (const Found& f : more)
            if (f.part ||
                std::none_of(into.begin(), into.end(), [&f](const Found& g) { return isAncestorOf(g.box, f.box); }))
                into.push_back(f);
    };
    const auto lookUp = [&](const QString& key) {
        if (name.startsWith(kTextPrefix)) {
            boxes = whole(textBoxes(host, key));
            add(boxes, richTextMatches(host, key, false));
            // Text that is drawn rather than laid out as a text (a chart's legend) is found by what it says aloud,
            // also where every text that reads so is out of reach (on the page under the one shown).
            const bool pressable = std::any_of(boxes.begin(), boxes.end(), [&host](const Found& f) {
                return pressPointOf(host, *f.box, f.part).at.has_value();
            });
            if (!pressable) add(boxes, whole(labelledBoxes(host, key)));
        } else if (name.startsWith(kIconPrefix)) {
            boxes = whole(iconBoxes(host, key));
        } else {
            boxes = whole(labelledBoxes(host, key));
            add(boxes, richTextMatches(host, key, true));
        }
    };
    const QString wanted = name.mid(name.indexOf(u':') + 1);
    lookUp(wanted);
    // "LABEL#N" picks the Nth of several matches, unless a label reads so itself.
    if (const qsizetype hash = wanted.lastIndexOf(u'#'); boxes.empty() && hash > 0) {
        bool numeric = false;
        const int n = wanted.mid(hash + 1).toInt(&numeric);
        if (numeric && n > 0) {
            lookUp(wanted.left(hash));
            out.picked = n - 1;
        }
    }
    for (const Found& f : boxes)
        out.all.push_back(pressPointOf(host, *f.box, f.part));
    return out;
}

std::optional<std::size_t> Matches::chosen() const {
    if (picked) return *picked < all.size() ? std::optional(*picked) : std::nullopt;
    // The topmost that a person can press: later ones are drawn over earlier ones.
    for (std::size_t i = all.size(); i-- > 0;)
        if (all[i].at) return i;
    return all.empty() ? std::nullopt : std::optional(all.size() - 1);
}

bool readyFor(kit::OffscreenHost& host, AppT& app, const DriveStep& step) {
    if (!step.typed && step.name.startsWith(kKeyPrefix)) return true;
    if (!step.typed && isShownName(step.name)) {
        const Matches m = findShown(host, step.name);
        const auto i = m.chosen();
        return i && m.all[*i].at.has_value();
    }
    const bool wheel = !step.typed && step.name.startsWith(kWheelPrefix);
    Component* c = findComponent(app, wheel ? step.name.mid(kWheelPrefix.size()) : step.name);
    return c && viewRect(*c) && !onCoveredRoute(*c);
}

bool isShownName(const QString& name) {
    return name.startsWith(kTextPrefix) || name.startsWith(kIconPrefix) || name.startsWith(kLabelPrefix);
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
    if (step.dragBy) {
        drag(app, step.name, *step.dragBy);
        return;
    }
    if (step.typed) {
        type(app, step.name, *step.typed);
        return;
    }
    for (int i = 0; i < step.times; ++i) {
        if (i > 0) {
            frame_();
            frame_();
        }
        tap(app, step.name);
    }
}

Component* AppDriver::find(AppT& app, const QString& name) const {
    if (Component* c = findComponent(app, name)) return c;
    // An embedded application's components by their own aliases and ids.
    if (otherApps_)
        for (AppT* other : otherApps_())
            if (Component* c = other && other != &app ? findComponent(*other, name) : nullptr) return c;
    return nullptr;
}

std::optional<kit::Offset> AppDriver::locate(AppT& app, const QString& verb, const QString& name) {
    if (isShownName(name)) {
        const Matches m = findShown(host_, name);
        const std::optional<std::size_t> chosen = m.chosen();
        if (!chosen) {
            line_(verb + name + (m.picked ? u" has no match of that number"_s : u" not found"_s));
            return std::nullopt;
        }
        if (m.all.size() > 1) {
            QStringList each;
            for (std::size_t i = 0; i < m.all.size(); ++i)
                each << u"#%1 "_s.arg(i + 1) + rectText(m.all[i].rect) +
                            (m.all[i].failure.isEmpty() ? QString() : u" "_s + m.all[i].failure);
            line_(verb + name + u" matches %1 times: "_s.arg(m.all.size()) + each.join(u", "_s) +
                  (m.picked ? QString() : u"; taking #%1"_s.arg(*chosen + 1)));
        }
        const PressPoint& p = m.all[*chosen];
        if (!p.at) line_(verb + name + u" "_s + p.failure);
        return p.at;
    }
    Component* c = find(app, name);
    if (!c) {
        line_(verb + name + u" not found"_s);
        return std::nullopt;
    }
    auto* box =
        c->context && c->context->mounted() ? dynamic_cast<kit::RenderBox*>(c->context->findRenderObject()) : nullptr;
    if (!box || onCoveredRoute(*c)) {
        line_(verb + name + (box ? u" is covered by another page"_s : u" is not shown"_s));
        return std::nullopt;
    }
    const PressPoint p = pressPointOf(host_, *box);
    if (!p.at) line_(verb + name + u" "_s + p.failure);
    return p.at;
}

void AppDriver::tap(AppT& app, const QString& name) {
    if (name.startsWith(kKeyPrefix)) {
        key(name.mid(kKeyPrefix.size()));
        return;
    }
    const bool wheel = name.startsWith(kWheelPrefix);
    const QString verb = wheel ? u"wheel: "_s : u"tap: "_s;
    const QString target = wheel ? name.mid(kWheelPrefix.size()) : name;
    const std::optional<kit::Offset> at = locate(app, verb, target);
    if (!at) return;
    line_(verb + target + u" at (%1, %2)"_s.arg(at->dx).arg(at->dy));
    // One notch of a mouse wheel turned away from the user.
    if (wheel)
        host_.scroll(*at, {0, -120});
    else
        host_.tap(*at);
}

void AppDriver::drag(AppT& app, const QString& name, kit::Offset by) {
    const std::optional<kit::Offset> from = locate(app, u"drag: "_s, name);
    if (!from) return;
    line_(u"drag: "_s + name + u" from (%1, %2) by (%3, %4)"_s.arg(from->dx).arg(from->dy).arg(by.dx).arg(by.dy));
    // A finger moving at an even pace, one step a frame, that rests at the end before it lifts: what the drag
    // reaches decides, not a fling.
    constexpr int kSteps = 12;
    constexpr int kRestFrames = 8;
    host_.pointerDown(*from);
    frame_();
    for (int i = 1; i <= kSteps; ++i) {
        host_.pointerMove(*from + by * (double(i) / kSteps));
        frame_();
    }
    for (int i = 0; i < kRestFrames; ++i)
        frame_();
    host_.pointerMove(*from + by);
    frame_();
    host_.pointerUp();
    frame_();
}

void AppDriver::type(AppT& app, const QString& name, const QString& text) {
    Component* c = find(app, name);
    if (!c || !isTypable(*c)) {
        line_(u"type: "_s + name + (c ? u" is a "_s + c->componentType + u", not a text field"_s : u" not found"_s));
        return;
    }
    const std::optional<kit::Offset> at = locate(app, u"type: "_s, name);
    if (!at) return;
    const bool hidden = hidesItsText(*c);
    line_(u"type: "_s + name + (hidden ? u" (hidden)"_s : u" \""_s + text + u"\""_s));
    host_.tap(*at);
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
        line += hidesItsText(c) ? u" data=(hidden)"_s : u" data=\""_s + secretMask::maskText(data.toString()) + u'"';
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
