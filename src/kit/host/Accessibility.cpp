/*
 * Exposes a window's semantics tree to assistive technology through Qt's accessibility interfaces.
 * A factory turns a window host into a root interface, which stands for the tree's root, and the
 * nodes below it get interfaces made on demand. Both kinds read through the window's `tree()`,
 * which refreshes the semantics at most once per frame, so a plain query can trigger a rebuild.
 * Nodes are known by id rather than by pointer, and an action requested by a client goes back into
 * the tree under that id.
 */
#include "kit/host/Accessibility.h"

#include "kit/host/WindowHost.h"
#include "kit/rendering/Semantics.h"

namespace kit {

namespace {

QAccessible::Role qtRoleOf(const SemanticsNode& n) {
    switch (n.role) {
    case SemanticsRole::button:
        return QAccessible::Button;
    case SemanticsRole::link:
        return QAccessible::Link;
    case SemanticsRole::header:
        return QAccessible::Heading;
    case SemanticsRole::image:
        return QAccessible::Graphic;
    case SemanticsRole::textField:
        return QAccessible::EditableText;
    case SemanticsRole::checkBox:
        return QAccessible::CheckBox;
    case SemanticsRole::toggle:
        return QAccessible::CheckBox;
    case SemanticsRole::staticText:
        return QAccessible::StaticText;
    case SemanticsRole::group:
    case SemanticsRole::none:
        break;
    }
    // A group or a node without a role that still has actions is reported as a button, so that
    // clients present it as something to press.
    return n.actions.empty() ? QAccessible::Grouping : QAccessible::Button;
}

// Maps a logical rect to global coordinates. The origin rounds down and the size up: a left of
// -0.5 becomes -1, where a bare cast would give 0, and a width of 20.2 becomes 21.
QRect screenRectOf(const WindowHost* host, const Rect& r) {
    const QPoint topLeft = host->mapToGlobal(QPoint(int(std::floor(r.left)), int(std::floor(r.top))));
    return QRect(topLeft, QSize(int(std::ceil(r.width())), int(std::ceil(r.height()))));
}

// One semantics node, found again by id on every call so that it never outlives the node.
class KitAccessibleNode : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    KitAccessibleNode(const KitAccessibleWindow* window, int id)
        : window_(window)
        , id_(id) {}

    // Turns false once a rebuilt tree no longer contains the id; the other queries then return
    // empty results.
    bool isValid() const override { return node() != nullptr; }
    // A node has no QObject behind it, which is why `interfaceFor` registers its interface with Qt
    // explicitly.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_->window(); }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override {
        const SemanticsNode* n = node();
        if (!n) return nullptr;
        // Looks at direct children only; where they overlap, the first in tree order wins.
        for (const SemanticsNode& c : n->children)
            if (screenRectOf(window_->host(), c.rect).contains(x, y)) return window_->interfaceFor(c.id);
        return nullptr;
    }
    QAccessibleInterface* parent() const override {
        const SemanticsNode* p = window_->tree().parentOf(id_);
        // Id 0 is the tree's root, which the window's own interface represents. A node whose
        // parent isn't found also reports the window.
        if (!p || p->id == 0) return QAccessible::queryAccessibleInterface(window_->window());
        return window_->interfaceFor(p->id);
    }
    QAccessibleInterface* child(int index) const override {
        const SemanticsNode* n = node();
        if (!n || index < 0 || index >= int(n->children.size())) return nullptr;
        return window_->interfaceFor(n->children[size_t(index)].id);
    }
    int childCount() const override {
        const SemanticsNode* n = node();
        return n ? int(n->children.size()) : 0;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const SemanticsNode* n = node();
        // An interface of another type casts to null and gives -1. Children are matched by id, so
        // no interfaces need to be created for the search.
        auto* c = dynamic_cast<const KitAccessibleNode*>(child);
        if (!n || !c) return -1;
        for (size_t i = 0; i < n->children.size(); ++i)
            if (n->children[i].id == c->id_) return int(i);
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        const SemanticsNode* n = node();
        if (!n) return {};
        switch (t) {
        case QAccessible::Name:
            return n->label;
        case QAccessible::Value:
            return n->value;
        case QAccessible::Description:
            return n->hint;
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const SemanticsNode* n = node();
        return n ? screenRectOf(window_->host(), n->rect) : QRect();
    }
    QAccessible::Role role() const override {
        const SemanticsNode* n = node();
        return n ? qtRoleOf(*n) : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const SemanticsNode* n = node();
        if (!n) {
            s.invalid = true;
            return s;
        }
        s.disabled = !n->enabled;
        s.selected = n->selected;
        // An empty `checked` means the node has no check state at all; one holding false is
        // checkable but unchecked.
        s.checkable = n->checked.has_value();
        s.checked = n->checked.value_or(false);
        s.passwordEdit = n->obscured;
        s.editable = n->role == SemanticsRole::textField;
        s.focusable = n->role == SemanticsRole::textField || n->hasAction(SemanticsAction::tap);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast must come before the conversion to `void*`: the action interface is the second
        // base, so its address differs from `this`.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        const SemanticsNode* n = node();
        QStringList names;
        // A disabled node offers no actions, and `doAction` relies on this list to refuse them
        // too.
        if (!n || !n->enabled) return names;
        if (n->hasAction(SemanticsAction::tap)) names << pressAction();
        if (n->hasAction(SemanticsAction::longPress)) names << showMenuAction();
        if (n->hasAction(SemanticsAction::increase)) names << increaseAction();
        if (n->hasAction(SemanticsAction::decrease)) names << decreaseAction();
        return names;
    }
    void doAction(const QString& name) override {
        // Checks against the current tree, so an action that has gone since the client listed it
        // is ignored. Past this point the name is one of the four known ones, and tap is what
        // remains when the three tests below fail.
        if (!actionNames().contains(name)) return;
        SemanticsAction a = SemanticsAction::tap;
        if (name == showMenuAction()) a = SemanticsAction::longPress;
        if (name == increaseAction()) a = SemanticsAction::increase;
        if (name == decreaseAction()) a = SemanticsAction::decrease;
        window_->tree().performAction(id_, a);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Looks the node up afresh; don't keep the pointer beyond the current call, since a rebuild in
    // a later frame may invalidate it.
    const SemanticsNode* node() const { return window_->tree().find(id_); }
    const KitAccessibleWindow* window_{};
    int id_ = 0;
};

} // namespace

KitAccessibleWindow::KitAccessibleWindow(WindowHost* host)
    : QAccessibleObject(host)
    , host_(host) {}

void KitAccessibleWindow::installFactory() {
    // The static initialiser runs once, so repeated calls install a single factory.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* host = dynamic_cast<WindowHost*>(object);
            // Null tells Qt that this factory doesn't handle the object.
            return host ? new KitAccessibleWindow(host) : nullptr;
        });
        return true;
    }();
    (void)installed;
}

SemanticsTree& KitAccessibleWindow::tree() const {
    const int frame = host_->binding().scheduler().frameCount();
    if (frame != builtFrame_) {
        // Marked before the update, so that a query arriving while it runs doesn't start another.
        // With `builtFrame_` at 6 and the frame count at 7, the first query rebuilds and later
        // ones in frame 7 don't.
        builtFrame_ = frame;
        host_->binding().updateSemantics();
    }
    // A later query in the same frame reads the tree as it is.
    return const_cast<WindowHost*>(host_)->binding().semanticsTree();
}

// Returns the same interface for a node as long as Qt keeps it registered, which the pointer
// comparison in `indexOfChild` depends on. Id 0 gives null because the window itself stands for
// the root.
QAccessibleInterface* KitAccessibleWindow::interfaceFor(int nodeId) const {
    if (nodeId == 0) return nullptr;
    // `nodes_` stores Qt's registration id, not a pointer: Qt owns the interface and may drop it,
    // in which case the lookup yields null and a new one is made.
    if (auto it = nodes_.find(nodeId); it != nodes_.end())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    auto* made = new KitAccessibleNode(this, nodeId);
    nodes_[nodeId] = QAccessible::registerAccessibleInterface(made);
    return made;
}

int KitAccessibleWindow::childCount() const {
    return int(tree().root().children.size());
}

QAccessibleInterface* KitAccessibleWindow::child(int index) const {
    const auto& children = tree().root().children;
    if (index < 0 || index >= int(children.size())) return nullptr;
    return interfaceFor(children[size_t(index)].id);
}

int KitAccessibleWindow::indexOfChild(const QAccessibleInterface* child) const {
    const auto& children = tree().root().children;
    // Compares pointers through `interfaceFor`, so the search also creates interfaces for the
    // children it passes.
    for (size_t i = 0; i < children.size(); ++i)
        if (interfaceFor(children[i].id) == child) return int(i);
    return -1;
}

QAccessibleInterface* KitAccessibleWindow::childAt(int x, int y) const {
    // `x` and `y` are global coordinates, hence the comparison with screen rects.
    for (const SemanticsNode& c : tree().root().children)
        if (screenRectOf(host_, c.rect).contains(x, y)) return interfaceFor(c.id);
    return nullptr;
}

QString KitAccessibleWindow::text(QAccessible::Text t) const {
    return t == QAccessible::Name ? host_->title() : QString();
}

QAccessible::State KitAccessibleWindow::state() const {
    QAccessible::State s;
    s.active = host_->isActive();
    s.invisible = !host_->isVisible();
    return s;
}

QRect KitAccessibleWindow::rect() const {
    // Covers the client area without the window frame, the same origin that `screenRectOf` maps
    // node rects from.
    return QRect(host_->mapToGlobal(QPoint(0, 0)), host_->size());
}

QWindow* KitAccessibleWindow::window() const {
    return host_;
}

} // namespace kit
