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
    if (manager_ && canRequestFocus) manager_->setPrimaryFocus(this);
}

void FocusNode::unfocus() {
    if (hasFocus()) manager_->setPrimaryFocus(nullptr);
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
    for (FocusNode* n : nodes_)
        if (n->parent_ == &node) n->parent_ = node.parent_;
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
    for (FocusNode* n : changed)
        n->notifyListeners();
}

bool FocusManager::moveFocus(int step) {
    std::vector<FocusNode*> order;
    for (FocusNode* n : nodes_)
        if (n->canRequestFocus && !n->skipTraversal) order.push_back(n);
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
