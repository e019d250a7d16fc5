/*
 * Checks general dialogs and modal bottom sheets as routes: what closes them, what result they
 * give and where they sit in the 200 x 300 window. The tests open one through the navigator's
 * context, send taps, drags or a pop, let the host settle and then read the size of the route
 * stack and the result. The stack holds 2 routes while a dialog or sheet is open over the page and
 * 1 after it has closed. Results are read after the close, since they complete with it.
 */
#include "NavHarness.h"

#include "kit/navigation/BottomSheet.h"

namespace navtest {
namespace {

using namespace Qt::Literals::StringLiterals;

// A 100 x 50 box in the middle of the window.
WidgetRef dialogBox() {
    return make<Center>({.child = make<SizedBox>(
                             {.width = 100, .height = 50, .child = make<ColoredBox>({.key = valueKey(u"dialog"_s)})})});
}

TEST(Dialog, BarrierTapClosesOnlyADismissibleDialog) {
    for (const bool dismissible : {true, false}) {
        SCOPED_TRACE(dismissible);
        NavScene s;
        s.show({});
        auto result = showGeneralDialog(
            s.nav().context(), {.pageBuilder = [](BuildContext&, const AnimationRef<double>&) { return dialogBox(); },
                                .barrierDismissible = dismissible,
                                .barrierColor = Color(0x80000000)});
        s.host.pumpAndSettle();
        EXPECT_EQ(s.stack().size(), 2u);
        // Half-transparent black over the blue page.
        const QColor behind = s.host.pixel(10, 10);
        // An alpha of 0x80 lets about half of the page's blue through. The wide bounds tell that
        // from no barrier and from an opaque one.
        EXPECT_LT(behind.blue(), 200);
        EXPECT_GT(behind.blue(), 60);

        s.host.tap({100, 150}); // on the dialog itself
        s.host.pumpAndSettle();
        EXPECT_EQ(s.stack().size(), 2u);

        // The box covers 50 to 150 across and 125 to 175 down, so this point is well outside it.
        s.host.tap({10, 10}); // on the barrier
        s.host.pumpAndSettle();
        EXPECT_EQ(s.stack().size(), dismissible ? 1u : 2u);
        EXPECT_EQ(result.isCompleted(), dismissible);
        if (dismissible) {
            // Asked only after a close, because the result of an open dialog has not completed. A
            // barrier tap gives no value.
            EXPECT_FALSE(testing_support::runTask(awaitResult(result)).has_value());
        }
    }
}

TEST(Dialog, PoppedWithAValueAndBlocksThePageBelow) {
    NavScene s;
    int pageTaps = 0;
    s.show({.routes = {{u"/"_s, [&](BuildContext&) {
                            return make<GestureDetector>({.onTap = [&] { ++pageTaps; }, .child = page(u"home"_s)});
                        }}}});
    auto result = showGeneralDialog(
        s.nav().context(), {.pageBuilder = [](BuildContext&, const AnimationRef<double>&) { return dialogBox(); }});
    s.host.pumpAndSettle();
    // The page's detector lies under this point, but the dialog's barrier must take the tap.
    s.host.tap({10, 10});
    EXPECT_EQ(pageTaps, 0);
    s.nav().pop(u"ok"_s);
    s.host.pumpAndSettle();
    // The result is read as the type that was passed to pop(), here a QString.
    EXPECT_EQ(resultOf<QString>(result), u"ok"_s);
    s.host.tap({10, 10});
    // The same tap now counts, which shows that the zero above came from the dialog and not from a
    // detector that never works.
    EXPECT_EQ(pageTaps, 1);
}

// Keeps the result of the last sheet opened, so that a test can ask whether it has closed. sheet()
// finds the content by its key, so a builder of a test's own has to use page() with the same name.
struct SheetScene : NavScene {
    base::Completer<RouteResult> result;
    void open(ModalBottomSheetOptions o = {}) {
        show({});
        // Fills in content 100 high only where the caller gave no builder, so a test can set other
        // options alone.
        if (!o.builder)
            o.builder = [](BuildContext&) { return make<SizedBox>({.height = 100, .child = page(u"sheet"_s)}); };
        result = showModalBottomSheet(nav().context(), std::move(o));
        host.pumpAndSettle();
    }
    Rect sheet() { return host.globalRect(valueKey(u"sheet"_s)); }
};

TEST(BottomSheet, SlidesUpFromTheBottomEdge) {
    SheetScene s;
    s.show({});
    // Opened by hand rather than with open(), which settles and would leave nothing of the slide
    // to see.
    s.result = showModalBottomSheet(s.nav().context(), {.builder = [](BuildContext&) {
                                        return make<SizedBox>({.height = 100, .child = page(u"sheet"_s)});
                                    }});
    s.host.pump();
    // The first frame has the sheet just below the window, its top at the window's height of 300.
    // It then rises by its own height to 200.
    EXPECT_DOUBLE_EQ(s.sheet().top, 300);
    s.host.pump(125ms);
    EXPECT_GT(s.sheet().top, 200);
    EXPECT_LT(s.sheet().top, 300);
    s.host.pumpAndSettle();
    EXPECT_EQ(s.sheet(), Rect::fromLTWH(0, 200, 200, 100));
}

TEST(BottomSheet, DragDownClosesPastHalfOrOnAFling) {
    struct Case {
        const char* what;
        double dy;
        int steps;
        bool closes;
    };
    // The sheet is 100 high, so half is 50. The first two cases move 1 px every 16 ms and differ
    // in distance alone; the last stays under half but moves 20 px every 8 ms, so its speed closes
    // the sheet.
    const std::vector<Case> cases = {
        {"short slow drag springs back", 30, 30, false},
        {"drag past half closes", 70, 70, true},
        {"short fling closes", 40, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SheetScene s;
        s.open();
        s.host.pointerDown({100, 250});
        for (int i = 0; i < c.steps; ++i) {
            // Time has to pass before each move, since the speed at release comes from the
            // distance covered over time.
            s.host.pump(c.steps == 2 ? 8ms : 16ms);
            s.host.pointerMove({100, 250 + c.dy * (i + 1) / c.steps});
        }
        s.host.pointerUp();
        s.host.pumpAndSettle();
        EXPECT_EQ(s.stack().size(), c.closes ? 1u : 2u);
        EXPECT_EQ(s.result.isCompleted(), c.closes);
        if (!c.closes) {
            EXPECT_EQ(s.sheet().top, 200);
        }
    }
}

TEST(BottomSheet, OptionsShapeTheSheet) {
    {
        SheetScene s; // without drag and barrier dismissal the sheet stays
        s.open({.isDismissible = false, .enableDrag = false});
        // 90 px would be past half of the sheet, and the tap after it lands on the barrier above
        // the sheet. Either would close a sheet with both options on.
        s.host.drag({100, 250}, {0, 90}, 9);
        s.host.tap({100, 50});
        s.host.pumpAndSettle();
        EXPECT_EQ(s.stack().size(), 2u);
        s.nav().pop(7);
        s.host.pumpAndSettle();
        EXPECT_EQ(resultOf<int>(s.result), 7);
    }
    {
        SheetScene s; // a barrier tap closes a dismissible sheet
        s.open();
        s.host.tap({100, 50});
        s.host.pumpAndSettle();
        EXPECT_EQ(s.stack().size(), 1u);
    }
    {
        SheetScene s; // tall content is cut to 9/16 of the height unless scroll-controlled
        s.open({.builder = [](BuildContext&) { return make<SizedBox>({.height = 280, .child = page(u"sheet"_s)}); },
                .maxWidth = 120});
        // 9/16 of 300 is 168.75, so the top is at 131.25. The width of 120 is centred in 200,
        // which leaves 40 on the left.
        EXPECT_EQ(s.sheet(), Rect::fromLTWH(40, 300 - 300 * 9.0 / 16, 120, 300 * 9.0 / 16));
        // The first sheet has to be gone before the next opens, as both use the same key for their
        // content.
        s.nav().pop();
        s.host.pumpAndSettle();
        s.result = showModalBottomSheet(
            s.nav().context(),
            {.builder = [](BuildContext&) { return make<SizedBox>({.height = 280, .child = page(u"sheet"_s)}); },
             .isScrollControlled = true});
        s.host.pumpAndSettle();
        // Content of 280 fits in the window of 300 and keeps its full height now that the cut to
        // 168.75 is off.
        EXPECT_EQ(s.sheet().height(), 280);
    }
}

} // namespace
} // namespace navtest
