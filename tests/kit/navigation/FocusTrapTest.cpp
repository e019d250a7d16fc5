#include "NavHarness.h"

#include "kit/popup/ToastService.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Layout.h"

#include <QtCore/Qt>

#include <set>

namespace navtest {
namespace {

using namespace Qt::Literals::StringLiterals;

// A square control that counts its activations under `name`.
WidgetRef control(const QString& name, std::map<QString, int>& hits, double size = 40) {
    return make<TapFocus>({.key = valueKey(name),
                           .onActivate = [&hits, name] { ++hits[name]; },
                           .child = make<SizedBox>({.width = size, .height = size})});
}

// The node of the control under `key` (the first Focus below it).
FocusNode* nodeOf(OffscreenHost& host, const QString& key) {
    Element* e = host.findElement(valueKey(key));
    if (!e) return nullptr;
    FocusNode* outer = Focus::of(*e);
    FocusNode* found = nullptr;
    std::function<void(Element&)> walk = [&](Element& child) {
        if (found) return;
        if (FocusNode* n = Focus::of(child); n && n != outer) {
            found = n;
            return;
        }
        child.visitChildren(walk);
    };
    e->visitChildren(walk);
    return found;
}

// Two controls on a page, and two in a dialog or a blocking pop-up over it.
struct TrapScene {
    NavScene s;
    std::map<QString, int> hits;

    TrapScene() {
        s.show({.routes = {{u"/"_s, [this](BuildContext&) {
                                return make<Column>(
                                    {.children = {control(u"pageA"_s, hits), control(u"pageB"_s, hits)}});
                            }}}});
    }
    WidgetRef dialogContent() {
        return make<Center>(
            {.child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                 .children = {control(u"dialogA"_s, hits), control(u"dialogB"_s, hits)}})});
    }
    FocusNode* primary() { return s.host.services().focusManager().primaryFocus(); }
    // The key of the control that holds the focus, or "-".
    QString focused() {
        for (const QString& name : {u"pageA"_s, u"pageB"_s, u"dialogA"_s, u"dialogB"_s})
            if (FocusNode* node = nodeOf(s.host, name); node && node == primary()) return name;
        return u"-"_s;
    }
};

// Tab, Shift+Tab and Enter while something modal is open: the focus walks only its controls, and what lies under it
// takes no key; once it has gone the focus is back on the control that had it.
void expectTheFocusStaysInside(TrapScene& t, const std::function<void()>& close) {
    std::set<QString> visited;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(t.s.host.sendKey(Qt::Key_Tab, {}, i % 3 == 2 ? Qt::ShiftModifier : 0));
        const QString f = t.focused();
        EXPECT_TRUE(f.startsWith(u"dialog"_s)) << "Tab " << i << " reached " << f.toStdString();
        visited.insert(f);
    }
    EXPECT_EQ(visited.size(), 2u);
    t.s.host.sendKey(Qt::Key_Return);
    EXPECT_EQ(t.hits[u"pageA"_s] + t.hits[u"pageB"_s], 0);
    EXPECT_EQ(t.hits[u"dialogA"_s] + t.hits[u"dialogB"_s], 1);
    close();
    t.s.host.pumpAndSettle();
    EXPECT_EQ(t.focused(), u"pageB"_s);
    t.s.host.sendKey(Qt::Key_Space);
    EXPECT_EQ(t.hits[u"pageB"_s], 1);
}

TEST(FocusTrap, ADialogRouteHoldsTheFocusAndTheKeys) {
    TrapScene t;
    t.s.host.sendKey(Qt::Key_Tab);
    t.s.host.sendKey(Qt::Key_Tab);
    ASSERT_EQ(t.focused(), u"pageB"_s);
    showGeneralDialog(t.s.nav().context(),
                      {.pageBuilder = [&t](BuildContext&, const AnimationRef<double>&) { return t.dialogContent(); }});
    t.s.host.pumpAndSettle();
    // The focus left the page as the dialog came.
    EXPECT_EQ(t.focused(), u"-"_s);
    auto* route = dynamic_cast<ModalRoute*>(t.s.nav().currentRoute().get());
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->focusScope()->hasFocus());
    expectTheFocusStaysInside(t, [&t] { t.s.nav().pop(); });
}

// A field that asks for the focus when it first shows takes it on a page or dialog opened from a focused control,
// and the focus comes back to that control once it has gone.
TEST(FocusTrap, WhatANewRouteAutofocusesTakesTheFocusFromThePageBelow) {
    const std::vector<std::pair<const char*, std::function<void(TrapScene&, const WidgetRef&)>>> openers{
        {"page",
         [](TrapScene& t, const WidgetRef& content) {
             t.s.nav().push(makePageRoute(
                 {.settings = {.name = u"/next"_s}, .builder = [content](BuildContext&) { return content; }}));
         }},
        {"dialog",
         [](TrapScene& t, const WidgetRef& content) {
             showGeneralDialog(
                 t.s.nav().context(),
                 {.pageBuilder = [content](BuildContext&, const AnimationRef<double>&) { return content; }});
         }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        TrapScene t;
        t.s.host.sendKey(Qt::Key_Tab);
        t.s.host.sendKey(Qt::Key_Tab);
        ASSERT_EQ(t.focused(), u"pageB"_s);
        const auto field = std::make_shared<FocusNode>();
        open(t,
             make<Center>({.child = make<Row>(
                               {.mainAxisSize = MainAxisSize::min,
                                .children = {control(u"dialogA"_s, t.hits),
                                             make<Focus>({.focusNode = field,
                                                          .autofocus = true,
                                                          .child = make<SizedBox>({.width = 40, .height = 40})})}})}));
        t.s.host.pumpAndSettle();
        EXPECT_TRUE(field->hasPrimaryFocus());
        t.s.nav().pop();
        t.s.host.pumpAndSettle();
        EXPECT_EQ(t.focused(), u"pageB"_s);
    }
}

TEST(FocusTrap, APopupThatBlocksInputHoldsTheFocusAndTheKeys) {
    TrapScene t;
    t.s.host.sendKey(Qt::Key_Tab);
    t.s.host.sendKey(Qt::Key_Tab);
    ASSERT_EQ(t.focused(), u"pageB"_s);
    const CloseFunc close = ToastService::instance().showAnimated(
        {.contentBuilder = [&t](const CloseFunc&) { return t.dialogContent(); }, .passThrough = false});
    t.s.host.pumpAndSettle();
    EXPECT_EQ(t.focused(), u"-"_s);
    expectTheFocusStaysInside(t, close);
}

// An attached pop-up over the page: a menu takes the focus and keeps Tab among its rows until it closes, then gives
// the focus back to the control that opened it; a tip, like a toast, leaves the focus where it is.
TEST(FocusTrap, AnAttachedMenuTakesTheFocusAndGivesItBack) {
    for (const bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "menu" : "tip");
        TrapScene t;
        t.s.host.sendKey(Qt::Key_Tab);
        t.s.host.sendKey(Qt::Key_Tab);
        ASSERT_EQ(t.focused(), u"pageB"_s);
        const CloseFunc close = ToastService::instance().showAttached(
            {.attachedBuilder = [&t](const CloseFunc&) { return t.dialogContent(); },
             .target = Rect::fromLTWH(0, 0, 40, 40),
             .takeFocus = menu});
        // A toast comes meanwhile: it never takes the focus either.
        ToastService::instance().showText({.text = u"已保存"_s});
        t.s.host.pumpAndSettle();
        if (!menu) {
            EXPECT_EQ(t.focused(), u"pageB"_s);
            t.s.host.sendKey(Qt::Key_Tab);
            EXPECT_EQ(t.focused(), u"pageA"_s);
            continue;
        }
        std::set<QString> visited;
        for (int i = 0; i < 4; ++i) {
            t.s.host.sendKey(Qt::Key_Tab);
            visited.insert(t.focused());
        }
        EXPECT_EQ(visited, (std::set<QString>{u"dialogA"_s, u"dialogB"_s}));
        t.s.host.sendKey(Qt::Key_Return);
        EXPECT_EQ(t.hits[u"dialogA"_s] + t.hits[u"dialogB"_s], 1);
        // The focus is back at once, while the menu fades out.
        close();
        t.s.host.pump();
        EXPECT_EQ(t.focused(), u"pageB"_s);
        t.s.host.pumpAndSettle();
        EXPECT_EQ(t.focused(), u"pageB"_s);
        t.s.host.sendKey(Qt::Key_Space);
        EXPECT_EQ(t.hits[u"pageB"_s], 1);
    }
}

// A query button that reloads its page: Enter shows a loading indicator, which holds the keys while the answer is
// out, and the answer rebuilds the page with new rows under the button. The focus comes back to the button and the
// next Tab goes on to the first new row.
TEST(FocusTrap, AControlThatReloadsItsPageKeepsTheFocusOnceTheLoadingHasGone) {
    NavScene s;
    std::map<QString, int> hits;
    StateSetter rebuild;
    int rows = 0;
    LoadingHandle loading;
    // The rows of each answer are new controls: those of the answer before go.
    const auto content = [&](BuildContext&, const StateSetter& set) {
        rebuild = set;
        WidgetList children{control(u"range"_s, hits),
                            make<TapFocus>({.key = valueKey(u"query"_s),
                                            .onActivate =
                                                [&] {
                                                    ++hits[u"query"_s];
                                                    loading = ToastService::instance().showLoading();
                                                },
                                            .child = make<SizedBox>({.width = 40, .height = 40})})};
        for (int i = 0; i < rows; ++i)
            children.push_back(control(u"row%1.%2"_s.arg(hits[u"query"_s]).arg(i), hits, 20));
        return make<Column>({.children = children});
    };
    s.show({.routes = {{u"/"_s, [&](BuildContext&) { return make<StatefulBuilder>({.builder = content}); }}}});
    const auto focused = [&](const QString& name) {
        FocusNode* node = nodeOf(s.host, name);
        return node && node == s.host.services().focusManager().primaryFocus();
    };
    for (int query = 1; query <= 2; ++query) {
        SCOPED_TRACE(query);
        if (query == 1) {
            s.host.sendKey(Qt::Key_Tab);
            s.host.sendKey(Qt::Key_Tab);
        } else {
            s.host.sendKey(Qt::Key_Tab, {}, Qt::ShiftModifier);
        }
        ASSERT_TRUE(focused(u"query"_s));
        s.host.sendKey(Qt::Key_Return);
        s.host.pump();
        ASSERT_EQ(hits[u"query"_s], query);
        // While the answer is out the indicator holds the keys: a second Enter sends nothing more.
        EXPECT_FALSE(focused(u"query"_s));
        s.host.sendKey(Qt::Key_Return);
        EXPECT_EQ(hits[u"query"_s], query);
        // The answer closes the indicator, then fills the page anew: the rows before it are gone.
        loading.close();
        rows = 3;
        rebuild([] {});
        s.host.pumpAndSettle();
        EXPECT_TRUE(focused(u"query"_s));
        s.host.sendKey(Qt::Key_Tab);
        EXPECT_TRUE(focused(u"row"_s + QString::number(query) + u".0"_s));
    }
}

TEST(FocusTrap, ThePageBelowADialogTakesNoWheel) {
    NavScene s;
    int wheels = 0;
    s.show({.routes = {{u"/"_s, [&wheels](BuildContext&) {
                            return make<Listener>({.behavior = HitTestBehavior::opaque,
                                                   .onPointerSignal = [&wheels](const PointerEvent&) { ++wheels; },
                                                   .child = page(u"home"_s)});
                        }}}});
    s.host.scroll({10, 10}, {0, 40});
    EXPECT_EQ(wheels, 1);
    showGeneralDialog(s.nav().context(), {.pageBuilder = [](BuildContext&, const AnimationRef<double>&) {
                          return make<Center>({.child = make<SizedBox>({.width = 50, .height = 50})});
                      }});
    s.host.pumpAndSettle();
    s.host.scroll({10, 10}, {0, 40});
    EXPECT_EQ(wheels, 1);
}

// A 3 x 2 grid of controls listed in a scrambled order.
struct GridScene {
    OffscreenHost host{{200, 120}};
    std::map<QString, int> hits;
    GridScene() {
        WidgetList cells;
        for (const auto& [col, row] : std::vector<std::pair<int, int>>{{2, 1}, {0, 0}, {1, 1}, {2, 0}, {0, 1}, {1, 0}})
            cells.push_back(make<Positioned>({.left = 10.0 + 60 * col,
                                              .top = 10.0 + 50 * row,
                                              .child = control(QString::number(col) + QString::number(row), hits)}));
        host.setRoot(make<Stack>({.children = cells}));
    }
    QString focused() {
        FocusNode* p = host.services().focusManager().primaryFocus();
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 2; ++row) {
                const QString name = QString::number(col) + QString::number(row);
                if (FocusNode* node = nodeOf(host, name); node && node == p) return name;
            }
        return u"-"_s;
    }
};

TEST(FocusTraversal, TabGoesInReadingOrderWhateverTheOrderOfTheTree) {
    GridScene g;
    QStringList seen;
    for (int i = 0; i < 7; ++i) {
        g.host.sendKey(Qt::Key_Tab);
        seen << g.focused();
    }
    EXPECT_EQ(seen.join(u' '), u"00 10 20 01 11 21 00"_s);
    g.host.sendKey(Qt::Key_Tab, {}, Qt::ShiftModifier);
    EXPECT_EQ(g.focused(), u"21"_s);
}

TEST(FocusTraversal, ArrowKeysMoveToTheNearestControlThatWay) {
    GridScene g;
    // With nothing focused an arrow starts at the first control.
    EXPECT_TRUE(g.host.sendKey(Qt::Key_Down));
    EXPECT_EQ(g.focused(), u"00"_s);
    const std::vector<std::pair<int, QString>> steps{{Qt::Key_Right, u"10"_s}, {Qt::Key_Down, u"11"_s},
                                                     {Qt::Key_Right, u"21"_s}, {Qt::Key_Up, u"20"_s},
                                                     {Qt::Key_Left, u"10"_s},  {Qt::Key_Left, u"00"_s}};
    for (const auto& [key, expected] : steps) {
        EXPECT_TRUE(g.host.sendKey(key));
        EXPECT_EQ(g.focused(), expected);
    }
    // Nothing further that way: the key is left to others.
    EXPECT_FALSE(g.host.sendKey(Qt::Key_Left));
    EXPECT_EQ(g.focused(), u"00"_s);
    g.host.sendKey(Qt::Key_Return);
    EXPECT_EQ(g.hits[u"00"_s], 1);
}

// A control above a list longer than its view and one below it, as a page's back arrow, its rows and its action bar.
// Tab walks the rows down, the list scrolling each into view, then the bar, then wraps to the control on top:
// rows laid out ahead of the view, above or below it, take their places at its edges.
TEST(FocusTraversal, TabThroughAScrolledListWrapsToTheTop) {
    OffscreenHost host{{200, 300}};
    std::map<QString, int> hits;
    host.setRoot(make<Column>(
        {.children = {control(u"back"_s, hits),
                      make<Expanded>({.child = make<ListView>({.itemCount = 20,
                                                               .itemBuilder =
                                                                   [&hits](BuildContext&, int i) {
                                                                       return control(u"row"_s + QString::number(i),
                                                                                      hits, 40);
                                                                   }})}),
                      control(u"pay"_s, hits)}}));
    const auto focused = [&host] {
        FocusNode* p = host.services().focusManager().primaryFocus();
        for (const QString& name : {u"back"_s, u"pay"_s})
            if (FocusNode* node = nodeOf(host, name); node && node == p) return name;
        for (int i = 0; i < 20; ++i)
            if (FocusNode* node = nodeOf(host, u"row"_s + QString::number(i)); node && node == p)
                return u"row"_s + QString::number(i);
        return u"-"_s;
    };
    QStringList seen;
    for (int i = 0; i < 23; ++i) {
        host.sendKey(Qt::Key_Tab);
        host.pumpAndSettle();
        seen << focused();
    }
    QStringList expected{u"back"_s};
    for (int i = 0; i < 20; ++i)
        expected << u"row"_s + QString::number(i);
    expected << u"pay"_s << u"back"_s;
    EXPECT_EQ(seen.join(u' ').toStdString(), expected.join(u' ').toStdString());
    // And back the other way: the bar, then the list's last row.
    for (const QString& name : {u"pay"_s, u"row19"_s, u"row18"_s}) {
        host.sendKey(Qt::Key_Tab, {}, Qt::ShiftModifier);
        host.pumpAndSettle();
        EXPECT_EQ(focused().toStdString(), name.toStdString());
    }
}

TEST(FocusTraversal, AFocusedControlShowsARing) {
    GridScene g;
    const auto ringAt = [&g](double x, double y) { return g.host.pixel(x, y).rgba() == kFocusIndicatorColor.value; };
    // The control at 10,10 (40 x 40).
    EXPECT_FALSE(ringAt(11, 30));
    g.host.sendKey(Qt::Key_Tab);
    g.host.pump();
    EXPECT_TRUE(ringAt(11, 30));
    EXPECT_TRUE(ringAt(30, 49));
    EXPECT_FALSE(ringAt(30, 30));
    // The next control has it now.
    g.host.sendKey(Qt::Key_Tab);
    g.host.pump();
    EXPECT_FALSE(ringAt(11, 30));
    EXPECT_TRUE(ringAt(71, 30));
}

} // namespace
} // namespace navtest
