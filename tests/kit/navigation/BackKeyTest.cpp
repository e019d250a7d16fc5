// The window's back keys: Escape (and the back key) closes the topmost dialog, sheet, menu or pop-up that a tap
// outside would close, else goes back a page where the page lets it; a key that something focused takes never
// reaches it.
#include "NavHarness.h"

#include "kit/material/Dialogs.h"
#include "kit/material/Menus.h"
#include "kit/navigation/BackKey.h"
#include "kit/navigation/BottomSheet.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Binding.h"

namespace navtest {
namespace {

using namespace Qt::Literals::StringLiterals;

struct BackScene : NavScene {
    BackKeyDispatcher back{host.binding(), key, [this] { return host.toasts().closeTopmost(); }};
    BackScene() {
        // The layer hears of route changes, as the application frame's navigator tells it.
        show({.observers = {host.toasts().navigatorObserver()}});
        nav().pushNamed(u"/a"_s);
        host.pumpAndSettle();
    }
    void press(int qtKey = Qt::Key_Escape) {
        EXPECT_TRUE(host.sendKey(qtKey));
        host.pumpAndSettle();
    }
    // Routes on the stack and pop-ups on screen.
    std::pair<size_t, int> shown() { return {stack().size(), host.toasts().entryCount()}; }
};

WidgetRef box() {
    return make<SizedBox>({.width = 60, .height = 40, .child = make<ColoredBox>({.color = Colors::white})});
}

// A dialog or sheet that a tap outside leaves open closes only by its own controls: the key leaves it, and the page
// under it, where they are.
TEST(BackKey, ClosesTheTopmostOverlayThenGoesBackAPage) {
    struct Case {
        const char* name;
        std::function<void(BackScene&)> open;
        std::pair<size_t, int> opened;
        bool stays = false;
    };
    const std::vector<Case> cases{
        {"dialog",
         [](BackScene& s) { showDialog(s.nav().context(), {.builder = [](BuildContext&) { return box(); }}); },
         {3, 0}},
        {"undismissible dialog",
         [](BackScene& s) {
             showDialog(s.nav().context(),
                        {.builder = [](BuildContext&) { return box(); }, .barrierDismissible = false});
         },
         {3, 0},
         true},
        {"general dialog",
         [](BackScene& s) {
             showGeneralDialog(s.nav().context(),
                               {.pageBuilder = [](BuildContext&, const AnimationRef<double>&) { return box(); }});
         },
         {3, 0},
         true},
        {"sheet",
         [](BackScene& s) {
             showModalBottomSheet(s.nav().context(), {.builder = [](BuildContext&) { return box(); }});
         },
         {3, 0}},
        {"undismissible sheet",
         [](BackScene& s) {
             showModalBottomSheet(s.nav().context(),
                                  {.builder = [](BuildContext&) { return box(); }, .isDismissible = false});
         },
         {3, 0},
         true},
        {"menu",
         [](BackScene& s) {
             showMenuAt(s.nav().context(), {{.child = box()}, {.child = box()}},
                        {.anchor = Rect::fromLTWH(20, 20, 10, 10)});
         },
         {3, 0}},
        {"pop-up",
         [](BackScene& s) {
             s.host.toasts().showAttached(
                 {.attachedBuilder = [](const CloseFunc&) { return box(); }, .target = Rect::fromLTWH(20, 20, 10, 10)});
         },
         {2, 1}},
        {"prompt that blocks input",
         [](BackScene& s) {
             s.host.toasts().showAnimated(
                 {.contentBuilder = [](const CloseFunc&) { return box(); }, .passThrough = false, .closeOnBack = true});
         },
         {2, 1}},
        {"pop-up over a dialog",
         [](BackScene& s) {
             showDialog(s.nav().context(), {.builder = [](BuildContext&) { return box(); }});
             s.host.pumpAndSettle();
             s.host.toasts().showAttached(
                 {.attachedBuilder = [](const CloseFunc&) { return box(); }, .target = Rect::fromLTWH(20, 20, 10, 10)});
         },
         {3, 1}},
    };
    for (const Case& c : cases) {
        for (const int qtKey : {int(Qt::Key_Escape), int(Qt::Key_Back)}) {
            SCOPED_TRACE(testing::Message() << c.name << " key " << qtKey);
            BackScene s;
            c.open(s);
            s.host.pumpAndSettle();
            ASSERT_EQ(s.shown(), c.opened);
            std::pair<size_t, int> expected = c.opened;
            if (c.stays) {
                s.press(qtKey);
                EXPECT_EQ(s.shown(), c.opened);
                // Its own controls still close it.
                s.nav().pop();
                s.host.pumpAndSettle();
                --expected.first;
                EXPECT_EQ(s.shown(), expected);
            }
            // One press takes away one layer, the newest first.
            while (expected != std::pair<size_t, int>{2, 0}) {
                if (expected.second > 0)
                    --expected.second;
                else
                    --expected.first;
                s.press(qtKey);
                EXPECT_EQ(s.shown(), expected);
            }
            s.press(qtKey);
            EXPECT_EQ(s.stack(), (std::vector<std::string>{"/"}));
            // The first page stays.
            s.press(qtKey);
            EXPECT_EQ(s.stack(), (std::vector<std::string>{"/"}));
            EXPECT_TRUE(s.host.errors().empty());
        }
    }
}

// An entry that blocks input and does not close on the back key keeps it from the page below; one that lets input
// through is passed over, and so is a loading indicator that goes with its page: the page goes back and takes the
// indicator with it, so that a slow server does not hold a person on its page.
TEST(BackKey, AnEntryThatBlocksInputAndStaysKeepsThePage) {
    struct Case {
        const char* name;
        std::function<void(ToastService&)> open;
        std::pair<size_t, int> afterPress;
    };
    const std::vector<Case> cases{
        {"blocks input",
         [](ToastService& t) {
             t.showAnimated({.contentBuilder = [](const CloseFunc&) { return box(); }, .passThrough = false});
         },
         {2, 1}},
        {"lets input through",
         [](ToastService& t) {
             t.showAnimated({.contentBuilder = [](const CloseFunc&) { return box(); }, .passThrough = true});
         },
         {1, 1}},
        {"loading that goes with its page", [](ToastService& t) { t.showLoading(); }, {1, 0}},
        {"loading that outlives its page",
         [](ToastService& t) { t.showLoading({.closeOnRouteChange = false}); },
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackScene s;
        c.open(s.host.toasts());
        s.host.pumpAndSettle();
        s.press();
        EXPECT_EQ(s.shown(), c.afterPress);
        s.host.toasts().closeAll();
        s.host.pumpAndSettle();
    }
}

TEST(BackKey, APageGuardIsAskedAndMayKeepThePage) {
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        BackScene s;
        int asked = 0;
        s.nav().push(makePageRoute({.settings = {.name = u"/guarded"_s}, .builder = [&](BuildContext&) {
                                        return make<WillPopScope>({.onWillPop = [&]() -> QCoro::Task<bool> {
                                                                       ++asked;
                                                                       co_return allow;
                                                                   },
                                                                   .child = page(u"guarded"_s)});
                                    }}));
        s.host.pumpAndSettle();
        s.press();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(s.stack().size(), allow ? 2u : 3u);
    }
}

TEST(BackKey, OnlyKeysNothingElseTookGoBack) {
    BackScene s;
    // Something focused that handles Escape itself (a field closing its own completion list).
    const int own = s.host.binding().addKeyHandler([](const KeyEvent& e) { return e.key == Qt::Key_Escape; });
    s.press();
    EXPECT_EQ(s.stack().size(), 2u);
    s.host.binding().removeKeyHandler(own);
    // A held key repeats: it goes back once.
    const KeyEvent down{.type = KeyEventType::down, .key = Qt::Key_Escape};
    KeyEvent repeat = down;
    repeat.type = KeyEventType::repeat;
    s.nav().pushNamed(u"/b"_s);
    s.host.pumpAndSettle();
    EXPECT_TRUE(s.host.binding().dispatchKeyEvent(down));
    EXPECT_TRUE(s.host.binding().dispatchKeyEvent(repeat));
    EXPECT_TRUE(s.host.binding().dispatchKeyEvent(repeat));
    s.host.pumpAndSettle();
    EXPECT_EQ(s.stack(), (std::vector<std::string>{"/", "/a"}));
    EXPECT_FALSE(s.host.sendKey(Qt::Key_A));
}

} // namespace
} // namespace navtest
