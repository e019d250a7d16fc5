#include "kit/focus/Focus.h"

#include "kit/widgets/Binding.h"

#include <QtCore/Qt>

#include <algorithm>
#include <cmath>

namespace kit {

FocusNode::~FocusNode() {
    if (manager_) manager_->detach(*this);
}

bool FocusNode::hasPrimaryFocus() const {
    return manager_ && manager_->primaryFocus() == this;
}

bool FocusNode::hasFocus() const {
    if (!manager_) return false;
    for (const FocusNode* n = manager_->primaryFocus(); n; n = n->parent_)
        if (n == this) return true;
    return false;
}

void FocusNode::requestFocus() {
    if (!manager_ || !canRequestFocus) return;
    FocusNode* target = this;
    if (isScope())
        if (FocusNode* last = static_cast<FocusScopeNode*>(this)->focusedChild_; last && last->manager_ == manager_)
            target = last;
    manager_->setPrimaryFocus(target);
}

void FocusNode::autofocus() {
    if (!manager_ || !canRequestFocus) return;
    const FocusNode* primary = manager_->primaryFocus();
    if (!primary || (primary->isScope() && isInside(*primary))) return requestFocus();
    FocusScopeNode* scope = enclosingScope();
    if (scope && !scope->focusedChild_ && !scope->hasFocus()) scope->focusedChild_ = this;
}

void FocusNode::unfocus() {
    if (!hasFocus()) return;
    FocusScopeNode* scope = enclosingScope();
    if (scope) scope->focusedChild_ = nullptr;
    manager_->setPrimaryFocus(scope);
}

FocusScopeNode* FocusNode::enclosingScope() const {
    for (FocusNode* n = parent_; n; n = n->parent_)
        if (n->isScope()) return static_cast<FocusScopeNode*>(n);
    return nullptr;
}

bool FocusNode::isInside(const FocusNode& ancestor) const {
    for (const FocusNode* n = this; n; n = n->parent_)
        if (n == &ancestor) return true;
    return false;
}

namespace {

// Inside the modal scope, or in a layer shown after it (a pop-up that lets input through opened over a dialog).
bool reachableUnder(const FocusNode& node, const FocusScopeNode& modal) {
    if (node.isInside(modal)) return true;
    const FocusNode* outermost = &node;
    for (const FocusNode* n = &node; n; n = n->parent())
        if (n->isScope()) outermost = n;
    return outermost->isScope() && outermost != &node &&
           static_cast<const FocusScopeNode*>(outermost)->serial() > modal.serial();
}

} // namespace

void FocusScopeNode::setModal(bool modal) {
    if (modal_ == modal) return;
    modal_ = modal;
    FocusManager* m = manager();
    if (!m) return;
    // A dialog that stops holding the focus (it is closing) gives it back to what had it before.
    if (!modal) returnFocus();
    m->keepInsideModal();
}

void FocusScopeNode::returnFocus() {
    if (FocusManager* m = manager(); m && hasFocus()) m->restoreFocusOutside(*this);
}

FocusManager::FocusManager(ViewBinding& binding)
    : binding_(binding) {
    keyHandler_ = binding_.addKeyHandler([this](const KeyEvent& e) { return handleKeyEvent(e); });
}

FocusManager::~FocusManager() {
    binding_.removeKeyHandler(keyHandler_);
    for (FocusNode* n : nodes_)
        n->manager_ = nullptr;
}

void FocusManager::attach(FocusNode& node, FocusNode* parent) {
    if (node.manager_ && node.manager_ != this) node.manager_->detach(node);
    node.manager_ = this;
    node.parent_ = parent;
    if (!node.serial_) node.serial_ = nextSerial_++;
    if (std::find(nodes_.begin(), nodes_.end(), &node) == nodes_.end()) nodes_.push_back(&node);
    if (node.isScope() && static_cast<FocusScopeNode&>(node).modal_) keepInsideModal();
}

void FocusManager::detach(FocusNode& node) {
    if (node.manager_ != this) return;
    std::erase(nodes_, &node);
    for (FocusNode* n : nodes_) {
        if (n->parent_ == &node) n->parent_ = node.parent_;
        if (n->isScope() && static_cast<FocusScopeNode*>(n)->focusedChild_ == &node)
            static_cast<FocusScopeNode*>(n)->focusedChild_ = nullptr;
    }
    if (node.isScope()) static_cast<FocusScopeNode&>(node).focusedChild_ = nullptr;
    std::erase(history_, &node);
    const bool hadFocus = node.hasFocus();
    const bool hadPrimary = primary_ == &node;
    if (hadPrimary) primary_ = nullptr;
    node.manager_ = nullptr;
    node.parent_ = nullptr;
    if (hadFocus) node.notifyListeners();
    // The focus goes back to what had it before, as when a dialog closes, and stays inside the modal scope on top.
    if (hadPrimary) restoreFocusOutside(node);
    if (hadFocus || node.isScope()) keepInsideModal();
}

void FocusManager::restoreFocusOutside(const FocusNode& leaving) {
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
        FocusNode* n = *it;
        if (n->manager_ != this || !n->canRequestFocus || n->isInside(leaving)) continue;
        if (FocusScopeNode* modal = modalScope(); modal && !reachableUnder(*n, *modal)) continue;
        // One that is no longer shown (its page is going too) is no place for the focus.
        if (n->rectOf && !n->rectOf()) continue;
        setPrimaryFocus(n);
        return;
    }
}

FocusScopeNode* FocusManager::modalScope() const {
    FocusScopeNode* top = nullptr;
    for (FocusNode* n : nodes_)
        if (n->isScope() && static_cast<FocusScopeNode*>(n)->modal_ && (!top || n->serial_ > top->serial_))
            top = static_cast<FocusScopeNode*>(n);
    return top;
}

void FocusManager::keepInsideModal() {
    FocusScopeNode* modal = modalScope();
    if (!modal || (primary_ && reachableUnder(*primary_, *modal))) return;
    FocusNode* last = modal->focusedChild_;
    const bool lastFits = last && last->manager_ == this && last->canRequestFocus && last->isInside(*modal);
    setPrimaryFocus(lastFits ? last : modal);
}

void FocusManager::setPrimaryFocus(FocusNode* node) {
    if (node == primary_) return;
    // Nothing under a modal scope takes the focus while it is open.
    if (FocusScopeNode* modal = modalScope(); modal && (!node || !reachableUnder(*node, *modal))) {
        if (primary_ && reachableUnder(*primary_, *modal)) return;
        node = modal;
        if (node == primary_) return;
    }
    // Everyone on either chain may have changed: notify the old chain, then the new one.
    std::vector<FocusNode*> changed;
    for (FocusNode* n = primary_; n; n = n->parent_)
        changed.push_back(n);
    for (FocusNode* n = node; n; n = n->parent_)
        if (std::find(changed.begin(), changed.end(), n) == changed.end())
            changed.push_back(n);
        else
            std::erase(changed, n);
    if (primary_) {
        std::erase(history_, primary_);
        history_.push_back(primary_);
        // A short memory is enough to find the way back out of nested dialogs.
        if (history_.size() > 32) history_.erase(history_.begin());
    }
    primary_ = node;
    if (node)
        for (FocusScopeNode* s = node->enclosingScope(); s; s = s->enclosingScope())
            s->focusedChild_ = node;
    for (FocusNode* n : changed)
        n->notifyListeners();
}

namespace {

// A node that traversal may stop at, with its box and the scroll views around it, the outermost first.
struct Placed {
    FocusNode* node;
    Rect rect;
    std::vector<FocusNode::ScrollView> views;
};

// One place of a reading order: a node, or the nodes of one scroll view at the view's place.
struct ReadingItem {
    Rect rect;
    const void* view = nullptr;
    std::vector<const Placed*> members{};
};

// Rows top to bottom, each left to right: an item is in the row of the first item of the row when its middle lies
// within that item's height.
void sortInReadingOrder(std::vector<ReadingItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.rect.top < b.rect.top; });
    for (std::size_t first = 0; first < items.size();) {
        const Rect& lead = items[first].rect;
        std::size_t end = first + 1;
        while (end < items.size() && items[end].rect.center().dy <= lead.bottom)
            ++end;
        std::stable_sort(items.begin() + long(first), items.begin() + long(end),
                         [](const auto& a, const auto& b) { return a.rect.left < b.rect.left; });
        first = end;
    }
}

// Appends `members` to `order` in reading order: those that lie `depth` scroll views deep stand alone, the deeper
// ones stand together at the place of their view at that depth.
void arrange(const std::vector<const Placed*>& members, std::size_t depth,
             std::vector<std::pair<FocusNode*, Rect>>& order) {
    std::vector<ReadingItem> items;
    for (const Placed* p : members) {
        if (p->views.size() <= depth) {
            items.push_back({p->rect, nullptr, {p}});
            continue;
        }
        const FocusNode::ScrollView& view = p->views[depth];
        const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.view == view.id; });
        if (it == items.end())
            items.push_back({view.rect, view.id, {p}});
        else
            it->members.push_back(p);
    }
    sortInReadingOrder(items);
    for (const ReadingItem& item : items)
        if (item.view)
            arrange(item.members, depth + 1, order);
        else
            order.emplace_back(item.members.front()->node, item.members.front()->rect);
}

} // namespace

std::vector<std::pair<FocusNode*, Rect>> FocusManager::traversalOrder() const {
    // Traversal stays within the scope of the focus, else within the modal scope; with neither it covers every node.
    const FocusNode* scope = primary_ && primary_->isScope() ? primary_
                             : primary_                      ? primary_->enclosingScope()
                                                             : modalScope();
    std::vector<Placed> placed;
    std::vector<std::pair<FocusNode*, Rect>> order, unplaced;
    for (FocusNode* n : nodes_) {
        if (!n->canRequestFocus || n->skipTraversal || n->isScope() || (scope && !n->isInside(*scope))) continue;
        if ((n->traversable && !n->traversable()) || (n->covered && n->covered())) continue;
        if (!n->rectOf) {
            unplaced.emplace_back(n, Rect{});
            continue;
        }
        // A node that is not shown (off stage, not laid out) is no stop.
        const std::optional<Rect> r = n->rectOf();
        if (r) placed.push_back({n, *r, n->scrollViewsOf ? n->scrollViewsOf() : std::vector<FocusNode::ScrollView>{}});
    }
    std::vector<const Placed*> all;
    all.reserve(placed.size());
    for (const Placed& p : placed)
        all.push_back(&p);
    arrange(all, 0, order);
    order.insert(order.end(), unplaced.begin(), unplaced.end());
    return order;
}

std::vector<std::pair<FocusNode*, Rect>> FocusManager::tabOrder() const {
    std::vector<std::pair<FocusNode*, Rect>> order = traversalOrder();
    // The outermost one-stop group of each node; null: none.
    std::vector<const void*> groups;
    groups.reserve(order.size());
    bool any = false;
    for (const auto& [node, rect] : order) {
        const void* group = nullptr;
        if (node->scrollViewsOf)
            for (const FocusNode::ScrollView& v : node->scrollViewsOf())
                if (v.oneStop) {
                    group = v.id;
                    break;
                }
        groups.push_back(group);
        any = any || group;
    }
    if (!any) return order;
    // Which node stands for a group: the focused one, else the one focused most recently, else its first.
    const auto rank = [this](const FocusNode* n) -> long {
        if (n == primary_) return long(history_.size()) + 1;
        const auto it = std::find(history_.rbegin(), history_.rend(), n);
        return it == history_.rend() ? 0 : long(history_.rend() - it);
    };
    std::vector<std::pair<const void*, std::size_t>> chosen;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!groups[i]) continue;
        auto it = std::find_if(chosen.begin(), chosen.end(), [&](const auto& c) { return c.first == groups[i]; });
        if (it == chosen.end())
            chosen.emplace_back(groups[i], i);
        else if (rank(order[i].first) > rank(order[it->second].first))
            it->second = i;
    }
    std::vector<std::pair<FocusNode*, Rect>> out;
    out.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (groups[i]) {
            const auto it =
                std::find_if(chosen.begin(), chosen.end(), [&](const auto& c) { return c.first == groups[i]; });
            if (it->second != i) continue;
        }
        out.push_back(order[i]);
    }
    return out;
}

namespace {

struct Step {
    std::size_t index;
    // Past either end of the order, round to the other.
    bool wrapped;
};

// The place `step` stops away from `from` in a non-empty order; from outside it, the first (or last) place.
Step stepFrom(const std::vector<std::pair<FocusNode*, Rect>>& order, const FocusNode* from, int step) {
    const auto it = std::find_if(order.begin(), order.end(), [from](const auto& p) { return p.first == from; });
    const long n = long(order.size());
    if (it == order.end()) return {std::size_t(step > 0 ? 0 : n - 1), true};
    const long to = long(it - order.begin()) + step;
    return {std::size_t((to + n) % n), to < 0 || to >= n};
}

} // namespace

bool FocusManager::moveFocus(int step) {
    const auto order = tabOrder();
    if (order.empty()) return false;
    const Step next = stepFrom(order, primary_, step);
    FocusNode* target = enterLazyViews(order[next.index].first, step, next.wrapped);
    if (!target) return false;
    setPrimaryFocus(target);
    if (primary_ == target && target->onTraversedTo) target->onTraversedTo();
    return true;
}

FocusNode* FocusManager::enterLazyViews(FocusNode* target, int step, bool wrapped) {
    if (!target->scrollViewsOf) return target;
    // The views the focus goes into: those around the target and not around where it was, or all of them when Tab
    // went round.
    const auto around = [](const FocusNode* node) {
        return node && node->scrollViewsOf ? node->scrollViewsOf() : std::vector<FocusNode::ScrollView>{};
    };
    const std::vector<FocusNode::ScrollView> was = wrapped ? std::vector<FocusNode::ScrollView>{} : around(primary_);
    const std::vector<FocusNode::ScrollView> views = around(target);
    const void* entered = nullptr;
    for (const FocusNode::ScrollView& v : views)
        if (std::none_of(was.begin(), was.end(), [&v](const auto& w) { return w.id == v.id; })) {
            entered = v.id;
            break;
        }
    if (!entered) return target;
    const auto inEntered = [entered](const std::vector<FocusNode::ScrollView>& of) {
        return std::find_if(of.begin(), of.end(), [entered](const auto& v) { return v.id == entered; });
    };
    // Views inside views: the inner ones may stand anywhere once the outer one has moved, a few rounds settle them.
    // After a layout only nodes found anew are sure to be alive.
    FocusNode* landing = target;
    for (int round = 0; round < 4 && landing; ++round) {
        const std::vector<FocusNode::ScrollView> of = around(landing);
        bool moved = false;
        for (auto v = inEntered(of); v != of.end(); ++v)
            if (v->jumpToEdge && v->jumpToEdge(step < 0)) moved = true;
        if (!moved) break;
        binding_.layOutNow();
        landing = nullptr;
        for (const auto& [node, rect] : tabOrder()) {
            const std::vector<FocusNode::ScrollView> nodeViews = around(node);
            if (inEntered(nodeViews) == nodeViews.end()) continue;
            landing = node;
            if (step > 0) break;
        }
    }
    if (landing) return landing;
    // Nothing to stop at where the view begins (or ends): the next stop from where the focus is, as it now lies.
    const auto order = tabOrder();
    return order.empty() ? nullptr : order[stepFrom(order, primary_, step).index].first;
}

bool FocusManager::moveFocusInDirection(int dx, int dy) {
    const auto order = traversalOrder();
    const auto it = std::find_if(order.begin(), order.end(), [this](const auto& p) { return p.first == primary_; });
    FocusNode* target = nullptr;
    if (it == order.end() || !primary_->rectOf) {
        // Nothing focused yet: the first stop.
        if (!order.empty()) target = order.front().first;
    } else {
        const Rect& from = it->second;
        double best = 0;
        for (const auto& [node, rect] : order) {
            if (node == primary_) continue;
            // Only a box that begins past this one's far edge lies that way (a wide box beside it does not), and
            // the nearest is the one with the smallest gaps: along the way, then across it (none for a box straight
            // ahead, however wide), the better aligned middle deciding between equals.
            const double along = dx > 0   ? rect.left - from.right
                                 : dx < 0 ? from.left - rect.right
                                 : dy > 0 ? rect.top - from.bottom
                                          : from.top - rect.bottom;
            if (along < -1) continue;
            const double across = dx ? std::max({0.0, rect.top - from.bottom, from.top - rect.bottom})
                                     : std::max({0.0, rect.left - from.right, from.left - rect.right});
            const double middles =
                dx ? std::abs(rect.center().dy - from.center().dy) : std::abs(rect.center().dx - from.center().dx);
            const double score = std::max(0.0, along) + 2 * across + 0.1 * middles;
            if (!target || score < best) target = node, best = score;
        }
    }
    if (!target) return false;
    setPrimaryFocus(target);
    if (primary_ == target && target->onTraversedTo) target->onTraversedTo();
    return true;
}

bool FocusManager::handleKeyEvent(const KeyEvent& event) {
    keepInsideModal();
    for (FocusNode* n = primary_; n; n = n->parent_)
        if (n->onKeyEvent && n->onKeyEvent(event)) return true;
    if (event.type == KeyEventType::up) return false;
    if (event.key == Qt::Key_Tab || event.key == Qt::Key_Backtab) {
        const bool back = event.key == Qt::Key_Backtab || (event.modifiers & Qt::ShiftModifier);
        return back ? previousFocus() : nextFocus();
    }
    if (event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (event.key) {
    case Qt::Key_Left:
        return moveFocusInDirection(-1, 0);
    case Qt::Key_Right:
        return moveFocusInDirection(1, 0);
    case Qt::Key_Up:
        return moveFocusInDirection(0, -1);
    case Qt::Key_Down:
        return moveFocusInDirection(0, 1);
    default:
        return false;
    }
}

} // namespace kit
