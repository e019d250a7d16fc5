/*
 * Opens the dialogs and pickers over a real Navigator, works them by taps and keys, and checks the
 * value each one hands back. A show function returns a completer straight away; the dialog appears
 * as the host pumps frames, and the completer is filled when its route is popped. So a test opens,
 * settles, acts and only then asks DialogScene for the result, which must have arrived by that
 * time. Widgets are found by key, and the focus is found by comparing rectangles.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/material/Pickers.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// Turns a completer into a task that runTask can drive. The completer is taken by value so that
// the coroutine frame holds its own copy while it is suspended.
QCoro::Task<RouteResult> awaitResult(base::Completer<RouteResult> c) {
    RouteResult r = co_await c;
    co_return r;
}

// A page in a Navigator with what the dialogs need around it: a gesture arena and a locale. The
// member order matters: gestures is built from the host's binding, so it must come after host and
// is destroyed before it.
struct DialogScene {
    OffscreenHost host{{400, 600}};
    ViewGestures gestures{host.binding()};
    std::shared_ptr<const GlobalKey<NavigatorState>> nav = GlobalKey<NavigatorState>::create();

    explicit DialogScene(const QString& locale = u"en_US"_s) {
        host.setRoot(make<GestureArenaScope>({
            .arena = &gestures.arena(),
            .child = make<Localizations>({
                .locale = Locale::parse(locale),
                .child = make<Navigator>(
                    {.key = nav,
                     .routes = {{u"/"_s, [](BuildContext&) { return make<ColoredBox>({.color = Colors::white}); }}}}),
            }),
        }));
        // Runs a frame before the constructor returns, so that a test can ask for the navigator's
        // context at once.
        host.pump();
    }
    // Needs the navigator to be mounted, since the key's context is dereferenced without a check.
    BuildContext& context() { return *nav->currentContext(); }
    // Counts the page as well: 1 means that no dialog is open, 2 that one is.
    size_t routes() { return nav->currentState()->routes().size(); }
    // Settles after the tap, so transitions, month changes and the closing of a route are over
    // when the caller looks again.
    void tapKey(const QString& key) {
        host.tapKey(valueKey(key));
        host.pumpAndSettle();
    }
    // Gives an empty string both when the key is not found and when its widget is not a Text, so a
    // comparison with real text fails in either case instead of crashing.
    QString text(const QString& key) {
        Element* e = host.findElement(valueKey(key));
        auto* t = e ? dynamic_cast<const Text*>(&e->widget()) : nullptr;
        return t ? t->props.data : QString{};
    }
    // Reads the answer of a closed dialog. An empty optional means it was closed without one. T
    // must be exactly the type that was popped, as any_cast throws on another: pop(true) needs
    // bool, pop(i) needs int.
    template <class T> std::optional<T> result(const base::Completer<RouteResult>& c) {
        EXPECT_TRUE(c.isCompleted());
        // EXPECT_TRUE records the failure but carries on, so this return keeps the test from
        // waiting for an answer that has not come. The failure is still recorded when the caller
        // expected an empty result.
        if (!c.isCompleted()) return std::nullopt;
        RouteResult r = testing_support::runTask(awaitResult(c));
        if (!r.has_value()) return std::nullopt;
        return std::any_cast<T>(r);
    }
};

TEST(AlertDialog, ShownOverThePageAndPoppedWithItsAnswer) {
    DialogScene s;
    auto done = showDialog(s.context(), {.builder = [](BuildContext& c) {
                               // The builder's context leads to the navigator that holds the
                               // dialog. The button keeps the plain pointer, which is good for as
                               // long as that navigator is in the tree.
                               NavigatorState* nav = Navigator::maybeOf(c);
                               return make<AlertDialog>({
                                   .title = make<Text>({.data = u"Delete?"_s}),
                                   .content = make<Text>({.data = u"It cannot be undone."_s}),
                                   .actions = {make<TextButton>({.key = valueKey(u"yes"_s),
                                                                 .onPressed = [nav] { nav->pop(true); },
                                                                 .child = make<Text>({.data = u"YES"_s})})},
                               });
                           }});
    s.host.pumpAndSettle();
    EXPECT_EQ(s.routes(), 2u);
    const Rect yes = s.host.globalRect(valueKey(u"yes"_s));
    // The host is 400 wide, so a left edge beyond 200 puts the button in the right half.
    EXPECT_GT(yes.left, 200); // actions sit at the end
    s.tapKey(u"yes"_s);
    EXPECT_EQ(s.result<bool>(done), std::optional<bool>(true));
    // Popping must also take the route away and leave just the page.
    EXPECT_EQ(s.routes(), 1u);
}

// Once open, the first action that can be pressed has the focus, so that Enter answers at once; an action that asks
// for the focus itself keeps it.
TEST(AlertDialog, OpensWithTheFocusOnItsFirstActionThatCanBePressed) {
    struct Case {
        const char* name;
        bool firstEnabled;
        bool secondAutofocus;
        QString focused;
    };
    // The answer expected from Enter is the key of the button that should have the focus. The
    // second case moves it past a disabled first action; the third leaves both enabled but lets
    // the second one ask for it.
    for (const Case& c : {Case{"first", true, false, u"no"_s}, Case{"first disabled", false, false, u"yes"_s},
                          Case{"second asks", true, true, u"yes"_s}}) {
        SCOPED_TRACE(c.name);
        DialogScene s;
        auto done =
            showDialog(s.context(), {.builder = [&c](BuildContext& context) {
                           NavigatorState* nav = Navigator::maybeOf(context);
                           // Builds a callback that closes the dialog with the given text. The
                           // text is captured by copy, because the callback runs long after this
                           // call has ended.
                           const auto answer = [nav](const QString& a) { return [nav, a] { nav->pop(a); }; };
                           return make<AlertDialog>({
                               .content = make<Text>({.data = u"Save the changes?"_s}),
                               .actions = {make<TextButton>(
                                               {.key = valueKey(u"no"_s),
                                                .onPressed = c.firstEnabled ? answer(u"no"_s) : std::function<void()>(),
                                                .child = make<Text>({.data = u"NO"_s})}),
                                           make<TextButton>({.key = valueKey(u"yes"_s),
                                                             .autofocus = c.secondAutofocus,
                                                             .onPressed = answer(u"yes"_s),
                                                             .child = make<Text>({.data = u"YES"_s})})},
                           });
                       }});
        s.host.pumpAndSettle();
        const FocusNode* node = s.host.services().focusManager().primaryFocus();
        ASSERT_TRUE(node && !node->isScope()) << "a button has the focus, not the dialog as a whole";
        // The node may have no rectangle function, or the function may give nothing; both end in
        // an empty optional, which the next line turns into a failure.
        const std::optional<Rect> at = node->rectOf ? node->rectOf() : std::nullopt;
        ASSERT_TRUE(at);
        // The focus node was not made by the test, so it is matched by place: its rectangle must
        // contain the middle of the expected button.
        EXPECT_TRUE(at->contains(s.host.globalRect(valueKey(c.focused)).center()));
        // Pressing Return proves that the focus is usable, as the result has to come from that
        // same button.
        s.host.sendKey(Qt::Key_Return);
        s.host.pumpAndSettle();
        EXPECT_EQ(s.result<QString>(done), std::optional<QString>(c.focused));
    }
}

TEST(SimpleDialog, OptionChosenOrBarrierDismissed) {
    for (bool choose : {true, false}) {
        DialogScene s;
        auto done = showDialog(
            s.context(), {.builder = [](BuildContext& c) {
                NavigatorState* nav = Navigator::maybeOf(c);
                WidgetList options{};
                // The index is captured by value, so each option pops its own number; the third
                // one has the key "option2" and answers 2.
                for (int i = 0; i < 3; ++i)
                    options.push_back(make<SimpleDialogOption>({.key = valueKey(u"option"_s + QString::number(i)),
                                                                .onPressed = [nav, i] { nav->pop(i); },
                                                                .child = make<Text>({.data = QString::number(i)})}));
                return make<SimpleDialog>({.title = make<Text>({.data = u"Pick"_s}), .children = options});
            }});
        s.host.pumpAndSettle();
        if (choose)
            s.tapKey(u"option2"_s);
        else {
            // (5, 5) is in the corner of the 400 by 600 host, outside the dialog, so the tap hits
            // the barrier and closes the route without a value.
            s.host.tap({5, 5});
            s.host.pumpAndSettle();
        }
        EXPECT_EQ(s.result<int>(done), choose ? std::optional<int>(2) : std::nullopt);
    }
}

TEST(DatePicker, ReturnsTheChosenDateOrNothingOnCancel) {
    for (bool confirm : {true, false}) {
        DialogScene s;
        auto done = showDatePicker(
            s.context(),
            {.initialDate = QDate(2024, 3, 10), .firstDate = QDate(2024, 1, 1), .lastDate = QDate(2024, 12, 31)});
        s.host.pumpAndSettle();
        EXPECT_EQ(s.text(u"picker-headline"_s), u"Mar 10, 2024"_s);
        s.tapKey(u"next-month"_s);
        // The day can be tapped only after the step to April. The headline then follows the tap,
        // before anything is confirmed.
        s.tapKey(u"day-2024-04-21"_s);
        EXPECT_EQ(s.text(u"picker-headline"_s), u"Apr 21, 2024"_s);
        s.tapKey(confirm ? u"picker-confirm"_s : u"picker-cancel"_s);
        // Both rounds choose the same day, so the last button alone decides whether it is returned
        // or dropped.
        EXPECT_EQ(s.result<QDate>(done), confirm ? std::optional<QDate>(QDate(2024, 4, 21)) : std::nullopt);
        EXPECT_EQ(s.routes(), 1u);
    }
}

// The keyboard starts on the chosen day: the arrows move by a day and a week, Enter chooses.
TEST(DatePicker, TheArrowKeysMoveFromTheChosenDay) {
    DialogScene s;
    auto done = showDatePicker(s.context(), {.initialDate = QDate(2024, 3, 10)});
    s.host.pumpAndSettle();
    // Tells whether the focus is on a given day, by checking that its rectangle contains the
    // middle of that day's cell. With no focus or no rectangle the answer is false.
    const auto focusedOn = [&s](const QString& day) {
        const FocusNode* node = s.host.services().focusManager().primaryFocus();
        const std::optional<Rect> r = node && node->rectOf ? node->rectOf() : std::nullopt;
        return r && r->contains(s.host.globalRect(valueKey(u"day-"_s + day)).center());
    };
    EXPECT_TRUE(focusedOn(u"2024-03-10"_s));
    // Right adds one day and Down a week: 10 + 1 + 7 = 18.
    s.host.sendKey(Qt::Key_Right);
    s.host.sendKey(Qt::Key_Down);
    EXPECT_TRUE(focusedOn(u"2024-03-18"_s));
    // Up to here only the focus has moved; Return makes the 18th the chosen day, which the
    // headline then shows.
    s.host.sendKey(Qt::Key_Return);
    s.host.pumpAndSettle();
    EXPECT_EQ(s.text(u"picker-headline"_s), u"Mar 18, 2024"_s);
    EXPECT_TRUE(focusedOn(u"2024-03-18"_s)) << "choosing keeps the focus on the day";
    s.tapKey(u"picker-confirm"_s);
    EXPECT_EQ(s.result<QDate>(done), std::optional<QDate>(QDate(2024, 3, 18)));
}

// The days are one stop for Tab, entered at the day the focus left: a keyboard user reaches the buttons in one
// press, not one per day.
TEST(DatePicker, TheDaysAreOneStopForTab) {
    DialogScene s;
    auto done = showDatePicker(s.context(), {.initialDate = QDate(2024, 3, 10)});
    s.host.pumpAndSettle();
    // Names what has the focus by trying the middle of each known widget: the four buttons first,
    // then the days of March. An empty string means nothing matched, so the helper works only
    // while the picker shows March 2024.
    const auto focused = [&s] {
        const FocusNode* node = s.host.services().focusManager().primaryFocus();
        const std::optional<Rect> r = node && node->rectOf ? node->rectOf() : std::nullopt;
        if (!r) return QString();
        for (const QString& key : {u"previous-month"_s, u"next-month"_s, u"picker-cancel"_s, u"picker-confirm"_s})
            if (r->contains(s.host.globalRect(valueKey(key)).center())) return key;
        for (int day = 1; day <= 31; ++day) {
            // The keys have two digits for the day, so 3 becomes "03".
            const QString key = u"day-2024-03-"_s + QString::number(day).rightJustified(2, u'0');
            if (r->contains(s.host.globalRect(valueKey(key)).center())) return key;
        }
        return QString();
    };
    EXPECT_EQ(focused(), u"day-2024-03-10"_s);
    // Moves away from the chosen 10th to the 12th without choosing it, so the later checks can
    // tell the day the focus left from the selected day.
    s.host.sendKey(Qt::Key_Right);
    s.host.sendKey(Qt::Key_Right);
    EXPECT_EQ(focused(), u"day-2024-03-12"_s);
    QStringList forward;
    // Four Tabs from the grid pass the two answers, wrap round to the month arrows and stop just
    // before the days.
    for (int i = 0; i < 4; ++i) {
        s.host.sendKey(Qt::Key_Tab);
        forward << focused();
    }
    EXPECT_EQ(forward, (QStringList{u"picker-cancel"_s, u"picker-confirm"_s, u"previous-month"_s, u"next-month"_s}));
    s.host.sendKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), u"day-2024-03-12"_s) << "back at the day the focus left";
    s.host.sendKey(Qt::Key_Backtab);
    EXPECT_EQ(focused(), u"next-month"_s);
    // Backwards from the next-month arrow: one step to the previous-month arrow, one more to the
    // confirm button.
    s.host.sendKey(Qt::Key_Backtab);
    s.host.sendKey(Qt::Key_Backtab);
    EXPECT_EQ(focused(), u"picker-confirm"_s) << "Shift+Tab goes round past the days as one stop too";
    // Cancel comes first and then the grid, entered again on the 12th.
    s.host.sendKey(Qt::Key_Backtab);
    s.host.sendKey(Qt::Key_Backtab);
    EXPECT_EQ(focused(), u"day-2024-03-12"_s);
    s.host.sendKey(Qt::Key_Down);
    EXPECT_EQ(focused(), u"day-2024-03-19"_s) << "the arrows still reach every day";
    s.tapKey(u"picker-cancel"_s);
    EXPECT_EQ(s.result<QDate>(done), std::nullopt);
}

TEST(DatePicker, DaysOutsideTheRangeCannotBeChosen) {
    DialogScene s;
    auto done = showDatePicker(
        s.context(),
        {.initialDate = QDate(2024, 3, 10), .firstDate = QDate(2024, 3, 5), .lastDate = QDate(2024, 3, 20)});
    s.host.pumpAndSettle();
    // The 2nd is before the first allowed day, the 5th, and the 25th after the last, the 20th.
    // Neither tap may change the choice, so confirming returns the initial 10th.
    s.tapKey(u"day-2024-03-02"_s);
    s.tapKey(u"day-2024-03-25"_s);
    s.tapKey(u"picker-confirm"_s);
    EXPECT_EQ(s.result<QDate>(done), std::optional<QDate>(QDate(2024, 3, 10)));
}

TEST(DatePicker, ChineseTexts) {
    DialogScene s(u"zh_CH"_s);
    auto done = showDatePicker(s.context(), {.initialDate = QDate(2024, 3, 10)});
    s.host.pumpAndSettle();
    EXPECT_EQ(s.text(u"picker-headline"_s), u"2024年3月10日"_s);
    Element* cancel = s.host.findElement(valueKey(u"picker-cancel"_s));
    ASSERT_NE(cancel, nullptr);
    // Searches the text of the whole tree, because text() reads only a widget that is itself a
    // Text under the given key.
    bool found = false;
    for (Element* e : s.host.findElementsOfType<Text>())
        if (static_cast<const Text&>(e->widget()).props.data == u"取消"_s) found = true;
    EXPECT_TRUE(found);
    s.tapKey(u"picker-cancel"_s);
    EXPECT_EQ(s.result<QDate>(done), std::nullopt);
}

TEST(DateRangePicker, TwoTapsMakeARange) {
    DialogScene s;
    auto done =
        showDateRangePicker(s.context(), {.initialDateRange = DateTimeRange{QDate(2024, 5, 1), QDate(2024, 5, 2)},
                                          .firstDate = QDate(2024, 1, 1),
                                          .lastDate = QDate(2024, 12, 31)});
    s.host.pumpAndSettle();
    // The first tap drops the initial range of 1 to 2 May and starts a new one on the 8th; the
    // second ends it on the 12th. Both ends are part of the result.
    s.tapKey(u"day-2024-05-08"_s);
    s.tapKey(u"day-2024-05-12"_s);
    s.tapKey(u"picker-confirm"_s);
    EXPECT_EQ(s.result<DateTimeRange>(done),
              (std::optional<DateTimeRange>(DateTimeRange{QDate(2024, 5, 8), QDate(2024, 5, 12)})));
}

TEST(TimePicker, StepsWrapAndTheTimeIsReturned) {
    DialogScene s;
    auto done = showTimePicker(s.context(), {.initialTime = {23, 0}});
    s.host.pumpAndSettle();
    // One hour after 23 is 0, and one minute before 0 is 59. The fields wrap independently: the
    // minute step does not take an hour away, so the time is 00:59 and not 23:59.
    s.tapKey(u"hour+"_s);
    s.tapKey(u"minute-"_s);
    EXPECT_EQ(s.text(u"picker-headline"_s), u"00:59"_s);
    s.tapKey(u"picker-confirm"_s);
    EXPECT_EQ(s.result<TimeOfDay>(done), (std::optional<TimeOfDay>(TimeOfDay{0, 59})));
}

} // namespace
