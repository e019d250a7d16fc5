#include "FocusWalk.h"

#include "AppDriver.h"
#include "engine/AppT.h"
#include "engine/Component.h"
#include "kit/focus/Focus.h"
#include "kit/host/OffscreenHost.h"
#include "kit/rendering/RenderObject.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Binding.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/SemanticsWidgets.h"
#include "kit/widgets/Text.h"

#include <QtCore/Qt>

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

using RO = const kit::RenderObject*;

std::optional<kit::Rect> boxRect(RO r) {
    const auto* box = dynamic_cast<const kit::RenderBox*>(r);
    if (!box || !box->attached() || !box->hasSize()) return std::nullopt;
    return box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
}

kit::Rect clipped(const kit::Rect& r, const kit::Rect& to) {
    return kit::Rect::fromLTRB(std::max(r.left, to.left), std::max(r.top, to.top), std::min(r.right, to.right),
                               std::min(r.bottom, to.bottom));
}

bool isEmpty(const kit::Rect& r) {
    return r.width() <= 0.5 || r.height() <= 0.5;
}

// A tap or long press as assistive technology sees it: what every gesture detector offers unless it is only the
// pointer's way to what a key of the focused control does.
bool takesAClick(const kit::Widget& w) {
    const auto* s = dynamic_cast<const kit::Semantics*>(&w);
    return s && (s->props.properties.onTap || s->props.properties.onLongPress);
}

class Walker {
public:
    Walker(kit::OffscreenHost& host, AppT& app)
        : host_(host)
        , app_(app) {}

    FocusWalk run(const std::function<void()>& frame, std::size_t maxStops) {
        FocusWalk walk;
        std::vector<kit::FocusNode*> order;
        survey();
        for (std::size_t i = 0; i <= maxStops; ++i) {
            host_.sendKey(Qt::Key_Tab);
            frame();
            frame();
            kit::FocusNode* at = focusedStop();
            if (!at || (!order.empty() && at == order.front())) break;
            if (std::find(order.begin(), order.end(), at) != order.end()) break;
            survey();
            order.push_back(at);
            const FocusWalk::Place place = placeOf(*at);
            walk.stops.push_back(place);
            if (!onScreen(*at)) walk.hidden.push_back(place);
        }
        for (std::size_t i = order.size(); i-- > 0;) {
            host_.sendKey(Qt::Key_Tab, {}, Qt::ShiftModifier);
            frame();
            frame();
            survey(false);
            // A row of a lazy list that was scrolled away and back is built anew, with a node of its own: the same
            // control, by its component.
            kit::FocusNode* at = focusedStop();
            if (at != order[i] && (!at || placeOf(*at).component != walk.stops[i].component)) {
                walk.reverseDiffersAt = order.size() - i;
                break;
            }
        }
        const std::set<const kit::FocusNode*> stops(order.begin(), order.end());
        for (const auto& [target, seen] : targets_) {
            walk.targets.push_back(seen.place);
            const bool reached = std::any_of(seen.nodes.begin(), seen.nodes.end(),
                                             [&](const kit::FocusNode* n) { return stops.contains(n); });
            if (!reached) walk.missing.push_back(seen.place);
        }
        return walk;
    }

private:
    struct Seen {
        FocusWalk::Place place;
        // The nodes that stand for the target: a Focus around it or one inside it.
        std::vector<const kit::FocusNode*> nodes;
    };

    kit::FocusNode* focusedStop() const {
        kit::FocusNode* n = host_.services().focusManager().primaryFocus();
        return n && !n->isScope() ? n : nullptr;
    }

    kit::Rect window() const {
        const auto* view = host_.binding().renderView();
        return kit::Rect::fromOffsetSize({}, view ? view->size() : kit::Size{});
    }

    // The focus nodes and tap targets of the view as it is now; each target on screen is kept, with `targets`.
    void survey(bool targets = true) {
        focusBoxes_.clear();
        boxOf_.clear();
        std::set<RO> tapTargets;
        host_.visitAll([&](kit::Element& e) {
            if (kit::typeOf(e.widget()) == typeid(kit::Focus)) {
                kit::Element* child = nullptr;
                e.visitChildren([&child](kit::Element& c) { child = &c; });
                kit::FocusNode* node = child ? kit::Focus::of(*child) : nullptr;
                if (node && !node->isScope() && node->canRequestFocus && !node->skipTraversal) {
                    boxOf_[node] = e.findRenderObject();
                    // A scroll view's own stop stands in for none of the controls inside it.
                    if (!node->traversable) focusBoxes_[e.findRenderObject()].push_back(node);
                }
            } else if (takesAClick(e.widget())) {
                if (RO r = e.findRenderObject()) {
                    tapTargets.insert(r);
                    labels_[r] = firstText(e);
                }
            }
            return true;
        });
        components_.clear();
        forEachComponent(app_, [this](Component& c) {
            if (const auto* e = dynamic_cast<const kit::Element*>(c.context); e && e->mounted())
                if (RO r = const_cast<kit::Element*>(e)->findRenderObject()) components_[r] = &c;
        });
        if (!targets) return;
        for (RO t : tapTargets) {
            if (targets_.contains(t)) continue;
            const auto rect = boxRect(t);
            if (!rect) continue;
            const kit::Rect shown = clipped(*rect, window());
            if (isEmpty(shown) || !host_.binding().hitTest(shown.center()).contains(t)) continue;
            const QString label = labels_[t];
            targets_[t] = {{*rect, componentOf(t) + (label.isEmpty() ? QString() : u" \""_s + label + u'"')},
                           nodesFor(t, tapTargets)};
        }
    }

    // A Focus at or above the target (below any other target), else those inside it outside other targets.
    std::vector<const kit::FocusNode*> nodesFor(RO target, const std::set<RO>& targets) const {
        for (RO r = target; r; r = r->parent()) {
            if (r != target && targets.contains(r)) break;
            if (const auto it = focusBoxes_.find(r); it != focusBoxes_.end())
                return {it->second.begin(), it->second.end()};
        }
        std::vector<const kit::FocusNode*> inside;
        std::function<void(kit::RenderObject*)> down = [&](kit::RenderObject* r) {
            if (targets.contains(r)) return;
            if (const auto it = focusBoxes_.find(r); it != focusBoxes_.end())
                inside.insert(inside.end(), it->second.begin(), it->second.end());
            r->visitChildren(down);
        };
        target->visitChildren(down);
        return inside;
    }

    // The first text inside a control, to tell it by.
    static QString firstText(kit::Element& e) {
        QString found;
        std::function<void(kit::Element&)> walk = [&](kit::Element& child) {
            if (!found.isEmpty()) return;
            if (const auto* text = dynamic_cast<const kit::Text*>(&child.widget())) found = text->props.data;
            child.visitChildren(walk);
        };
        walk(e);
        return found;
    }

    QString componentOf(RO r) const {
        for (; r; r = r->parent())
            if (const auto it = components_.find(r); it != components_.end()) {
                const Component& c = *it->second;
                return c.componentType + (c.componentAlias && !c.componentAlias->isEmpty()
                                              ? u" "_s + *c.componentAlias
                                              : u" id="_s + QString::number(c.componentId.value_or(0)));
            }
        return u"(kit)"_s;
    }

    FocusWalk::Place placeOf(const kit::FocusNode& node) const {
        const RO box = boxOf(node);
        const auto rect = node.rectOf ? node.rectOf() : std::nullopt;
        return {rect.value_or(kit::Rect{}), box ? componentOf(box) : u"(kit)"_s};
    }

    // On the window, and the pointer would reach it there.
    bool onScreen(const kit::FocusNode& node) const {
        const auto rect = node.rectOf ? node.rectOf() : std::nullopt;
        if (!rect) return false;
        // Wholly on the window: a stop cut by its edge is one of a page that is not shown, or not scrolled to.
        const kit::Rect w = window().inflate(1);
        if (rect->left < w.left || rect->top < w.top || rect->right > w.right || rect->bottom > w.bottom) return false;
        const RO box = boxOf(node);
        if (!box) return true;
        // A control may be open to the pointer only where it draws (an icon on nothing): any of nine points will do.
        for (const double fx : {0.5, 0.25, 0.75})
            for (const double fy : {0.5, 0.25, 0.75})
                if (host_.binding()
                        .hitTest({rect->left + rect->width() * fx, rect->top + rect->height() * fy})
                        .contains(box))
                    return true;
        // One that draws nothing the pointer meets is not covered while only what holds it lies there.
        const kit::HitTestResult there = host_.binding().hitTest(rect->center());
        return std::all_of(there.path().begin(), there.path().end(), [box](const kit::HitTestEntry& e) {
            for (RO r = box; r; r = r->parent())
                if (r == e.target) return true;
            return false;
        });
    }

    RO boxOf(const kit::FocusNode& node) const {
        const auto it = boxOf_.find(&node);
        return it == boxOf_.end() ? nullptr : it->second;
    }

    kit::OffscreenHost& host_;
    AppT& app_;
    std::map<RO, std::vector<kit::FocusNode*>> focusBoxes_{};
    std::map<const kit::FocusNode*, RO> boxOf_{};
    std::map<RO, Component*> components_{};
    std::map<RO, Seen> targets_{};
    std::map<RO, QString> labels_{};
};

} // namespace

FocusWalk walkByTab(kit::OffscreenHost& host, AppT& app, const std::function<void()>& frame, std::size_t maxStops) {
    return Walker(host, app).run(frame, maxStops);
}

std::vector<QString> FocusWalk::lines() const {
    std::vector<QString> out;
    const auto line = [&out](const QString& what, const Place& p) {
        out.push_back(u"walk: "_s + what + u' ' + rectText(p.rect) + u' ' + p.component);
    };
    for (std::size_t i = 0; i < stops.size(); ++i)
        line(u"stop "_s + QString::number(i + 1), stops[i]);
    for (const Place& p : missing)
        line(u"missing"_s, p);
    for (const Place& p : hidden)
        line(u"hidden"_s, p);
    out.push_back(u"walk: targets=%1 stops=%2 missing=%3 hidden=%4 reverse=%5"_s.arg(targets.size())
                      .arg(stops.size())
                      .arg(missing.size())
                      .arg(hidden.size())
                      .arg(reverseDiffersAt ? u"differs at "_s + QString::number(reverseDiffersAt) : u"same"_s));
    return out;
}
