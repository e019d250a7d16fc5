#include "kit/host/OffscreenHost.h"
#include "kit/material/Progress.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"
#include "norm/FutureBuilderNorm.h"
#include "norm/IconBadgesWidget.h"
#include "norm/IconText.h"
#include "norm/SafeAreaNorm.h"
#include "norm/ScrollbarNorm.h"
#include "norm/StatefulBuilderNorm.h"
#include "norm/TabKeepAlive.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

std::vector<QString> textsOn(const OffscreenHost& host) {
    std::vector<QString> out;
    for (Element* e : host.findElementsOfType<Text>())
        out.push_back(static_cast<const Text&>(e->widget()).props.data);
    return out;
}

TEST(ScrollbarNormMath, ThumbLengthAndFreeTrack) {
    const struct {
        double track, extent, length, freeTrack;
    } cases[] = {
        {600, 5400, 60, 540},                   // 600 × 600 / 6000
        {600, 9400, 50, 550},                   // 36, raised to 50
        {300, 300, 150, 150}, {40, 100, 40, 0}, // 50 is longer than the track: the thumb fills it
        {600, 0, 600, 0},
    };
    for (const auto& c : cases) {
        const auto thumb = ScrollbarNorm::thumbFor(c.track, c.extent);
        EXPECT_DOUBLE_EQ(thumb.length, c.length) << c.track << " " << c.extent;
        EXPECT_DOUBLE_EQ(thumb.freeTrack, c.freeTrack) << c.track << " " << c.extent;
    }
    EXPECT_DOUBLE_EQ(ScrollbarNorm::offsetForPixels(2700, 5400, 540), 270);
    EXPECT_DOUBLE_EQ(ScrollbarNorm::pixelsForOffset(270, 5400, 540).value(), 2700);
    // No free track: the thumb stays at the start and a drag asks for no offset, never a division by zero.
    EXPECT_EQ(ScrollbarNorm::offsetForPixels(30, 100, 0), 0);
    EXPECT_FALSE(std::isnan(ScrollbarNorm::offsetForPixels(0, 0, 0)));
    EXPECT_FALSE(ScrollbarNorm::pixelsForOffset(10, 100, 0));
    EXPECT_FALSE(ScrollbarNorm::pixelsForOffset(10, 0, 540));
}

class ScrollbarViewTest : public ::testing::Test {
protected:
    void show(double contentHeight) {
        host.setRoot(make<Row>(
            {.crossAxisAlignment = CrossAxisAlignment::start,
             .children = {
                 make<Expanded>({.child = make<SingleChildScrollView>(
                                     {.controller = controller, .child = make<SizedBox>({.height = contentHeight})})}),
                 make<ScrollbarNorm>({.key = key, .controller = controller, .thickness = 10})}}));
        host.pump(16ms);
        host.pump(16ms);
    }
    ScrollbarNormState* bar() { return host.findState<ScrollbarNormState>(key); }
    OffscreenHost host{{300, 600}};
    std::shared_ptr<ScrollController> controller = std::make_shared<ScrollController>();
    KeyRef key = valueKey(u"bar"_s);
};

TEST_F(ScrollbarViewTest, ShowsNothingWhenTheContentDoesNotScroll) {
    show(400);
    EXPECT_EQ(host.sizeOf(key), (Size{0, 0}));
}

TEST_F(ScrollbarViewTest, ThumbFollowsTheViewAndDragsItToEitherEnd) {
    show(6000);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(host.sizeOf(key), (Size{10, 600}));
    EXPECT_DOUBLE_EQ(bar()->freeTrack(), 540);
    EXPECT_FALSE(bar()->active());
    controller->jumpTo(2700);
    host.pump(16ms);
    EXPECT_DOUBLE_EQ(bar()->thumbOffset(), 270);

    host.drag({295, 300}, {0, 1000});
    host.pump(16ms);
    EXPECT_DOUBLE_EQ(bar()->thumbOffset(), 540);
    EXPECT_DOUBLE_EQ(controller->offset(), 5400);
    host.drag({295, 590}, {0, -2000});
    host.pump(16ms);
    EXPECT_DOUBLE_EQ(bar()->thumbOffset(), 0);
    EXPECT_DOUBLE_EQ(controller->offset(), 0);
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(ScrollbarViewTest, HoverMakesTheThumbActive) {
    show(6000);
    host.hover({295, 20});
    host.pump(300ms);
    EXPECT_TRUE(bar()->active());
    host.image().save(QDir::temp().filePath(u"norm_scrollbar_active.png"_s));
    host.hover({100, 300});
    host.pump(300ms);
    EXPECT_FALSE(bar()->active());
}

TEST(StatefulBuilderNorm, RefreshAfterLeavingTheScreenStillRunsTheCallback) {
    OffscreenHost host{{200, 200}};
    NormRefresh kept;
    int runs = 0;
    host.setRoot(make<StatefulBuilderNorm>({.builder =
                                                [&](BuildContext&, const NormRefresh& refresh) {
                                                    kept = refresh;
                                                    return make<Text>({.data = QString::number(runs)});
                                                },
                                            .call = std::make_shared<StatefulBuilderNormCall>()}));
    kept([&] { ++runs; });
    host.pump();
    EXPECT_EQ(textsOn(host), (std::vector<QString>{u"1"_s}));
    host.setRoot(make<SizedBox>({}));
    kept([&] { ++runs; });
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(host.errors().empty());
}

TEST(FutureBuilderNorm, AFailureOffersARetryThatWaitsAgain) {
    OffscreenHost host{{300, 300}};
    int asked = 0;
    std::vector<base::Completer<int>> futures;
    std::vector<std::optional<int>> built;
    host.setRoot(make<FutureBuilderNorm<int>>(
        {.getFuture =
             [&] {
                 ++asked;
                 futures.emplace_back();
                 return futures.back();
             },
         .builder =
             [&](BuildContext&, const std::optional<int>& value, const FutureBuilderNorm<int>::ErrorView& error,
                 const FutureBuilderNorm<int>::Retry&) {
                 built.push_back(value);
                 return value ? make<Text>({.data = QString::number(*value)}) : error();
             }}));
    EXPECT_EQ(textsOn(host), (std::vector<QString>{u"请稍候..."_s}));
    EXPECT_EQ(host.findElementsOfType<CircularProgressIndicator>().size(), 1u);
    futures.back().fail(std::make_exception_ptr(std::runtime_error("down")));
    host.pump();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_FALSE(built[0]);
    EXPECT_EQ(textsOn(host), (std::vector<QString>{u"加载失败，重试一次?"_s}));
    host.image().save(QDir::temp().filePath(u"norm_future_failed.png"_s));

    host.tap({150, 150});
    host.pump();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(textsOn(host), (std::vector<QString>{u"请稍候..."_s}));
    futures.back().complete(42);
    host.pump();
    EXPECT_EQ(textsOn(host), (std::vector<QString>{u"42"_s}));
    // An ordinary rebuild asks for nothing.
    host.pump(16ms);
    EXPECT_EQ(asked, 2);
}

TEST(SafeAreaNorm, InsideAnotherSafeAreaAddsNoInset) {
    OffscreenHost host{{200, 200}};
    host.setMediaQueryData({.size = {200, 200}, .padding = EdgeInsets::only(0, 20)});
    const KeyRef inner = valueKey(u"inner"_s);
    host.setRoot(make<SafeAreaNorm>({.child = make<SafeAreaNorm>({.child = make<SizedBox>({.key = inner})})}));
    EXPECT_EQ(host.globalRect(inner).top, 20);
    host.setRoot(
        make<SafeArea>({.bottom = false, .child = make<SafeAreaNorm>({.child = make<SizedBox>({.key = inner})})}));
    EXPECT_EQ(host.globalRect(inner).top, 20);
}

TEST(IconText, ShowsWhatItIsGiven) {
    OffscreenHost host{{300, 100}};
    const WidgetRef icon = make<Icon>({.icon = IconData::material(0xe5cd)});
    host.setRoot(make<Align>({.child = make<IconText>({.text = u""_s, .icon = icon})}));
    EXPECT_EQ(host.findElementsOfType<Icon>().size(), 1u);
    EXPECT_TRUE(textsOn(host).empty());
    host.setRoot(make<Align>({.child = make<IconText>({.text = u"门店"_s})}));
    ASSERT_EQ(textsOn(host), (std::vector<QString>{u"门店"_s}));
    EXPECT_TRUE(host.findElementsOfType<Icon>().empty());
    host.setRoot(make<Align>({.child = make<IconText>({.text = u"门店"_s, .icon = icon})}));
    EXPECT_EQ(host.findElementsOfType<Icon>().size(), 1u);
    EXPECT_TRUE(host.errors().empty());
}

// Counts how often its state starts.
struct CountedPageProps {
    KeyRef key{};
    int* starts = nullptr;
};
class CountedPage : public PropsWidget<StatefulWidget, CountedPageProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};
class CountedPageState : public StateOf<CountedPage> {
public:
    void initState() override { ++*widget().props.starts; }
    WidgetRef build(BuildContext&) override { return make<SizedBox>({.height = 300}); }
};
std::unique_ptr<State> CountedPage::createState() const {
    return std::make_unique<CountedPageState>();
}

TEST(TabKeepAlive, APageScrolledOutOfSightKeepsItsState) {
    for (bool kept : {false, true}) {
        OffscreenHost host{{200, 300}};
        int starts = 0;
        auto controller = std::make_shared<ScrollController>();
        host.setRoot(make<ListView>({.scroll = {.controller = controller},
                                     .itemExtent = 300,
                                     .itemCount = 30,
                                     .itemBuilder = [&starts, kept](BuildContext&, int index) -> WidgetRef {
                                         if (index != 0) return make<SizedBox>({});
                                         WidgetRef page = make<CountedPage>({.starts = &starts});
                                         return kept ? make<TabKeepAlive>({.child = page}) : page;
                                     }}));
        controller->jumpTo(6000);
        host.pump();
        controller->jumpTo(0);
        host.pump();
        EXPECT_EQ(starts, kept ? 1 : 2);
    }
}

TEST(IconBadgesWidget, CountsUpToNinetyNineAndRecordsItsContext) {
    const struct {
        std::optional<int> count;
        QString shown;
    } cases[] = {{std::nullopt, {}}, {0, {}}, {1, u"1"_s}, {99, u"99"_s}, {100, u"99+"_s}, {1000, u"99+"_s}};
    OffscreenHost host{{200, 200}};
    auto contexts = std::make_shared<std::map<int, BuildContext*>>();
    for (const auto& c : cases) {
        host.setRoot(make<Center>(
            {.child = make<IconBadgesWidget>(
                 {.index = 3, .icon = IconData::material(0xe7f4), .count = c.count, .contexts = contexts})}));
        const auto texts = textsOn(host);
        EXPECT_EQ(texts.empty() ? QString() : texts.front(), c.shown);
        EXPECT_EQ(contexts->count(3), 1u);
    }
    host.image().save(QDir::temp().filePath(u"norm_badge.png"_s));
}

} // namespace
