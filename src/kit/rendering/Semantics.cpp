/*
 * Turns a render tree into a tree of SemanticsNode values and routes actions on those nodes back
 * to callbacks. rebuild starts from an empty root, and walk decides for each object whether it
 * makes a node, merges into an ancestor's node or just lets its children through. Callbacks are
 * stored by node id beside the tree, so performAction needs nothing but an id. The lookups return
 * pointers into root_, which the next rebuild invalidates.
 */
#include "kit/rendering/Semantics.h"

#include "kit/rendering/RenderProxyBox.h"

#include <algorithm>

namespace kit {

namespace {

// The order decides when several are set: button with header gives button. checked and toggled
// count by being present, so checked = false still gives checkBox, while button = false gives
// nothing.
SemanticsRole roleOf(const SemanticsProperties& p) {
    if (p.button.value_or(false)) return SemanticsRole::button;
    if (p.link.value_or(false)) return SemanticsRole::link;
    if (p.textField.value_or(false)) return SemanticsRole::textField;
    if (p.toggled) return SemanticsRole::toggle;
    if (p.checked) return SemanticsRole::checkBox;
    if (p.header.value_or(false)) return SemanticsRole::header;
    if (p.image.value_or(false)) return SemanticsRole::image;
    return SemanticsRole::none;
}

// An empty label or value does not count, nor does a hint, selected or enabled on its own.
bool hasSemanticsContent(const SemanticsProperties& p) {
    return (p.label && !p.label->isEmpty()) || (p.value && !p.value->isEmpty()) || p.onTap || p.onLongPress ||
           p.onIncrease || p.onDecrease || roleOf(p) != SemanticsRole::none;
}

// Merged labels are joined in walk order: "Name" then "Price" gives two lines. Empty text adds no
// blank line.
void appendSemanticsLabel(QString& to, const QString& more) {
    if (more.isEmpty()) return;
    if (!to.isEmpty()) to += u'\n';
    to += more;
}

// A node's state and actions from its properties; a merged descendant fills only what is still unset.
void applySemantics(SemanticsNode& node, const SemanticsProperties& p) {
    if (p.label) appendSemanticsLabel(node.label, *p.label);
    if (p.value && node.value.isEmpty()) node.value = *p.value;
    if (p.hint && node.hint.isEmpty()) node.hint = *p.hint;
    if (node.role == SemanticsRole::none) {
        const SemanticsRole r = roleOf(p);
        if (r != SemanticsRole::none) node.role = r;
    }
    if (p.checked && !node.checked) node.checked = p.checked;
    // Toggles share the checked field; if both are given, checked wins because it is applied
    // first.
    if (p.toggled && !node.checked) node.checked = p.toggled;
    if (p.selected.value_or(false)) node.selected = true;
    // Goes one way: a single disabled descendant disables the merged node, and a later enabled =
    // true does not undo it.
    if (p.enabled && !*p.enabled) node.enabled = false;
    if (p.obscured.value_or(false)) node.obscured = true;
    auto add = [&node](bool has, SemanticsAction a) {
        if (has && !node.hasAction(a)) node.actions.push_back(a);
    };
    add(bool(p.onTap), SemanticsAction::tap);
    add(bool(p.onLongPress), SemanticsAction::longPress);
    add(bool(p.onIncrease), SemanticsAction::increase);
    add(bool(p.onDecrease), SemanticsAction::decrease);
}

Rect semanticsRectOf(const RenderObject* object) {
    return object->getTransformTo(nullptr).transformRect(object->paintBounds());
}

} // namespace

bool SemanticsNode::hasAction(SemanticsAction a) const {
    return std::find(actions.begin(), actions.end(), a) != actions.end();
}

// Reuses the id from the last rebuild or takes the next number. nextId_ only grows from 1, so
// freed ids are not handed out again and 0 stays with the root.
int SemanticsTree::idFor(const RenderObject* object) {
    auto it = ids_.find(object);
    const int id = it != ids_.end() ? it->second : nextId_++;
    seen_[object] = id;
    return id;
}

void SemanticsTree::rebuild(const RenderObject* root) {
    root_ = SemanticsNode{};
    handlers_.clear();
    seen_.clear();
    if (root) {
        root_.rect = semanticsRectOf(root);
        walk(root, root_, nullptr);
    }
    // Objects that left the tree free their ids; a new object at the same address gets a new one.
    ids_ = std::move(seen_);
    // A moved-from map has unspecified contents, so it is emptied explicitly.
    seen_.clear();
}

// A non-null mergeInto means an ancestor is gathering its descendants; parent is then that
// ancestor's node and mergeInto its callbacks.
void SemanticsTree::walk(const RenderObject* object, SemanticsNode& parent, Handlers* mergeInto) {
    // Returning before idFor drops the whole subtree from the ids kept for the next rebuild, so
    // its objects get new ids when they show again.
    if (auto* offstage = dynamic_cast<const RenderOffstage*>(object); offstage && offstage->offstage()) return;
    SemanticsConfiguration config;
    const auto* annotator = dynamic_cast<const SemanticsAnnotator*>(object);
    if (annotator) annotator->describeSemantics(config);
    const SemanticsProperties& p = config.properties;
    if (p.hidden.value_or(false)) return;

    SemanticsNode* target = &parent;
    Handlers* handlers = mergeInto;
    SemanticsNode own{};
    const bool makesNode = annotator && !mergeInto && (config.container || hasSemanticsContent(p));
    if (makesNode) {
        own.id = idFor(object);
        own.rect = semanticsRectOf(object);
        target = &own;
        // Map entries do not move when others are inserted, so this pointer holds while the walk
        // below adds more handlers.
        handlers = &handlers_[own.id];
    }
    if (annotator && (makesNode || mergeInto)) {
        applySemantics(*target, p);
        if (handlers) {
            // The first callback wins. An object is applied before its descendants, so the outer
            // onTap is the one that runs.
            if (p.onTap && !handlers->onTap) handlers->onTap = p.onTap;
            if (p.onLongPress && !handlers->onLongPress) handlers->onLongPress = p.onLongPress;
            if (p.onIncrease && !handlers->onIncrease) handlers->onIncrease = p.onIncrease;
            if (p.onDecrease && !handlers->onDecrease) handlers->onDecrease = p.onDecrease;
        }
    }
    if (!config.excludeDescendants) {
        // A merge already under way is passed on unchanged, so a nested mergeDescendants starts no
        // group of its own.
        Handlers* childMerge = mergeInto ? mergeInto : (makesNode && config.mergeDescendants ? handlers : nullptr);
        object->visitChildren([&](RenderObject* child) { walk(child, *target, childMerge); });
    }
    if (!makesNode) return;
    // A node that only reads out text (its own or merged) is static text.
    if (own.role == SemanticsRole::none && !own.label.isEmpty() && own.actions.empty())
        own.role = SemanticsRole::staticText;
    // Added once its subtree is complete. Until then it is a local, so growth of parent.children
    // cannot move a node still being filled.
    parent.children.push_back(std::move(own));
}

const SemanticsNode* SemanticsTree::find(int id) const {
    std::function<const SemanticsNode*(const SemanticsNode&)> search = [&](const SemanticsNode& n) {
        if (n.id == id) return &n;
        for (const SemanticsNode& c : n.children)
            if (const SemanticsNode* f = search(c)) return f;
        return static_cast<const SemanticsNode*>(nullptr);
    };
    return search(root_);
}

const SemanticsNode* SemanticsTree::findByLabel(const QString& label) const {
    std::function<const SemanticsNode*(const SemanticsNode&)> search = [&](const SemanticsNode& n) {
        // The root, id 0, is skipped. The whole label must match, line breaks of merged labels
        // included.
        if (n.id != 0 && n.label == label) return &n;
        for (const SemanticsNode& c : n.children)
            if (const SemanticsNode* f = search(c)) return f;
        return static_cast<const SemanticsNode*>(nullptr);
    };
    return search(root_);
}

const SemanticsNode* SemanticsTree::parentOf(int id) const {
    std::function<const SemanticsNode*(const SemanticsNode&)> search = [&](const SemanticsNode& n) {
        for (const SemanticsNode& c : n.children) {
            if (c.id == id) return &n;
            if (const SemanticsNode* f = search(c)) return f;
        }
        return static_cast<const SemanticsNode*>(nullptr);
    };
    return search(root_);
}

// True means a callback ran; an unknown id or an action without a callback gives false.
bool SemanticsTree::performAction(int id, SemanticsAction action) {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return false;
    // A copy: the callback may rebuild the tree.
    std::function<void()> run{};
    switch (action) {
    case SemanticsAction::tap:
        run = it->second.onTap;
        break;
    case SemanticsAction::longPress:
        run = it->second.onLongPress;
        break;
    case SemanticsAction::increase:
        run = it->second.onIncrease;
        break;
    case SemanticsAction::decrease:
        run = it->second.onDecrease;
        break;
    }
    if (!run) return false;
    run();
    return true;
}

} // namespace kit
