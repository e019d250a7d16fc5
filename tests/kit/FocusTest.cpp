/*
 * Checks keyboard focus without any widgets: nodes are attached to a FocusManager, focus moves by
 * request or by Tab keys sent through an offscreen host, and the tests read who holds it. The
 * manager is built on host.binding(), which is how keys sent to the host reach the focused node.
 * Each node is attached before it asks for focus, and a parent before its child.
 */
#include "kit/focus/Focus.h"
#include "kit/host/OffscreenHost.h"

#include <gtest/gtest.h>

#include <QtCore/Qt>

using namespace kit;

namespace {

// Members are destroyed in reverse order: the nodes first, then the manager, then the host it is
// bound to. With b skipped and d refusing focus, Tab has two stops, a and c.
struct Nodes {
    OffscreenHost host{{50, 50}};
    FocusManager focus{host.binding()};
    FocusNode a, b, c, d;

    Nodes() {
        b.skipTraversal = true;
        d.canRequestFocus = false;
        for (FocusNode* n : {&a, &b, &c, &d})
            focus.attach(*n);
    }
    char focused() const {
        const FocusNode* p = focus.primaryFocus();
        return p == &a ? 'a' : p == &b ? 'b' : p == &c ? 'c' : p == &d ? 'd' : '-';
    }
};

struct TraversalCase {
    const char* name;
    char start;
    std::vector<int> modifiers; // one Tab per entry, with these modifiers
    std::string expected;
};

TEST(Focus, TabTraversalSkipsWhatItShould) {
    const TraversalCase cases[] = {
        {"tab from nothing goes to the first", '-', {0}, "a"},
        {"tab skips skipTraversal and unfocusable nodes and wraps", '-', {0, 0, 0}, "aca"},
        {"shift+tab goes backwards", 'a', {Qt::ShiftModifier, Qt::ShiftModifier}, "ca"},
        {"shift+tab from nothing goes to the last", '-', {Qt::ShiftModifier}, "c"},
        {"a node skipped by traversal can still hold focus and tab on", 'b', {0}, "a"},
    };
    for (const auto& tc : cases) {
        Nodes n;
        if (tc.start == 'b') n.b.requestFocus();
        if (tc.start == 'a') n.a.requestFocus();
        std::string seen;
        // The holder is noted after every key, so three Tabs from nothing give a, c and, by
        // wrapping, a again.
        for (int m : tc.modifiers) {
            EXPECT_TRUE(n.host.sendKey(Qt::Key_Tab, {}, m)) << tc.name;
            seen += n.focused();
        }
        EXPECT_EQ(seen, tc.expected) << tc.name;
    }
}

TEST(Focus, KeysBubbleFromTheFocusedNodeToItsAncestors) {
    OffscreenHost host({50, 50});
    FocusManager focus(host.binding());
    FocusNode field, form;
    std::vector<std::string> log;
    field.onKeyEvent = [&](const KeyEvent& e) {
        // Down events alone are logged, so another event type for the same key adds no entry.
        if (e.type != KeyEventType::down) return false;
        log.push_back("field");
        return e.key == Qt::Key_A;
    };
    form.onKeyEvent = [&](const KeyEvent& e) {
        if (e.type != KeyEventType::down) return false;
        log.push_back("form");
        return e.key == Qt::Key_Return;
    };
    focus.attach(form);
    focus.attach(field, &form);
    field.requestFocus();
    EXPECT_TRUE(form.hasFocus());
    EXPECT_FALSE(form.hasPrimaryFocus());
    EXPECT_TRUE(host.sendKey(Qt::Key_A, u"a"_qs));
    EXPECT_TRUE(host.sendKey(Qt::Key_Return));
    EXPECT_FALSE(host.sendKey(Qt::Key_Escape));
    // A stops at the field, Return goes on to the form, and Escape passes both unhandled: 1 + 2 +
    // 2 entries.
    EXPECT_EQ(log, (std::vector<std::string>{"field", "field", "form", "field", "form"}));
}

TEST(Focus, ListenersHearGainAndLossOnlyWhenTheyChange) {
    Nodes n;
    FocusNode child;
    n.focus.attach(child, &n.a);
    int aHeard = 0, childHeard = 0, cHeard = 0;
    n.a.addListener([&] { ++aHeard; });
    child.addListener([&] { ++childHeard; });
    n.c.addListener([&] { ++cHeard; });
    child.requestFocus(); // child and its parent gain focus
    n.a.requestFocus();   // the parent keeps focus, the child loses it
    n.c.requestFocus();
    n.d.requestFocus(); // refused: d cannot take focus
    // a hears the gain through its child and the loss to c; becoming primary itself changes
    // nothing for its listeners.
    EXPECT_EQ(aHeard, 2);
    EXPECT_EQ(childHeard, 2);
    EXPECT_EQ(cHeard, 1);
    EXPECT_EQ(n.focused(), 'c');
    n.c.unfocus();
    EXPECT_EQ(n.focused(), '-');
}

TEST(Focus, ANodeDestroyedWhileFocusedLeavesNoDanglingFocus) {
    OffscreenHost host({50, 50});
    FocusManager focus(host.binding());
    auto node = std::make_unique<FocusNode>();
    focus.attach(*node);
    node->requestFocus();
    // Nothing unfocuses the node first, so its destruction alone has to clear the manager's
    // pointer.
    node.reset();
    EXPECT_EQ(focus.primaryFocus(), nullptr);
    EXPECT_FALSE(host.sendKey(Qt::Key_A));
}

} // namespace
