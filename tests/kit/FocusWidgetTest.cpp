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
                                                                    innerOfSecond = Focus::of(c);
                                                                    return make<SizedBox>({.height = 10});
                                                                }})}),
                   }})})}));
    host.pump();
    EXPECT_TRUE(first->hasPrimaryFocus());
    EXPECT_EQ(innerOfSecond, second.get());
    // The enclosing Focus is an ancestor, so it hears the keys the fields leave.
    EXPECT_TRUE(host.sendKey(Qt::Key_Escape));
    EXPECT_TRUE(host.sendKey(Qt::Key_Tab));
    EXPECT_TRUE(second->hasPrimaryFocus());
    host.setRoot(make<FocusManagerScope>({.manager = &manager, .child = make<SizedBox>({})}));
    host.pump();
    // Removed: the focus goes with it, and a disposed widget is not called back.
    EXPECT_EQ(manager.primaryFocus(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first+", "first-", "second+"}));
}

} // namespace

namespace {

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
