// What the keyboard reaches: only the controls a user sees, a ring that stands out wherever it is drawn, and scroll
// views that move by keys.
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/material/Scaffold.h"
#include "kit/scroll/PageView.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"

#include <QtCore/Qt>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// A control of 40 x 40 that counts its presses under `name`.
WidgetRef control(const QString& name, std::map<QString, int>& presses) {
    return make<TapTarget>({.key = valueKey(name),
                            .onActivate = [&presses, name] { ++presses[name]; },
                            .child = make<SizedBox>({.width = 40, .height = 40})});
}

// The names of the controls Tab goes through, once round from where the focus is, in alphabetical order.
QStringList tabStops(OffscreenHost& host, const std::map<QString, int>& presses) {
    QStringList seen;
    for (int i = 0; i < 10; ++i) {
        host.sendKey(Qt::Key_Tab);
        host.pump();
        const FocusNode* focus = host.services().focusManager().primaryFocus();
        QString name = u"-"_s;
        for (const auto& [candidate, count] : presses)
            if (Element* e = host.findElement(valueKey(candidate)))
                if (const auto* box = dynamic_cast<RenderBox*>(e->findRenderObject());
                    box && focus && focus->rectOf && focus->rectOf() == host.globalRect(valueKey(candidate)))
                    name = candidate;
        if (!seen.isEmpty() && name == seen.front()) break;
        seen << name;
    }
    seen.sort();
    return seen;
}

TEST(FocusReach, ControlsThatAreNotShownAreNoStops) {
    OffscreenHost host({400, 300});
    std::map<QString, int> presses{{u"shown"_s, 0}, {u"offstage"_s, 0}, {u"invisible"_s, 0},
                                   {u"clear"_s, 0}, {u"ignored"_s, 0},  {u"page0"_s, 0},
                                   {u"page1"_s, 0}, {u"covered"_s, 0},  {u"partly"_s, 0}};
    // A box drawn over a control takes its every tap: the keyboard does not reach it either. One over half of it
    // leaves the other half to the pointer, and a stop.
    const auto under = [&presses](const QString& name, std::optional<double> coverWidth) {
        return make<Stack>({.children = {control(name, presses),
                                         make<Positioned>({.left = 0,
                                                           .top = 0,
                                                           .width = coverWidth.value_or(40),
                                                           .height = 40,
                                                           .child = make<ColoredBox>({.color = Color(0xFF9E9E9E)})})}});
    };
    auto pages = std::make_shared<PageController>();
    host.setRoot(make<Column>(
        {.children = {
             control(u"shown"_s, presses), make<Offstage>({.child = control(u"offstage"_s, presses)}),
             make<Visibility>({.visible = false, .maintainSize = true, .child = control(u"invisible"_s, presses)}),
             make<Opacity>({.opacity = 0, .child = control(u"clear"_s, presses)}),
             make<IgnorePointer>({.child = control(u"ignored"_s, presses)}),
             make<SizedBox>(
                 {.height = 60,
                  .child = make<PageView>({.controller = pages,
                                           .children = {control(u"page0"_s, presses), control(u"page1"_s, presses)}})}),
             make<Row>({.children = {under(u"covered"_s, std::nullopt), under(u"partly"_s, 20)}})}}));
    host.pumpAndSettle();
    EXPECT_EQ(tabStops(host, presses).join(u' ').toStdString(), "page0 partly shown");
    // The other page is shown now: its control is the stop, and the first page's takes no key any more.
    pages->jumpToPage(1);
    host.pumpAndSettle();
    EXPECT_EQ(tabStops(host, presses).join(u' ').toStdString(), "page1 partly shown");
    host.sendKey(Qt::Key_Return);
    EXPECT_EQ(presses[u"page0"_s], 0);
    EXPECT_EQ(presses[u"page1"_s] + presses[u"shown"_s] + presses[u"partly"_s], 1);
}

double luminance(QColor c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ring, read from the pixels: its outer band against what lies outside the control, its inner band against the
// control's own fill; at least one band stands 3:1 from each of the two.
void expectTheRingStandsOut(OffscreenHost& host, const Rect& control, const char* where) {
    const double y = control.center().dy;
    const QColor outside = host.pixel(control.left - 2, y);
    const QColor outer = host.pixel(control.left + 1, y);
    const QColor inner = host.pixel(control.left + 2.5, y);
    const QColor fill = host.pixel(control.left + 5, y);
    for (const QColor& neighbour : {outside, fill})
        EXPECT_GE(std::max(contrast(outer, neighbour), contrast(inner, neighbour)), 3.0)
            << where << ": ring " << outer.name().toStdString() << "/" << inner.name().toStdString() << " next to "
            << neighbour.name().toStdString();
}

TEST(FocusReach, TheRingStandsOutOnABlueBarOnABlueButtonAndOnAnyFill) {
    struct Case {
        const char* name;
        Color page;
        Color fill;
    };
    // The app bar's blue, the blue of the sign-in button, the ring's old blue, white, black, greys, other colours.
    const std::vector<Case> cases{{"bar blue", Color(0xFF1976D2), Color(0xFF1976D2)},
                                  {"button on white", Color(0xFFFFFFFF), Color(0xFF1976D2)},
                                  {"ring blue", Color(0xFF1A73E8), Color(0xFF1A73E8)},
                                  {"white", Color(0xFFFFFFFF), Color(0xFFFFFFFF)},
                                  {"black", Color(0xFF000000), Color(0xFF000000)},
                                  {"grey", Color(0xFF777777), Color(0xFFF5F5F5)},
                                  {"red on dark", Color(0xFF202020), Color(0xFFE53935)},
                                  {"green", Color(0xFF4CAF50), Color(0xFF4CAF50)},
                                  {"orange", Color(0xFFFF9800), Color(0xFFFF9800)}};
    for (const Case& c : cases) {
        OffscreenHost host({200, 100});
        host.setRoot(make<ColoredBox>(
            {.color = c.page,
             .child =
                 make<Center>({.child = make<TapFocus>(
                                   {.key = valueKey(u"control"_s),
                                    .onActivate = [] {},
                                    .child = make<ColoredBox>(
                                        {.color = c.fill, .child = make<SizedBox>({.width = 60, .height = 40})})})})}));
        host.pump();
        host.sendKey(Qt::Key_Tab);
        host.pump();
        expectTheRingStandsOut(host, host.globalRect(valueKey(u"control"_s)), c.name);
    }
}

// A row whose card sits inside a margin: the ring goes round the card, not round the margin.
TEST(FocusReach, TheRingGoesRoundTheCardInsideAControlsMargin) {
    OffscreenHost host({300, 200});
    host.setRoot(make<ColoredBox>(
        {.color = Color(0xFFF5F5F5),
         .child = make<Align>(
             {.alignment = Alignment::topLeft(),
              .child = make<TapTarget>(
                  {.key = valueKey(u"row"_s),
                   .onActivate = [] {},
                   .child = make<Container>(
                       {.width = 200, .height = 60, .margin = EdgeInsets::all(16), .color = Color(0xFFFFFFFF)})})})}));
    host.pump();
    host.sendKey(Qt::Key_Tab);
    host.pump();
    const Rect row = host.globalRect(valueKey(u"row"_s));
    EXPECT_EQ(row, Rect::fromLTWH(0, 0, 232, 92));
    // The margin keeps the page's grey; the card's edge carries the ring.
    EXPECT_EQ(host.pixel(1, 46).rgba(), Color(0xFFF5F5F5).value);
    EXPECT_EQ(host.pixel(17, 46).rgba(), kFocusIndicatorColor.value);
    EXPECT_EQ(host.pixel(214, 46).rgba(), kFocusIndicatorColor.value);
    EXPECT_EQ(host.pixel(100, 17).rgba(), kFocusIndicatorColor.value);
}

TEST(FocusReach, TheRingOfAnAppBarButtonStandsOutOnTheBar) {
    OffscreenHost host({400, 200});
    host.setRoot(make<Scaffold>(
        {.appBar =
             make<AppBar>({.leading = make<IconButton>({.key = valueKey(u"back"_s),
                                                        .onPressed = [] {},
                                                        .icon = make<Icon>({.icon = IconData::material(0xe5c4)})}),
                           .backgroundColor = Color(0xFF1976D2)})}));
    host.pumpAndSettle();
    host.sendKey(Qt::Key_Tab);
    host.pump();
    expectTheRingStandsOut(host, host.globalRect(valueKey(u"back"_s)), "app bar");
}

// A view of 200 rows of 40 in a window of 300: 7700 to scroll.
WidgetRef rows(std::shared_ptr<ScrollController> controller, WidgetRef first = {}) {
    return make<ListView>({.scroll = {.controller = std::move(controller)},
                           .itemCount = 200,
                           .itemBuilder = [first](BuildContext&, int i) -> WidgetRef {
                               if (i == 0 && first) return first;
                               return make<SizedBox>({.height = 40});
                           }});
}

TEST(FocusReach, AScrollViewWithoutControlsTakesTheFocusAndMovesByKeys) {
    OffscreenHost host({300, 300});
    auto controller = std::make_shared<ScrollController>();
    host.setRoot(rows(controller));
    host.pumpAndSettle();
    EXPECT_TRUE(host.sendKey(Qt::Key_Tab));
    host.pump();
    ASSERT_NE(host.services().focusManager().primaryFocus(), nullptr);
    struct Step {
        int key;
        double offset;
    };
    for (const Step& s : {Step{Qt::Key_Down, 48}, Step{Qt::Key_PageDown, 288}, Step{Qt::Key_Up, 240},
                          Step{Qt::Key_End, 7700}, Step{Qt::Key_PageUp, 7460}, Step{Qt::Key_Home, 0}}) {
        EXPECT_TRUE(host.sendKey(s.key));
        host.pump();
        EXPECT_DOUBLE_EQ(controller->offset(), s.offset) << "key " << s.key;
    }
    // At its start it leaves Up to what holds it.
    EXPECT_FALSE(host.sendKey(Qt::Key_Up));
}

TEST(FocusReach, TheFocusedControlsScrollViewMovesByKeysAndIsNoStopOfItsOwn) {
    OffscreenHost host({300, 300});
    auto controller = std::make_shared<ScrollController>();
    std::map<QString, int> presses{{u"top"_s, 0}};
    host.setRoot(rows(controller, control(u"top"_s, presses)));
    host.pumpAndSettle();
    EXPECT_EQ(tabStops(host, presses).join(u' ').toStdString(), "top");
    EXPECT_TRUE(host.sendKey(Qt::Key_PageDown));
    host.pump();
    EXPECT_DOUBLE_EQ(controller->offset(), 240);
    EXPECT_TRUE(host.sendKey(Qt::Key_End));
    host.pump();
    EXPECT_DOUBLE_EQ(controller->offset(), 7700);
}

// The name of the control that holds the focus, by its box, or "-".
QString focusedName(OffscreenHost& host, const QStringList& names) {
    const FocusNode* focus = host.services().focusManager().primaryFocus();
    const std::optional<Rect> at = focus && focus->rectOf ? focus->rectOf() : std::nullopt;
    for (const QString& name : names)
        if (at && host.findElement(valueKey(name)) && *at == host.globalRect(valueKey(name))) return name;
    return u"-"_s;
}

// The stops one key goes through from where the focus is, `count` presses.
QStringList stopsBy(OffscreenHost& host, const QStringList& names, int count, int modifiers) {
    QStringList seen;
    for (int i = 0; i < count; ++i) {
        host.sendKey(Qt::Key_Tab, {}, modifiers);
        host.pumpAndSettle();
        seen << focusedName(host, names);
    }
    return seen;
}

// A lazy list builds only the rows near what it shows: Tab into it from above (or round from the page's last stop)
// begins at its first row, Shift+Tab into it from below at its last, whichever part it showed before.
TEST(FocusReach, TabAndShiftTabEnterAScrolledLazyListAtItsEnds) {
    OffscreenHost host({400, 300});
    std::map<QString, int> presses;
    QStringList names, rowNames;
    WidgetList rows;
    for (int i = 0; i < 20; ++i) {
        rowNames << u"row%1"_s.arg(i);
        rows.push_back(control(rowNames.back(), presses));
    }
    names << rowNames << u"a"_s << u"b"_s;
    auto controller = std::make_shared<ScrollController>();
    host.setRoot(make<Column>(
        {.children = {
             make<SizedBox>(
                 {.height = 120, .child = make<ListView>({.scroll = {.controller = controller}, .children = rows})}),
             control(u"a"_s, presses), control(u"b"_s, presses)}}));
    host.pumpAndSettle();
    const QStringList forward = stopsBy(host, names, 23, 0);
    EXPECT_EQ(forward.join(u' ').toStdString(), (names.join(u' ') + u" row0"_s).toStdString());
    EXPECT_DOUBLE_EQ(controller->offset(), 0);
    QStringList back = names;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(stopsBy(host, names, 23, Qt::ShiftModifier).join(u' ').toStdString(),
              (back.join(u' ') + u" b"_s).toStdString());
}

} // namespace
