/*
 * Draws two scenes on offscreen hosts and compares each picture with a reference stored beside the
 * tests. The first scene lays a coach mark, an arrow bubble and a loading toast over an ordinary
 * page, taking their places from the page's keyed widgets, so the page has to be laid out before
 * they are shown. The second shows the full-page tip with its ripple next to horizontal and
 * vertical lines. Both pump a set number of frames on the host's clock, so that animations are
 * caught at the same moment in each run, and both end by checking that the host recorded no
 * errors.
 */
#include "engine/VarnToast.h"
#include "engine/view/Bubble.h"
#include "engine/view/FullTipsWidget.h"
#include "engine/view/Line.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/material/ListTile.h"
#include "kit/material/Scaffold.h"
#include "kit/navigation/Overlay.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/CoachMark.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Builds the page beneath the overlays. The three keys come from the caller, which later uses them
// to find the page and its two buttons. The light theme is set explicitly to keep the colours
// fixed, and the page stands inside an Overlay entry, so that elements found in it have an overlay
// above them.
WidgetRef toastPage(const KeyRef& page, const KeyRef& submit, const KeyRef& search) {
    auto label = [](const QString& s) { return make<Text>({.data = s}); };
    return make<Theme>(
        {
            .data = ThemeData::light(),
            .child = make<Overlay>(
                {.initialEntries = {OverlayEntry::create({.builder =
                                                              [=](BuildContext&) {
                                                                  // The builder runs after this function has returned,
                                                                  // so the keys and the `label` helper are captured by
                                                                  // copy; references to them would dangle.
                                                                  return make<Scaffold>({
                                                                      .key = page,
                                                                      .appBar =
                                                                          make<AppBar>({.title = label(u"订单"_s)}),
                                                                      .body = make<Column>({
                                                                          .crossAxisAlignment =
                                                                              CrossAxisAlignment::stretch,
                                                                          .children =
                                                                              {make<ListTile>(
                                                                                   {.title = label(u"门店"_s),
                                                                                    .subtitle =
                                                                                        label(u"杭州西湖店"_s)}),
                                                                               make<Line>({.length = kInfinity}),
                                                                               make<ListTile>(
                                                                                   {.title = label(u"金额"_s),
                                                                                    .subtitle = label(u"¥ 128.00"_s)}),
                                                                               make<Padding>(
                                                                                   {.padding = EdgeInsets::all(16),
                                                                                    .child = make<Row>(
                                                                                        {.children =
                                                                                             {
                                                                                                 make<ElevatedButton>(
                                                                                                     {.key = submit,
                                                                                                      .onPressed =
                                                                                                          [] {},
                                                                                                      .child = label(
                                                                                                          u"提交"_s)}),
                                                                                                 make<SizedBox>(
                                                                                                     {.width = 24}),
                                                                                                 make<OutlinedButton>(
                                                                                                     {.key = search,
                                                                                                      .onPressed =
                                                                                                          [] {},
                                                                                                      .child = label(
                                                                                                          u"查询"_s)}),
                                                                                             }})})},
                                                                      }),
                                                                  });
                                                              }})}}),
        });
}

TEST(Screenshot, APageWithABubbleALoadingOverlayAndACoachMark) {
    OffscreenHost host({640, 480});
    const KeyRef page = valueKey(u"page"_s), submit = valueKey(u"submit"_s), search = valueKey(u"search"_s);
    host.setRoot(toastPage(page, submit, search));
    // The button's position is read below and exists only after layout, so the page must have come
    // to rest first.
    host.pumpAndSettle();

    CoachMark mark;
    // Grows the button's rectangle by 6 on each side, so the hole is 12 wider and 12 higher than
    // the button and leaves a rim around it.
    const Rect hole = host.globalRect(search).inflate(6);
    // The hint is placed relative to the hole: 24 to the right of its left edge and 56 below its
    // bottom. It moves along if the page's layout shifts, though the reference picture would then
    // no longer match.
    mark.show({make<Positioned>({.left = hole.left + 24,
                                 .top = hole.bottom + 56,
                                 .child = make<Text>({.data = u"点这里查询订单"_s,
                                                      .style = TextStyle{.color = Colors::white, .fontSize = 16}})})},
              hole, BoxShape::rectangle, {}, *host.findElement(page));
    // Anchored to the other button, so the bubble and the hole have different targets in the same
    // picture. The direction is a preference, and the content is built by the callback.
    Bubble::showArrowBubble(
        [](const Bubble::CloseFunc&) {
            return make<Text>({.data = u"提交后不可修改"_s, .style = TextStyle{.fontSize = 14}});
        },
        *host.findElement(submit), {.preferDirection = PreferDirection::bottomCenter});
    // The returned reference has to be kept, as it is what tells the update below which toast to
    // change.
    const ToastWaitRef loading = VarnToast::loadingShow(u"正在加载"_s);
    // A fixed progress of 0.4 gives the picture one definite state partway through loading.
    VarnToast::loadingUpdate(loading, 0.4);
    // 40 frames of 16 ms make 640 ms. The count is fixed because settling waits until no frame is
    // asked for, which a loading animation that keeps running would never allow.
    for (int i = 0; i < 40; ++i)
        host.pump(16ms);

    testsupport::expectMatchesReference(host.image(), testsupport::testsDir() + u"/engine/toast_page.png"_s);
    // Looks at the host's own record as well, since an error during build or layout need not show
    // up in the picture.
    EXPECT_TRUE(host.errors().empty());
}

TEST(Screenshot, FullPageTipsWithTheRippleAndLines) {
    OffscreenHost host({400, 300});
    // The tip is Expanded and takes the height that the lines and the spacer leave of the 300. The
    // horizontal line asks for infinite length and is limited by the column's width, while the
    // vertical one has a definite length of 20.
    host.setRoot(make<Theme>(
        {.data = ThemeData::light(),
         .child = make<Column>(
             {.children = {make<Expanded>({.child = make<FullTipsWidget>({.text = u"正在初始化页面..."_s})}),
                           make<Line>({.length = kInfinity}), make<SizedBox>({.height = 20}),
                           make<Line>({.length = 20, .axis = Axis::vertical})}})}));
    // The first frame builds the page and starts its animation, and the second moves it on by 300
    // ms. Changing either step shows the ripple at another stage and breaks the match with the
    // reference.
    host.pump();
    host.pump(300ms);
    testsupport::expectMatchesReference(host.image(), testsupport::testsDir() + u"/engine/full_tips.png"_s);
    EXPECT_TRUE(host.errors().empty());
}

} // namespace
