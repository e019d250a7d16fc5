/*
 * Drives the toast functions against a widget tree rendered off screen, where time moves only as
 * far as the cases pump it. Most cases build a host, call the static functions, pump frames, and
 * then read back text rectangles, pixels or entry counts. The calls name no host, so one has to be
 * alive before a case shows anything. The sink and the loading flag outlive a single case, so the
 * case that sets one also puts it back.
 */
#include "engine/VarnToast.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/popup/ToastService.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct ToastHost {
    explicit ToastHost(Size size = {800, 600})
        : host(size) {
        // A plain white page gives the pixel check a known colour beneath the half-transparent
        // boxes.
        host.setRoot(make<ColoredBox>({.color = Colors::white}));
    }
    // The laid-out rectangle of the text with exactly this content; empty when none is shown.
    Rect textRect(const QString& text) {
        // The first match wins, so a case that measures several toasts must give each a different
        // text.
        for (Element* e : host.findElementsOfType<Text>()) {
            if (static_cast<const Text&>(e->widget()).props.data != text) continue;
            // Mapping the box's own origin gives host coordinates, so rectangles of different
            // toasts can be compared with each other and with the host's size.
            auto* box = static_cast<RenderBox*>(e->findRenderObject());
            return Rect::fromOffsetSize(box->localToGlobal({}), box->size());
        }
        return {};
    }
    bool shows(const QString& text) { return !textRect(text).isEmpty(); }
    // Runs the fades through; a spinner never settles.
    void settle() {
        // Four steps make a fixed 400 ms. pumpAndSettle waits for the animations to end, which a
        // spinner on the screen would prevent.
        for (int i = 0; i < 4; ++i)
            host.pump(100ms);
    }
    OffscreenHost host;
};

const QString kShort = u"短"_s;
const QString kMiddle = u"一条稍长一些的提示"_s;
// Two lines at 0.8 of 800 with or without the box's inner spacing.
const QString kLong = QString(50, QChar(0x957F));

TEST(VarnToastText, StacksUpwardsTheNewestLowest) {
    ToastHost t;
    struct Step {
        QString text;
        std::vector<QString> shown; // oldest first
    };
    // The tall text comes second, so the third step checks that kShort is lifted by the real
    // height of a wrapped box and not by a fixed row height.
    const std::vector<Step> steps = {{kShort, {kShort}}, {kLong, {kShort, kLong}}, {kMiddle, {kShort, kLong, kMiddle}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text.toStdString());
        VarnToast::showText(step.text);
        // The settling of all three steps has to fit into the first toast's three seconds, because
        // the count after the loop still expects 3.
        t.host.pumpAndSettle();
        // The newest box ends 10 below 90 % of the height: its text 5 above that.
        const Rect newest = t.textRect(step.shown.back());
        // With a height of 600, 90 % is 540; the box ends at 550 and the text, 5 inside it, at
        // 545.
        EXPECT_DOUBLE_EQ(newest.bottom, 600 * 0.9 + 5);
        EXPECT_DOUBLE_EQ(newest.center().dx, 400);
        // Each older box ends 5 above the next newer one; the texts sit 5 inside their boxes.
        for (size_t i = 0; i + 1 < step.shown.size(); ++i) {
            const Rect older = t.textRect(step.shown[i]), newer = t.textRect(step.shown[i + 1]);
            // 15 is the older box's inner 5, the gap of 5 and the newer box's inner 5.
            EXPECT_NEAR(newer.top - older.bottom, 15, 1e-9) << i;
            EXPECT_DOUBLE_EQ(older.center().dx, 400);
        }
    }
    EXPECT_GT(t.textRect(kLong).height(), t.textRect(kMiddle).height() * 1.5) << "the long text wraps";
    EXPECT_EQ(VarnToast::textToastCount(), 3);
    // Uses up the holding time of the newest toast as well; the settling after it runs the fades.
    t.host.pump(3000ms);
    t.host.pumpAndSettle();
    EXPECT_EQ(VarnToast::textToastCount(), 0) << "three seconds";
    EXPECT_FALSE(t.shows(kShort));
}

TEST(VarnToastText, NoAnchorRisesAboveATenthOfTheHeight) {
    // A height of 200 is too low for four two-line boxes, which forces the upper limit to take
    // effect.
    ToastHost t({800, 200});
    // The last letter keeps the four texts apart for textRect, which looks them up by content.
    const QStringList texts{kLong + u'a', kLong + u'b', kLong + u'c', kLong + u'd'};
    for (const QString& text : texts) {
        VarnToast::showText(text);
        // One short frame lets each toast be laid out before the next one pushes it up.
        t.host.pump(16ms);
    }
    t.host.pumpAndSettle();
    // A tenth of 200 is 20, and the text starts 5 inside its box, so at 25. The two oldest share
    // that line, while the third is still held lower by the space it has.
    EXPECT_DOUBLE_EQ(t.textRect(texts[0]).top, 200 * 0.1 + 5);
    EXPECT_DOUBLE_EQ(t.textRect(texts[1]).top, 200 * 0.1 + 5) << "the oldest pile up at that line";
    EXPECT_GT(t.textRect(texts[2]).top, 200 * 0.1 + 5);
}

TEST(VarnToastText, ColoursClosingAndTheKeyboard) {
    ToastHost t;
    const auto close = VarnToast::showText(u"已保存"_s, VarnToast::colorOfKind(u"x"_s));
    const auto other = VarnToast::showText(u"另一条"_s, VarnToast::kRed);
    // A null text still yields a callable, so a caller can keep and run the result without a
    // check. The count of 1 further down shows that it added no toast.
    EXPECT_TRUE(VarnToast::showText(QString()) != nullptr);
    t.host.pumpAndSettle();
    const Rect r = t.textRect(u"已保存"_s);
    // Eight left of the text is still inside the box, whose side spacing is 14. White at 255 keeps
    // 46 %, about 117, which is 0x75.
    EXPECT_NEAR(t.host.pixel(r.left - 8, r.center().dy).red(), 0x75, 2) << "black at 54 % over white";
    close();
    // Closing twice must not take another toast along: the other one is still counted afterwards.
    close();
    t.host.pumpAndSettle();
    EXPECT_FALSE(t.shows(u"已保存"_s));
    EXPECT_EQ(VarnToast::textToastCount(), 1);

    // A bottom inset of 250 is how the media data reports an open keyboard.
    MediaQueryData keyboard{.size = {800, 600}, .viewInsets = EdgeInsets::fromLTRB(0, 0, 0, 250)};
    t.host.setMediaQueryData(keyboard);
    t.host.pumpAndSettle();
    EXPECT_EQ(VarnToast::textToastCount(), 0) << "the keyboard closes toasts";
    // Its toast has already gone with the keyboard, so a late close has to be harmless.
    other();
}

TEST(VarnToastText, ARecordingSinkTakesTheToasts) {
    std::vector<ToastRequest> seen;
    // setSink hands back the sink that was in place, which has to be kept for restoring.
    const auto previous = VarnToast::setSink([&seen](const ToastRequest& r) { seen.push_back(r); });
    ToastHost t;
    VarnToast::showText(u"提示"_s, VarnToast::kOrange);
    VarnToast::showError(u"错误"_s);
    t.host.pumpAndSettle();
    // Restored before the first ASSERT, since a failing one leaves the function, and the sink
    // would then keep a reference to the dead vector.
    VarnToast::setSink(previous);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].duration, 3000ms);
    EXPECT_EQ(seen[0].backgroundColor, VarnToast::kOrange);
    EXPECT_EQ(seen[1].duration, 2000ms);
    EXPECT_EQ(seen[1].backgroundColor, VarnToast::kRed);
    // The sink replaces the display: nothing reaches the host's own toast entries.
    EXPECT_EQ(t.host.toasts().entryCount(), 0);
}

TEST(VarnToastText, ErrorsAreTheServicesRedToast) {
    ToastHost t;
    VarnToast::showError(u"组件数据有误"_s);
    t.host.pumpAndSettle();
    EXPECT_TRUE(t.shows(u"组件数据有误"_s));
    // Errors last two seconds, one less than showText's toasts.
    t.host.pump(2000ms);
    t.host.pumpAndSettle();
    EXPECT_EQ(t.host.toasts().entryCount(), 0);
}

// Request failures (the utilities' toast, two seconds) and script reports (three seconds) shown in a burst, with a
// change of page in the middle: one stack in which no box covers another, and each gone after its own time.
TEST(VarnToastText, ABurstOfRequestFailuresAndScriptReportsFormOneStackAndEnds) {
    ToastHost t;
    // The key gives access to the navigator's state, so that a page can be pushed from outside the
    // tree.
    const auto navigator = GlobalKey<NavigatorState>::create();
    const auto page = [](Color color) {
        return makePageRoute({.builder = [color](BuildContext&) { return make<ColoredBox>({.color = color}); }});
    };
    // With the observer registered, the toast service hears of the push below. Text toasts have to
    // outlive that change of route, unlike loading overlays.
    t.host.setRoot(make<Navigator>({.key = navigator,
                                    .onGenerateRoute = [page](const RouteSettings&) { return page(Colors::white); },
                                    .observers = {t.host.toasts().navigatorObserver()}}));
    t.host.pump();
    struct Shown {
        QString text;
        std::chrono::milliseconds at, lasts;
    };
    std::vector<Shown> shown;
    std::chrono::milliseconds now{0};
    // Even turns use the two-second toast and odd turns the three-second one, 150 ms apart. The
    // first ends at 2000, the second at 150 + 3000 = 3150 and the sixth at 750 + 3000 = 3750.
    for (int i = 0; i < 6; ++i) {
        if (i % 2 == 0) {
            const QString text = u"(0)Connection refused "_s + QString::number(i);
            normUi().toast(text, 0xFFF44336, 2000);
            shown.push_back({text, now, 2000ms});
        } else {
            const QString text = u"脚本报告 "_s + QString::number(i);
            VarnToast::showText(text, VarnToast::kRed);
            shown.push_back({text, now, 3000ms});
        }
        // The push falls while four toasts are up, and two more follow on the new page.
        if (i == 3) navigator->currentState()->push(page(Colors::black));
        t.host.pump(150ms);
        now += 150ms;
    }
    // This brings the clock to 900 + 300 = 1200 ms, before the earliest end at 2000, so all six
    // must still be there.
    t.host.pump(300ms);
    now += 300ms;
    // Every box (its text and inner spacing) stands apart from every other.
    std::vector<Rect> boxes;
    for (const Shown& s : shown) {
        const Rect r = t.textRect(s.text);
        ASSERT_FALSE(r.isEmpty()) << s.text.toStdString();
        // Grows the text's rectangle by the inner spacing, 14 at the sides and 5 above and below,
        // to get the box that is painted.
        boxes.push_back(Rect::fromLTRB(r.left - 14, r.top - 5, r.right + 14, r.bottom + 5));
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].overlaps(boxes[j]))
                << shown[i].text.toStdString() << " and " << shown[j].text.toStdString();
    EXPECT_LT(boxes.front().top, boxes.back().top) << "the newest lowest";
    // Held time: each goes once its time and its fade are over, the others staying until theirs.
    for (std::chrono::milliseconds step = 100ms; now < 4600ms; now += step) {
        t.host.pump(step);
        for (const Shown& s : shown) {
            const auto end = s.at + s.lasts;
            // Between a toast's end and 400 ms later nothing is checked, since it may be fading
            // then.
            if (now < end) EXPECT_TRUE(t.shows(s.text)) << s.text.toStdString() << " at " << now.count();
            if (now >= end + 400ms) EXPECT_FALSE(t.shows(s.text)) << s.text.toStdString() << " at " << now.count();
        }
    }
    EXPECT_EQ(t.host.toasts().entryCount(), 0);
    EXPECT_EQ(VarnToast::textToastCount(), 0);
}

TEST(VarnToastLoading, OverlappingOverlaysCloseEachItsOwn) {
    ToastHost t;
    // Without an argument the overlay shows the default text that the check below looks for.
    const ToastWaitRef first = VarnToast::loadingShow();
    const ToastWaitRef second = VarnToast::loadingShow(u"正在授权"_s);
    t.settle();
    EXPECT_TRUE(t.shows(u"请稍候"_s));
    EXPECT_TRUE(t.shows(u"正在授权"_s));
    EXPECT_EQ(VarnToast::loadingCount(), 2);

    VarnToast::loadingClose(first);
    // The second close of the same handle must not reach the other overlay.
    VarnToast::loadingClose(first);
    t.settle();
    EXPECT_FALSE(t.shows(u"请稍候"_s));
    EXPECT_TRUE(t.shows(u"正在授权"_s)) << "the first to finish closes only its own";
    EXPECT_EQ(VarnToast::loadingCount(), 1);

    // The fraction is shown as a percentage with two decimals: 0.256 becomes 25.60%.
    EXPECT_EQ(VarnToast::loadingUpdate(second, 0.256), 0.256);
    t.host.pump();
    EXPECT_TRUE(t.shows(u"25.60%"_s));
    VarnToast::loadingUpdate(second, std::nullopt);
    t.host.pump();
    EXPECT_FALSE(t.shows(u"25.60%"_s)) << "no value: the endless spinner alone";

    // The overlay blocks input below it.
    bool tapped = false;
    // Only the page is replaced here; the overlay belongs to the host and stays above it.
    t.host.setRoot(make<GestureDetector>(
        {.onTap = [&tapped] { tapped = true; }, .child = make<ColoredBox>({.color = Colors::white})}));
    // A point near the corner shows that the whole area is blocked, not just the middle.
    t.host.tap({20, 20});
    EXPECT_FALSE(tapped);

    t.host.toasts().routeChanged();
    t.settle();
    EXPECT_EQ(VarnToast::loadingCount(), 0) << "a change of route closes every loading overlay";
    t.host.tap({20, 20});
    // The same tap gets through once the overlay is gone, so it was the overlay that stopped the
    // first one.
    EXPECT_TRUE(tapped);
}

TEST(VarnToastLoading, SuppressedLoadingGivesTheInertHandle) {
    ToastHost t;
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        // Declared inside the loop, so the hold of the second turn lasts until the end of that
        // turn and is then released.
        std::shared_ptr<void> hold;
        if (way == 0)
            TqNorm::disableLoading = true;
        else
            hold = TqNorm::holdLoadingOff();
        const ToastWaitRef inert = VarnToast::loadingShow(u"稍等"_s);
        // Put back at once, because the flag is static and would silence the loading overlays of
        // later cases.
        TqNorm::disableLoading = false;
        t.host.pumpAndSettle();
        // An empty key marks a handle with no overlay behind it. It still keeps its text and takes
        // updates, so callers need no special path.
        EXPECT_TRUE(inert->key.isEmpty());
        EXPECT_EQ(inert->text, u"稍等"_s);
        EXPECT_EQ(t.host.toasts().entryCount(), 0);
        VarnToast::loadingUpdate(inert, 0.5);
        EXPECT_EQ(inert->value(), 0.5);
        VarnToast::loadingClose(inert);
        EXPECT_EQ(VarnToast::loadingCount(), 0);
    }
}

TEST(VarnToastLoading, HoldsOfLoadingOffAreCounted) {
    auto a = TqNorm::holdLoadingOff();
    auto b = TqNorm::holdLoadingOff();
    EXPECT_TRUE(TqNorm::loadingSuppressed());
    a.reset();
    // Loading stays off until the last hold is dropped, so one holder cannot switch it on again
    // for another.
    EXPECT_TRUE(TqNorm::loadingSuppressed()) << "one waiting page ends; the other still waits";
    b.reset();
    EXPECT_FALSE(TqNorm::loadingSuppressed());
}

TEST(VarnToastAttached, HangsAboveItsPointUntilClosed) {
    ToastHost t;
    const auto key = valueKey(u"icon"_s);
    int built = 0;
    VarnToast::CloseFunc fromBuilder;
    // The builder captures locals by reference and may run on any rebuild, so they must live as
    // long as the widget is shown.
    const auto close = VarnToast::showAttachedWidget(
        [&](const VarnToast::CloseFunc& c) {
            ++built;
            fromBuilder = c;
            return make<SizedBox>({.key = key, .width = 40, .height = 30});
        },
        {300, 200});
    t.host.pump();
    // The point is the middle of the bottom edge: left is 300 − 40 / 2 = 280 and top is 200 − 30 =
    // 170.
    EXPECT_EQ(t.host.globalRect(key), Rect::fromLTWH(280, 170, 40, 30));
    // Only a lower bound, as further frames may build it again.
    EXPECT_GE(built, 1);
    EXPECT_EQ(t.host.toasts().groupCount(u"hideKeyboardIcon"_s), 1);
    t.host.toasts().routeChanged();
    // Ten seconds is well beyond the time of any text toast.
    t.host.pump(10s);
    EXPECT_EQ(t.host.toasts().groupCount(u"hideKeyboardIcon"_s), 1) << "survives routes and time";
    fromBuilder();
    t.host.pump();
    EXPECT_TRUE(t.host.globalRect(key).isEmpty());
    // The close function handed to the builder has already removed the widget, so the returned one
    // must cope with nothing left to close.
    close();
}

} // namespace
