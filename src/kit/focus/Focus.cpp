#include "kit/focus/Focus.h"

#include "kit/widgets/Binding.h"

#include <QtCore/Qt>

#include <algorithm>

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
    if (std::find(nodes_.begin(), nodes_.end(), &node) == nodes_.end()) nodes_.push_back(&node);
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
    const bool hadFocus = node.hasFocus();
    if (primary_ == &node) primary_ = nullptr;
    node.manager_ = nullptr;
    node.parent_ = nullptr;
    if (hadFocus) node.notifyListeners();
}

void FocusManager::setPrimaryFocus(FocusNode* node) {
    if (node == primary_) return;
    // Everyone on either chain may have changed: notify the old chain, then the new one.
    std::vector<FocusNode*> changed;
    for (FocusNode* n = primary_; n; n = n->parent_)
        changed.push_back(n);
    for (FocusNode* n = node; n; n = n->parent_)
        if (std::find(changed.begin(), changed.end(), n) == changed.end())
            changed.push_back(n);
        else
            std::erase(changed, n);
    primary_ = node;
    if (node)
        for (FocusScopeNode* s = node->enclosingScope(); s; s = s->enclosingScope())
            s->focusedChild_ = node;
    for (FocusNode* n : changed)
        n->notifyListeners();
}

bool FocusManager::moveFocus(int step) {
    // Traversal stays within the scope of the focus; with no focus it covers every node.
    const FocusNode* scope = primary_ && primary_->isScope() ? primary_
                             : primary_                      ? primary_->enclosingScope()
                                                             : nullptr;
    std::vector<FocusNode*> order;
    for (FocusNode* n : nodes_)
        if (n->canRequestFocus && !n->skipTraversal && !n->isScope() && (!scope || n->isInside(*scope)))
            order.push_back(n);
    if (order.empty()) return false;
    const auto it = std::find(order.begin(), order.end(), primary_);
    const long n = long(order.size());
    long index = it == order.end() ? (step > 0 ? 0 : n - 1) : (long(it - order.begin()) + step + n) % n;
    setPrimaryFocus(order[std::size_t(index)]);
    return true;
}

bool FocusManager::handleKeyEvent(const KeyEvent& event) {
    for (FocusNode* n = primary_; n; n = n->parent_)
        if (n->onKeyEvent && n->onKeyEvent(event)) return true;
    if (event.type != KeyEventType::up && (event.key == Qt::Key_Tab || event.key == Qt::Key_Backtab)) {
        const bool back = event.key == Qt::Key_Backtab || (event.modifiers & Qt::ShiftModifier);
        return back ? previousFocus() : nextFocus();
    }
    return false;
}

} // namespace kit
