/*
 * Checks how focus scopes guide the focus, using bare Focus widgets and the manager that the host
 * provides. Page lays out fields a and b followed by a dialog scope with x and y, and the tests
 * move the focus by node or by Tab and compare the primary focus. A scope keeps Tab within itself
 * and remembers its focused child until that child is unfocused or removed.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/FocusWidgets.h"

#include <gtest/gtest.h>

#include <QtCore/Qt>

using namespace kit;

namespace {

// Two fields on a page and two in a dialog scope, wired by the host alone.
struct Page {
    // The nodes are held here by shared pointers, so they outlive the widgets that use them and
    // can still be inspected after the tree is replaced.
    OffscreenHost host{{100, 100}};
    std::shared_ptr<FocusNode> a = std::make_shared<FocusNode>(), b = std::make_shared<FocusNode>();
    std::shared_ptr<FocusNode> x = std::make_shared<FocusNode>(), y = std::make_shared<FocusNode>();
    std::shared_ptr<FocusScopeNode> dialog = std::make_shared<FocusScopeNode>();
    // Filled in while the tree is built, by the Builder beneath y, so it can be read once the
    // constructor has run.
    FocusScopeNode* scopeSeenByY = nullptr;

    Page() {
        // The child defaults to a plain box; y passes a Builder instead to get a context inside
        // the scope.
        const auto field = [](std::shared_ptr<FocusNode> n, WidgetRef child = make<SizedBox>({.height = 10})) {
            return make<Focus>({.focusNode = std::move(n), .child = std::move(child)});
        };
        host.setRoot(make<Column>({.children =
                                       {
                                           field(a),
                                           field(b),
                                           make<FocusScope>({.node = dialog,
                                                             .child = make<Column>({.children =
                                                                                        {
                                                                                            field(x),
                                                                                            field(y,
                                                                                                  make<Builder>({.builder =
                                                                                                                     [this](BuildContext& c) {
                                                                                                                         scopeSeenByY =
                                                                                                                             FocusScope::
                                                                                                                                 of(c);
                                                                                                                         return make<
                                                                                                                             SizedBox>(
                                                                                                                             {.height =
                                                                                                                                  10});
                                                                                                                     }})),
                                                                                        }})}),
                                       }}));
    }
    // The view's focused node, or null when nothing holds the focus.
    FocusNode* primary() { return host.services().focusManager().primaryFocus(); }
};

TEST(FocusScope, TabStaysInsideTheScopeThatHoldsTheFocus) {
    Page p;
    // The lookup from within y has to find the enclosing dialog scope.
    EXPECT_EQ(p.scopeSeenByY, p.dialog.get());
    // With no focus yet, Tab starts at the first field of the view.
    EXPECT_TRUE(p.host.sendKey(Qt::Key_Tab));
    EXPECT_EQ(p.primary(), p.a.get());
    p.x->requestFocus();
    // Each step starts where the one before ended, beginning at x. The second Tab wraps from y to
    // x instead of leaving for a, and the first Backtab wraps the other way, from x to y.
    const std::vector<std::pair<int, FocusNode*>> steps{
        {Qt::Key_Tab, p.y.get()}, {Qt::Key_Tab, p.x.get()}, {Qt::Key_Backtab, p.y.get()}, {Qt::Key_Backtab, p.x.get()}};
    for (const auto& [key, expected] : steps) {
        EXPECT_TRUE(p.host.sendKey(key));
        EXPECT_EQ(p.primary(), expected);
    }
    // A scope counts as focused while one of its fields is, but the primary focus belongs to the
    // field.
    EXPECT_TRUE(p.dialog->hasFocus());
    EXPECT_FALSE(p.dialog->hasPrimaryFocus());
}

TEST(FocusScope, UnfocusGoesToTheScopeWhichThenForgetsItsChild) {
    Page p;
    p.y->requestFocus();
    EXPECT_EQ(p.dialog->focusedChild(), p.y.get());
    // Focusing elsewhere and back to the scope returns to the field it remembers.
    p.a->requestFocus();
    p.dialog->requestFocus();
    // The request named the scope, yet the focus passes on to y, the child it still remembers from
    // before a was focused.
    EXPECT_EQ(p.primary(), p.y.get());
    p.y->unfocus();
    EXPECT_EQ(p.primary(), p.dialog.get());
    // Clearing the memory matters: otherwise the scope would hand the focus straight back to the
    // field that just gave it up.
    EXPECT_EQ(p.dialog->focusedChild(), nullptr);
    // Tab from the scope itself goes to its first field; unfocusing a field outside any scope clears the focus.
    EXPECT_TRUE(p.host.sendKey(Qt::Key_Tab));
    // With no child remembered, Tab starts at x, the first field in the scope, not at a, the first
    // on the page.
    EXPECT_EQ(p.primary(), p.x.get());
    p.a->requestFocus();
    p.a->unfocus();
    EXPECT_EQ(p.primary(), nullptr);
}

TEST(FocusScope, ARemovedFieldIsForgottenByItsScope) {
    Page p;
    p.y->requestFocus();
    // The new tree reuses the dialog's node but has no fields. Page still owns y's node, so the
    // scope must forget it because its widget left the tree, not because the node was destroyed.
    p.host.setRoot(make<FocusScope>({.node = p.dialog, .child = make<SizedBox>({})}));
    // Removing the focused field leaves nothing focused; unlike unfocus, it does not pass the
    // focus to the scope.
    EXPECT_EQ(p.primary(), nullptr);
    EXPECT_EQ(p.dialog->focusedChild(), nullptr);
    p.dialog->requestFocus();
    // With no child to return to, the scope keeps the primary focus itself. A stale y here would
    // mean focusing a field that is no longer shown.
    EXPECT_EQ(p.primary(), p.dialog.get());
}

} // namespace
