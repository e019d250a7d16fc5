/*
 * Sends synthetic Qt events to a real WindowHost and checks what the widgets, the key handlers and
 * the focus manager receive. Each test gives the window a root, shows it and waits for a first
 * frame before it sends input. QCoreApplication::sendEvent delivers directly and returns after the
 * window has handled the event, so expectations can follow with no further waiting. The counters
 * and logs that callbacks write to are declared before the window, so they outlive the widgets
 * that refer to them.
 */
#include "kit/host/WindowHost.h"
#include "base/Uncaught.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/MouseRegion.h"
#include "support/SpinUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// Frames come from timers: let the loop really wait, so a loaded machine still gets its first frame.
void waitForFrame(WindowHost& window) {
    // A null image means that nothing has been painted yet. The outcome of the wait is not passed
    // on, so a test that reads pixels has to check the image itself.
    testsupport::spinUntil([&] { return !window.binding().frameImage().isNull(); });
}

// The same point serves as local and global position, so neither depends on where the window is on
// screen. As in Qt, buttons is the state after the event: a press includes its own button, a
// release no longer does.
void send(WindowHost& window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, at, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &e);
}

} // namespace

// Covers the whole path once: a paint that ends in the binding's frame image, then a press that
// ends in a widget callback.
TEST(WindowHost, paintsOnExposeAndRoutesMouse) {
    int downs = 0;
    WindowHost window;
    window.resize(120, 80);
    // The opaque behaviour makes the listener itself a hit target, so the count does not depend on
    // whether the coloured child takes the hit.
    window.setRoot(make<Listener>({.behavior = HitTestBehavior::opaque,
                                   .onPointerDown = [&downs](const PointerEvent&) { ++downs; },
                                   .child = make<ColoredBox>({.color = Color(0xFFFF0000)})}));
    window.show();
    waitForFrame(window);
    const QImage& frame = window.binding().frameImage();
    // Stops the test here if no frame came, since reading a pixel of a null image would only add
    // misleading failures.
    ASSERT_FALSE(frame.isNull());
    // The frame is in device pixels: at a ratio of 2 the 120 by 80 window gives a 240 by 160
    // image. Pixel (10, 10) lies inside the red area at a ratio of 1 and above.
    EXPECT_EQ(frame.size(), QSize(120, 80) * window.devicePixelRatio());
    EXPECT_EQ(QColor::fromRgba(frame.pixel(10, 10)), QColor(255, 0, 0));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_EQ(downs, 1);
}

// The window turns Qt's mouse into pointers with a fresh id per press, and sets the cursor that the regions ask for.
TEST(WindowHost, mousePressesHoverAndCursor) {
    std::vector<std::string> log;
    WindowHost window;
    window.resize(120, 80);
    // One entry holds the type, the pointer id and the button mask, so a single comparison checks
    // all three and their order. Qt's left button is 1 and its right button 2, so "move #1 b3" is
    // a move of pointer 1 with both held. Types other than down and up are logged as moves.
    const auto record = [&log](const PointerEvent& e) {
        const char* type = e.type == PointerEventType::down ? "down" : e.type == PointerEventType::up ? "up" : "move";
        log.push_back(std::string(type) + " #" + std::to_string(e.pointer) + " b" + std::to_string(e.buttons));
    };
    window.setRoot(make<MouseRegion>({.cursor = MouseCursor::system(Qt::PointingHandCursor),
                                      .child = make<Listener>({.behavior = HitTestBehavior::opaque,
                                                               .onPointerDown = record,
                                                               .onPointerMove = record,
                                                               .onPointerUp = record,
                                                               .child = make<ColoredBox>({})})}));
    window.show();
    waitForFrame(window);
    ASSERT_FALSE(window.binding().frameImage().isNull());
    // A move with no button held sets the cursor but adds nothing to the log, whose first expected
    // entry is the press.
    send(window, QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);
    send(window, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    // A second button while the first is held starts no new pointer: it arrives as a move with
    // mask 3. Releasing the left one is again a move, with mask 2, and the release of the last
    // button is the up with mask 0.
    send(window, QEvent::MouseButtonPress, {30, 30}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(window, QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::RightButton);
    send(window, QEvent::MouseButtonRelease, {30, 30}, Qt::RightButton, Qt::NoButton);
    // After the full release the next press is a new pointer, so its id goes from 1 to 2.
    send(window, QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton, Qt::LeftButton);
    send(window, QEvent::MouseButtonRelease, {40, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, (std::vector<std::string>{"down #1 b1", "move #1 b3", "move #1 b2", "up #1 b0", "down #2 b1",
                                             "up #2 b0"}));
}

// The mouse's back button is the back key: a key down and up, no pointer press; a held left button stays pressed.
TEST(WindowHost, theMouseBackButtonIsTheBackKey) {
    std::vector<std::string> log;
    WindowHost window;
    window.resize(120, 80);
    // The id is left out here; the mask is what shows whether the back button leaks into the
    // pointer events.
    const auto record = [&log](const PointerEvent& e) {
        const char* type = e.type == PointerEventType::down ? "down" : e.type == PointerEventType::up ? "up" : "move";
        log.push_back(std::string(type) + " b" + std::to_string(e.buttons));
    };
    window.setRoot(make<Listener>({.behavior = HitTestBehavior::opaque,
                                   .onPointerDown = record,
                                   .onPointerMove = record,
                                   .onPointerUp = record,
                                   .child = make<ColoredBox>({})}));
    // Keys go into the same log as pointers, so the expected list also fixes how the two
    // interleave. Event types other than up are logged as "key down". The returned id is needed to
    // remove the handler at the end.
    const int handler = window.binding().addKeyHandler([&log](const KeyEvent& e) {
        log.push_back(std::string(e.type == KeyEventType::up ? "key up " : "key down ") +
                      (e.key == Qt::Key_Back ? "back" : std::to_string(e.key)));
        return true;
    });
    window.show();
    waitForFrame(window);
    // On its own the back button gives two key entries and no pointer entry.
    send(window, QEvent::MouseButtonPress, {30, 30}, Qt::BackButton, Qt::BackButton);
    send(window, QEvent::MouseButtonRelease, {30, 30}, Qt::BackButton, Qt::NoButton);
    send(window, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    // Now the left button is already down. Qt reports both buttons in the mask, yet the next move
    // must be logged as b1, so the back button has to be taken out of what the widgets see.
    send(window, QEvent::MouseButtonPress, {30, 30}, Qt::BackButton, Qt::LeftButton | Qt::BackButton);
    send(window, QEvent::MouseMove, {32, 30}, Qt::NoButton, Qt::LeftButton | Qt::BackButton);
    // Releasing the back button gives the key up and must not end the left press; "up b0" comes
    // with the left release that follows.
    send(window, QEvent::MouseButtonRelease, {32, 30}, Qt::BackButton, Qt::LeftButton);
    send(window, QEvent::MouseButtonRelease, {32, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, (std::vector<std::string>{"key down back", "key up back", "down b1", "key down back", "move b1",
                                             "key up back", "up b0"}));
    window.binding().removeKeyHandler(handler);
}

// Key events reach the focus manager the window installed: Tab moves the focus without any set-up.
TEST(WindowHost, keysMoveTheFocus) {
    WindowHost window;
    window.resize(60, 60);
    // The test shares ownership of the nodes, so the raw pointers compared below stay valid
    // whatever the tree does with its own references.
    auto first = std::make_shared<FocusNode>(), second = std::make_shared<FocusNode>();
    window.setRoot(make<Column>({.children = {make<Focus>({.focusNode = first, .child = make<SizedBox>({})}),
                                              make<Focus>({.focusNode = second, .child = make<SizedBox>({})})}}));
    window.show();
    waitForFrame(window);
    // Three Tabs: the first lands on the first node, the second moves on, and the third wraps from
    // the last node to the first. Only key presses are sent, so the focus must move on the press
    // and not wait for a release.
    for (FocusNode* expected : {first.get(), second.get(), first.get()}) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &tab);
        EXPECT_EQ(window.services().focusManager().primaryFocus(), expected);
    }
}

// Checks both directions of Qt's input method protocol: text committed into the field, and state
// the input method asks back.
TEST(WindowHost, inputMethodEventsAndQueriesReachTheFocusedText) {
    WindowHost window;
    window.resize(200, 60);
    auto controller = std::make_shared<TextEditingController>();
    // Autofocus puts the field in focus without a click; the events below are sent to the window,
    // which has to find the focused text by itself.
    window.setRoot(make<EditableText>({.controller = controller, .autofocus = true}));
    window.show();
    waitForFrame(window);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u4e2d\u6587"));
    // sendEvent returns what the receiver's event function returned, so this also requires the
    // window to report the commit as handled.
    EXPECT_TRUE(QCoreApplication::sendEvent(&window, &commit));
    EXPECT_EQ(controller->text(), QStringLiteral("\u4e2d\u6587"));
    // One event carries both questions as combined flags, and the window writes its answers into
    // the same object, from which value() reads them.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImSurroundingText);
    QCoreApplication::sendEvent(&window, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
    EXPECT_EQ(query.value(Qt::ImSurroundingText).toString(), controller->text());
}

// An event handler that throws is reported; the window keeps handling the next events.
TEST(WindowHost, anEventHandlerThatThrowsIsReportedAndTheWindowGoesOn) {
    QStringList reports;
    // The handler is set through a free function, not on the window, and this lambda refers to the
    // local list. The previous handler must therefore be put back before the test returns; an
    // ASSERT that left early in between would skip that.
    const auto previous = base::setUncaughtHandler(
        [&](std::exception_ptr e, const QString& where) { reports << where + u": "_s + base::describeError(e); });
    int downs = 0;
    WindowHost window;
    window.resize(120, 80);
    window.setRoot(make<Listener>({.behavior = HitTestBehavior::opaque,
                                   .onPointerDown =
                                       [&downs](const PointerEvent&) {
                                           // The count goes up before the throw, so the failing
                                           // press is counted too and two presses give 2.
                                           if (++downs == 1) throw std::runtime_error("handler failed");
                                       },
                                   .child = make<ColoredBox>({.color = Color(0xFFFF0000)})}));
    window.show();
    waitForFrame(window);
    // The release follows even the press that failed, so the second round starts with no button
    // held and is a fresh press.
    for (int i = 0; i < 2; ++i) {
        send(window, QEvent::MouseButtonPress, QPointF(30, 30), Qt::LeftButton, Qt::LeftButton);
        send(window, QEvent::MouseButtonRelease, QPointF(30, 30), Qt::LeftButton, Qt::NoButton);
    }
    base::setUncaughtHandler(previous);
    EXPECT_EQ(downs, 2);
    // Exactly one report is expected: the place, a colon and the exception's text. A second entry
    // would mean that the good press or a release failed as well.
    EXPECT_EQ(reports, QStringList{u"handling a window event: handler failed"_s});
}
