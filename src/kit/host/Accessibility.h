#pragma once

#include <QtGui/QAccessible>
#include <QtGui/QAccessibleObject>

#include <map>

namespace kit {

class SemanticsTree;
class WindowHost;

// A window host's semantics tree through Qt's accessibility interfaces: the window holds one accessible object
// per semantics node, with its label as name, its value, its role and state, and its tap as the press action.
class KitAccessibleWindow : public QAccessibleObject {
public:
    explicit KitAccessibleWindow(WindowHost* host);
    // Makes Qt ask for this interface for every window host.
    static void installFactory();

    QAccessibleInterface* parent() const override { return nullptr; }
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return QAccessible::Window; }
    QAccessible::State state() const override;
    QRect rect() const override;
    QWindow* window() const override;

    // The tree as of the last frame.
    SemanticsTree& tree() const;
    WindowHost* host() const { return host_; }
    // The interface of a node (made once, then kept by Qt's registry), or null for the root.
    QAccessibleInterface* interfaceFor(int nodeId) const;

private:
    WindowHost* host_{};
    mutable int builtFrame_ = -1;
    mutable std::map<int, QAccessible::Id> nodes_{};
};

} // namespace kit
