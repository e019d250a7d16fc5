/*
 * Checks focus as widgets use it: a tree of Focus widgets is mounted in an offscreen host, keys
 * are sent to the host, and the tests compare which nodes get focus and which callbacks run. In
 * the first two tests a FocusManagerScope puts a manager made by the test above the tree, and the
 * nodes are made outside it too, so both can be asked directly. Autofocus is checked after a pump,
 * once the tree has had its frame.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/FocusWidgets.h"

#include <gtest/gtest.h>

#include <QtCore/Qt>

using namespace kit;

namespace {

TEST(FocusWidget, AutofocusTabOrderKeysAndFocusChanges) {
    OffscreenHost host({100, 100});
    FocusManager manager(host.binding());
    auto first = std::make_shared<FocusNode>();
    auto second = std::make_shared<FocusNode>();
    std::vector<std::string> log;
    FocusNode* innerOfSecond = nullptr;
    host.setRoot(make<FocusManagerScope>(
        {.manager = &manager,
         .child = make<Focus>(
             {.onKeyEvent = [&](const KeyEvent& e) { return e.type == KeyEventType::down && e.key == Qt::Key_Escape; },
              .child = make<Column>(
                  {.children = {
                       make<Focus>({.focusNode = first,
                                    .autofocus = true,
                                    .onFocusChange = [&](bool f) { log.push_back(f ? "first+" : "first-"); },
                                    .child = make<SizedBox>({.height = 10})}),
                       make<Focus>({.focusNode = second,
                                    .onFocusChange = [&](bool f) { log.push_back(f ? "second+" : "second-"); },
                                    .child = make<Builder>({.builder =
                                                                [&](BuildContext& c) {
                                                                    // Focus::of gives the node of the nearest enclosing
                                                                    // Focus, which here is second and not that of the
                                                                    // outer key handler.
                                                                    innerOfSecond = Focus::of(c);
                                                                    return make<SizedBox>({.height = 10});
                                                                }})}),
                   }})})}));
    host.pump();
    EXPECT_TRUE(first->hasPrimaryFocus());
    EXPECT_EQ(innerOfSecond, second.get());
    // The enclosing Focus is an ancestor, so it hears the keys the fields leave.
    EXPECT_TRUE(host.sendKey(Qt::Key_Escape));
    // Leaving first is logged before entering second, so this one key adds "first-" and then
    // "second+".
    EXPECT_TRUE(host.sendKey(Qt::Key_Tab));
    EXPECT_TRUE(second->hasPrimaryFocus());
    // The scope and its manager stay while the fields go, so the manager can still be asked who
    // holds the focus.
    host.setRoot(make<FocusManagerScope>({.manager = &manager, .child = make<SizedBox>({})}));
    host.pump();
    // Removed: the focus goes with it, and a disposed widget is not called back.
    EXPECT_EQ(manager.primaryFocus(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first+", "first-", "second+"}));
}

// Three stops one above the other beside a button centred on them, which starts above the middle one: by reading
// order alone the button shares the middle one's row; in a group the three come first.
TEST(FocusWidget, AGroupsStopsAreGoneThroughTogetherBeforeWhatStandsBesideIt) {
    // The stops stand at 0-32, 32-64 and 64-96, and the 36 high button centred in those 96 runs
    // from 30 to 66. Its top is above that of second, yet second is expected first: the two share
    // a row, and second is further left.
    struct Case {
        bool grouped;
        std::vector<std::string> order;
    };
    for (const Case& c :
         {Case{false, {"first", "second", "button", "third"}}, Case{true, {"first", "second", "third", "button"}}}) {
        SCOPED_TRACE(c.grouped);
        OffscreenHost host({300, 200});
        FocusManager manager(host.binding());
        std::vector<std::pair<std::string, std::shared_ptr<FocusNode>>> nodes;
        const auto stop = [&](const std::string& name, double width, double height) {
            // Each node is kept beside its name so that focused() can turn the holder into a name.
            // The Focus below takes the node just added, which is why it reads back().
            nodes.emplace_back(name, std::make_shared<FocusNode>());
            return make<Focus>(
                {.focusNode = nodes.back().second, .child = make<SizedBox>({.width = width, .height = height})});
        };
        WidgetRef fields =
            make<Column>({.mainAxisSize = MainAxisSize::min,
                          .children = {stop("first", 100, 32), stop("second", 100, 32), stop("third", 100, 32)}});
        // The group wraps the same column without changing its layout, so the two cases differ in
        // traversal order alone.
        if (c.grouped) fields = make<FocusTraversalGroup>({.child = fields});
        host.setRoot(make<FocusManagerScope>(
            {.manager = &manager,
             .child = make<Align>({.alignment = Alignment::topLeft(),
                                   .child = make<Row>({.crossAxisAlignment = CrossAxisAlignment::center,
                                                       .children = {fields, stop("button", 60, 36)}})})}));
        host.pump();
        const auto focused = [&] {
            for (const auto& [name, node] : nodes)
                if (node->hasPrimaryFocus()) return name;
            return std::string("none");
        };
        std::vector<std::string> forward, backward;
        // The first Tab goes from no focus to the first stop, so four Tabs end on the last one.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            host.sendKey(Qt::Key_Tab);
            forward.push_back(focused());
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // The way back starts on the last stop, so the holder is noted before each key and put
            // in front. Going back third, button, second, first therefore gives the forward list
            // again; where the fourth key leads is not recorded.
            backward.insert(backward.begin(), focused());
            host.sendKey(Qt::Key_Backtab);
        }
        EXPECT_EQ(forward, c.order);
        EXPECT_EQ(backward, c.order) << "Shift+Tab goes the same way back";
    }
}

} // namespace

namespace {

// The outer handler claims every key by returning true, while the listener's callback returns
// nothing and so cannot claim one. Equal lists show that hearing a key does not stop it on its way
// up.
TEST(KeyboardListener, HearsKeysAndLeavesThemToTheNodesAbove) {
    OffscreenHost host({100, 100});
    std::vector<int> heard, above;
    host.setRoot(make<Focus>({.onKeyEvent =
                                  [&](const KeyEvent& e) {
                                      if (e.type == KeyEventType::down) above.push_back(e.key);
                                      return true;
                                  },
                              .child = make<KeyboardListener>({.autofocus = true,
                                                               .onKeyEvent =
                                                                   [&](const KeyEvent& e) {
                                                                       if (e.type == KeyEventType::down)
                                                                           heard.push_back(e.key);
                                                                   },
                                                               .child = make<SizedBox>({.height = 10})})}));
    host.pump();
    host.sendKey(Qt::Key_A, QStringLiteral("a"));
    host.sendKey(Qt::Key_Return);
    EXPECT_EQ(heard, (std::vector<int>{Qt::Key_A, Qt::Key_Return}));
    EXPECT_EQ(above, heard);
}

} // namespace
