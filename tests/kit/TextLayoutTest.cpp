#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/text/FontLibrary.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

#include <QtCore/QFile>

#include <cmath>
#include <cstdlib>

#include "support/NamedCase.h"
#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

using testing_support::PrintTo;

// Qt keeps advances in 1/64 px, so an em of 20 px may come out a few 64ths short.
constexpr double kUnit = 0.1;

// Returns a painter that is already laid out, with a minimum width of 0, so that its width follows
// the text and not maxWidth. An empty maxLines sets no limit on the lines; ellipsis = false passes
// no ellipsis string at all, not an empty one.
TextPainter laidOut(const QString& text, double size, double maxWidth, std::optional<int> maxLines = {},
                    bool ellipsis = false, QString family = u"Segoe UI"_s) {
    TextPainter p({.text = TextSpan{.text = text, .style = TextStyle{.fontSize = size, .fontFamily = family}},
                   .maxLines = maxLines,
                   .ellipsis = ellipsis ? std::optional<QString>(u"\u2026"_s) : std::nullopt});
    p.layout(0, maxWidth);
    return p;
}

// Resolving gives an ordered list of families. The document fonts and an unknown name are checked
// by the last entry, the fallback, so a more specific face may come before it. The icon families
// are checked by the first entry, since their glyphs must come from that face and not from a
// fallback.
TEST(Fonts, documentFamiliesResolveToInstalledFaces) {
    auto& lib = FontLibrary::instance();
    EXPECT_TRUE(lib.missing().isEmpty()) << lib.missing().join(u',').toStdString();
    for (const QString& name : {u"Segoe UI"_s, u"Roboto"_s, u"AlibabaSans"_s, u"NoSuchFace"_s})
        EXPECT_EQ(lib.resolve({name}).last(), FontLibrary::kSans) << name.toStdString();
    EXPECT_EQ(lib.resolve({u"MaterialIcons"_s}).first(), FontLibrary::kMaterialIcons);
    EXPECT_EQ(lib.resolve({u"FontAwesomeBrands"_s}).first(), FontLibrary::kFontAwesomeBrands);
    // Unknown names never reach the machine's own fonts.
    EXPECT_EQ(lib.resolve({u"DejaVu Sans"_s}), QStringList{FontLibrary::kSans});
}

// A bundled face is loaded when a text first asks for its family, not all of them at start: each CJK collection
// costs tens of milliseconds. Run in a fresh process of its own, whose library has served no text yet.
TEST(Fonts, aFamilyIsLoadedWhenATextFirstAsksForIt) {
    // The threadsafe style starts the test binary again for the child instead of only forking. A
    // plain fork would inherit the faces that earlier tests loaded, and the first check would then
    // fail depending on test order.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child do not reach the parent, so each step adds 0 or 1 to
    // wrong and the sum becomes the exit code: 0 passes, 2 means two steps failed. The steps build
    // on each other: nothing is loaded, then the sans face alone, then the serif face as well,
    // while the icon face stays unloaded throughout.
    EXPECT_EXIT(
        {
            auto& lib = FontLibrary::instance();
            int wrong = 0;
            wrong += lib.isLoaded(FontLibrary::kSans) || lib.isLoaded(FontLibrary::kSerif) ||
                     lib.isLoaded(FontLibrary::kMaterialIcons);
            lib.resolve({u"Arial"_s});
            wrong += !lib.isLoaded(FontLibrary::kSans) || lib.isLoaded(FontLibrary::kSerif) ||
                     lib.isLoaded(FontLibrary::kMaterialIcons);
            lib.resolve({u"serif"_s}, 700);
            wrong += !lib.isLoaded(FontLibrary::kSerif) || lib.isLoaded(FontLibrary::kMaterialIcons);
            // Text of the face measures as before: an ideograph is one em wide.
            TextPainter p({.text = TextSpan{.text = u"报"_s, .style = TextStyle{.fontSize = 20}}});
            p.layout(0, TextPainter::kInfinity);
            wrong += std::abs(p.width() - 20) > kUnit;
            std::exit(wrong);
        },
        ::testing::ExitedWithCode(0), "");
}

// Four ideographs at 20 px give 4 * 20 = 80 px, and one line is 1.448 * 20 = 28.96 px high.
TEST(TextMeasure, cjkAndLatinWidthsAreShapedAndStable) {
    // Ideographs of the CJK face are one em wide; a line is the face's ascent plus descent (1.448 em).
    const TextPainter cjk = laidOut(u"报表列宽"_s, 20, TextPainter::kInfinity);
    EXPECT_NEAR(cjk.width(), 80, kUnit);
    EXPECT_NEAR(cjk.height(), 28.96, 0.05);
    // Both requested families fall back to the same face, so the two widths must be equal to the
    // last bit and not just close. The range of 60 to 90 px only guards against unshaped or
    // missing glyphs.
    const TextPainter latin = laidOut(u"Report 2024"_s, 14, TextPainter::kInfinity);
    const TextPainter again = laidOut(u"Report 2024"_s, 14, TextPainter::kInfinity, {}, false, u"Roboto"_s);
    EXPECT_GT(latin.width(), 60);
    EXPECT_LT(latin.width(), 90);
    EXPECT_DOUBLE_EQ(latin.width(), again.width());
    // The two ideographs take 2 * 14 = 28 px and the Latin part, with its leading space, as much
    // as it takes alone. The tolerance is wider than kUnit because the line is put together from
    // separately rounded runs.
    const TextPainter mixed = laidOut(u"合计 Total"_s, 14, TextPainter::kInfinity);
    EXPECT_NEAR(mixed.width(), 28 + laidOut(u" Total"_s, 14, TextPainter::kInfinity).width(), 0.5);
    // Without a width limit nothing wraps, so the width is already the widest the text can use.
    EXPECT_DOUBLE_EQ(mixed.maxIntrinsicWidth(), mixed.width());
}

// One text with its limits and the layout expected from it. Every case is set at 20 px, so a
// maxWidth of 100 holds five ideographs a line.
struct BreakCase {
    const char* name;
    QString text;
    double maxWidth;
    std::optional<int> maxLines;
    bool ellipsis;
    // Lines left after the cut, not the number the whole text would need.
    int lines;
    // True when text was left over after maxLines, whether or not an ellipsis marks the cut.
    bool exceeded;
    // A cut without an ellipsis leaves the painter's plain text whole; a cut with one shortens it
    // and adds the ellipsis.
    QString shown;
};

class LineBreaking : public testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaking, breaksAndCuts) {
    const auto& c = GetParam();
    const TextPainter p = laidOut(c.text, 20, c.maxWidth, c.maxLines, c.ellipsis);
    EXPECT_EQ(int(p.computeLineMetrics().size()), c.lines) << c.name;
    EXPECT_EQ(p.didExceedMaxLines(), c.exceeded) << c.name;
    EXPECT_EQ(p.plainText(), c.shown) << c.name;
    // The painter's own width must keep within the limit exactly, while a single line may exceed
    // it by 0.01 px of rounding.
    EXPECT_LE(p.width(), c.maxWidth) << c.name;
    for (const auto& m : p.computeLineMetrics())
        EXPECT_LE(m.width, c.maxWidth + 0.01) << c.name;
}

// An ellipsis takes up room on the last line. Ten ideographs on one line of five columns keep four
// and the ellipsis; with two lines the first keeps five and the second four, nine in all. The
// surrogate case has characters of two QChars each after the fourth column: the cut must drop such
// a pair whole, as half of one would be an invalid string. Cases are named by index because gtest
// takes only letters, digits and underscores in names; the readable name goes into the failure
// message.
INSTANTIATE_TEST_SUITE_P(
    Text, LineBreaking,
    testing::Values(BreakCase{"ten ideographs in five columns",
                              u"一二三四五六七八九十"_s,
                              100,
                              {},
                              false,
                              2,
                              false,
                              u"一二三四五六七八九十"_s},
                    BreakCase{"hard break", u"一二\n三"_s, 100, {}, false, 2, false, u"一二\n三"_s},
                    BreakCase{"max lines cut", u"一二三四五六七八九十"_s, 100, 1, false, 1, true,
                              u"一二三四五六七八九十"_s},
                    BreakCase{"ellipsis makes room", u"一二三四五六七八九十"_s, 100, 1, true, 1, true, u"一二三四…"_s},
                    BreakCase{"ellipsis on the second line", u"一二三四五六七八九十一二"_s, 100, 2, true, 2, true,
                              u"一二三四五六七八九…"_s},
                    BreakCase{"ellipsis keeps surrogate pairs whole", u"一二三四\U00020000\U00020001\U00020002"_s, 100,
                              1, true, 1, true, u"一二三四…"_s},
                    BreakCase{"short text needs no ellipsis", u"一二"_s, 100, 1, true, 1, false, u"一二"_s}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A word thousands of letters long, which is broken anywhere to keep breaking linear, fills its lines as a short
// word too long for a line does.
TEST(TextMeasure, anOverlongWordFillsEachLineAsAShortOneDoes) {
    // Lays out a word of so many letters in 100 px and returns the number of letters on each line,
    // taken from the line's start and end offsets.
    auto perLine = [](qsizetype letters) {
        const TextPainter p = laidOut(QString(letters, u'x'), 20, 100);
        std::vector<int> counts;
        for (const auto& m : p.computeLineMetrics()) {
            EXPECT_LE(m.width, 100.01);
            counts.push_back(m.end - m.start);
        }
        return counts;
    };
    const std::vector<int> shortWord = perLine(40);
    const std::vector<int> longWord = perLine(4000);
    // Three lines or more ensure that the first one was filled by wrapping and is no short
    // remainder. The assertion also stops the test before front() could be called on an empty
    // vector.
    ASSERT_GE(shortWord.size(), 3u);
    const int full = shortWord.front();
    // Division rounded up: if 9 letters fit on a line, (4000 + 8) / 9 gives 445 lines, the last
    // with the 4 letters left over.
    EXPECT_EQ(longWord.size(), std::size_t((4000 + full - 1) / full));
    // The last line is left out because it may hold fewer letters. An assertion is used so that
    // one wrong break does not print hundreds of failures.
    for (std::size_t i = 0; i + 1 < longWord.size(); ++i)
        ASSERT_EQ(longWord[i], full) << "line " << i;
}

// Seven ideographs in five columns make the lines [0,5) and [5,7). Offset 2 is thus 40 px into the
// first line, and offset 6 is 20 px into the second, which starts below 28 px.
TEST(TextMeasure, caretOffsetsAndBoxesRoundTrip) {
    const TextPainter p = laidOut(u"一二三四五六七"_s, 20, 100);
    EXPECT_NEAR(p.getOffsetForCaret({2}).dx, 40, kUnit);
    EXPECT_EQ(p.getOffsetForCaret({2}).dy, 0);
    EXPECT_NEAR(p.getOffsetForCaret({6}).dx, 20, kUnit);
    EXPECT_GT(p.getOffsetForCaret({6}).dy, 28);
    // The points lie 1 px to the right of the carets for 2 and 6, so the nearest caret must lead
    // back to the same offsets.
    EXPECT_EQ(p.getPositionForOffset({41, 5}).offset, 2);
    EXPECT_EQ(p.getPositionForOffset({21, 35}).offset, 6);
    // A range across a wrap gives one box a line: offsets 3 and 4 cover 60 to 100 px on the first
    // line, 5 and 6 cover 0 to 40 px on the second.
    const auto boxes = p.getBoxesForRange(3, 7);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].rect.left, 60, kUnit);
    EXPECT_NEAR(boxes[0].rect.right, 100, kUnit);
    EXPECT_NEAR(boxes[1].rect.right, 40, kUnit);
}

TEST(TextMeasure, alignmentPlacesLinesInTheWidth) {
    // The text is 40 px wide in 100 px, which leaves 60 px: none of it goes before the line for
    // left, half for center and all for right. With no direction set, start and end act as left
    // and right.
    for (auto [align, left] : {std::pair{TextAlign::left, 0.0},
                               {TextAlign::center, 30.0},
                               {TextAlign::right, 60.0},
                               {TextAlign::start, 0.0},
                               {TextAlign::end, 60.0}}) {
        TextPainter p({.text = TextSpan{.text = u"一二"_s, .style = TextStyle{.fontSize = 20}}, .textAlign = align});
        // The minimum width has to be 100 as well; with a minimum of 0 the paragraph could shrink
        // to its 40 px and leave no room to align in.
        p.layout(100, 100);
        EXPECT_NEAR(p.computeLineMetrics()[0].left, left, kUnit) << int(align);
    }
}

// The height is a multiple of the font size and replaces the face's own line height: 2 lines * 10
// px * 2 = 40 px, where the face alone would give 28.96. The scale factor multiplies the font
// size, so a 10 px ideograph becomes 20 px wide.
TEST(TextMeasure, lineHeightFollowsTheStyle) {
    TextPainter p({.text = TextSpan{.text = u"一\n二"_s, .style = TextStyle{.fontSize = 10, .height = 2}}});
    p.layout();
    EXPECT_NEAR(p.height(), 40, 0.01);
    TextPainter scaled({.text = TextSpan{.text = u"一"_s, .style = TextStyle{.fontSize = 10}}, .textScaleFactor = 2});
    scaled.layout();
    EXPECT_NEAR(scaled.width(), 20, kUnit);
}

// Keys by which the tests find a widget's box after layout. Each test has a host of its own, so
// the same key can be used again, as the icon tests do with kText.
const KeyRef kText = valueKey(u"text"_s);
const KeyRef kInline = valueKey(u"inline"_s);

// The font size comes from the parent span and the colours from the children, so the test also
// covers how styles are inherited. Each square has an advance of 40 px, which puts x = 20 and x =
// 60 in the middle of the first and the second.
TEST(TextView, spansPaintInTheirColours) {
    OffscreenHost host({200, 60});
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<RichText>(
             {.key = kText,
              .text = TextSpan{.style = TextStyle{.fontSize = 40},
                               .children = {TextSpan{.text = u"■"_s, .style = TextStyle{.color = Colors::red}},
                                            TextSpan{.text = u"■"_s,
                                                     .style = TextStyle{.color = Colors::blue,
                                                                        .backgroundColor = Colors::green}}}}})}));
    const Rect r = host.globalRect(kText);
    EXPECT_NEAR(r.width(), 80, kUnit);
    EXPECT_EQ(host.pixel(20, r.height() / 2), Colors::red.toQColor());
    EXPECT_EQ(host.pixel(60, r.height() / 2), Colors::blue.toQColor());
    // This corner of the second span lies outside the square's ink but inside its line box, so the
    // background shows there.
    EXPECT_EQ(host.pixel(41, 1), Colors::green.toQColor());
}

TEST(TextView, inlineWidgetSitsInTheLine) {
    OffscreenHost host({200, 100});
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<RichText>(
             {.key = kText,
              .text = TextSpan{
                  .text = u"一二"_s,
                  .style = TextStyle{.fontSize = 20},
                  .children = {WidgetSpan{.alignment = PlaceholderAlignment::middle,
                                          .child = make<SizedBox>({.key = kInline, .width = 30, .height = 50})},
                               TextSpan{.text = u"三"_s}}}})}));
    // A span's own text comes before its children, so the box starts after two ideographs at 40 px
    // and the line is 40 + 30 + 20 = 90 px wide. The box is taller than the 28.96 px of text, so
    // it sets the height of the line and starts at its top.
    const Rect box = host.globalRect(kInline);
    EXPECT_NEAR(box.left, 40, kUnit);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.size(), (Size{30, 50}));
    EXPECT_NEAR(host.sizeOf(kText).width, 90, kUnit);
    EXPECT_DOUBLE_EQ(host.sizeOf(kText).height, 50);
    EXPECT_TRUE(host.errors().empty());
}

// A box alone on its line, centred on the middle of its style's letters: beside text of that style on a common
// baseline, it stands level with the text's line.
TEST(TextView, aMiddleInlineWidgetAloneOnItsLineCentresOnTheLettersBesideIt) {
    OffscreenHost host({200, 100});
    const TextStyle style{.fontSize = 20};
    const KeyRef label = valueKey(u"label"_s);
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<Row>(
             {.mainAxisSize = MainAxisSize::min,
              .crossAxisAlignment = CrossAxisAlignment::baseline,
              .textBaseline = TextBaseline::alphabetic,
              .children = {make<RichText>({.text = TextSpan{.style = style,
                                                            .children = {WidgetSpan{
                                                                .alignment = PlaceholderAlignment::middle,
                                                                .child = make<SizedBox>(
                                                                    {.key = kInline, .width = 16, .height = 16})}}}}),
                           make<RichText>({.key = label, .text = TextSpan{.text = u"Ab"_s, .style = style}})}})}));
    // The row lines both paragraphs up by their baselines. The centres can agree only if the
    // paragraph without letters still reports a baseline that fits its style.
    const Rect box = host.globalRect(kInline), text = host.globalRect(label);
    EXPECT_EQ(box.size(), (Size{16, 16}));
    EXPECT_NEAR(box.center().dy, text.center().dy, 0.5);
    EXPECT_TRUE(host.errors().empty());
}

// The paragraph sets no size itself. One line of 28.96 px shows both that the inherited 20 px
// arrived and that the limit of one line holds, as ten ideographs would otherwise take two lines
// and 57.92 px.
TEST(TextView, defaultStyleAndMaxLinesReachText) {
    OffscreenHost host({100, 100});
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(),
                              .child = make<DefaultTextStyle>(
                                  {.style = TextStyle{.fontSize = 20},
                                   .child = make<SizedBox>({.width = 100,
                                                            .child = make<Text>({.key = kText,
                                                                                 .data = u"一二三四五六七八九十"_s,
                                                                                 .overflow = TextOverflow::ellipsis,
                                                                                 .maxLines = 1})})})}));
    EXPECT_NEAR(host.sizeOf(kText).height, 28.96, 0.05);
}

TEST(TextView, textPartlyInsideTheClipPaints) {
    // A red square 40 px large whose paragraph starts below, or ends above, the clip: the part inside shows.
    struct Case {
        const char* name;
        double top;
        int y;
    };
    // At 40 px a line is 57.92 px high. From a top of 40 only the first 20 px fit in the 60 px
    // view, and y = 56 samples them; from -30 the paragraph ends near 28, and y = 8 is 38 px down
    // in it. Painting must not be skipped because part of the paragraph is outside.
    for (const Case& k : {Case{"starts below the clip's middle", 40, 56}, Case{"ends in the clip", -30, 8}}) {
        OffscreenHost host({200, 60});
        host.setRoot(make<ClipRect>(
            {.child = make<Stack>(
                 {.children = {make<Positioned>(
                      {.left = 0,
                       .top = k.top,
                       .child = make<RichText>(
                           {.text = TextSpan{.text = u"■"_s,
                                             .style = TextStyle{.color = Colors::red, .fontSize = 40}}})})}})}));
        EXPECT_EQ(host.pixel(20, k.y), Colors::red.toQColor()) << k.name;
    }
}

// The builder listens to tick alone and reads data when it runs, so the test decides when a
// rebuild happens and whether the text has changed by then.
TEST(TextView, rebuildWithTheSameTextKeepsItsLayout) {
    auto data = std::make_shared<ValueNotifier<QString>>(u"合计"_s);
    auto tick = std::make_shared<ValueNotifier<int>>(0);
    OffscreenHost host({200, 60});
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<ValueListenableBuilder<int>>(
             {.valueListenable = tick, .builder = [data](BuildContext&, const int&, const WidgetRef&) {
                  return make<Text>({.key = kText, .data = data->value(), .style = TextStyle{.fontSize = 20}});
              }})}));
    const double width = host.sizeOf(kText).width;
    auto& stats = host.binding().pipelineOwner().stats();
    // Cleared after the first layout, so that only the work caused by the rebuilds is counted.
    stats = {};
    tick->setValue(1);
    host.pump();
    EXPECT_EQ(stats.layouts, 0) << "the same text is not laid out again";
    // Setting data rebuilds nothing by itself; the tick after it does. Four ideographs instead of
    // two then double the width.
    data->setValue(u"合计金额"_s);
    tick->setValue(2);
    host.pump();
    EXPECT_GT(stats.layouts, 0);
    EXPECT_NEAR(host.sizeOf(kText).width, 2 * width, kUnit);
}

} // namespace

namespace {

struct IconCase {
    const char* name;
    IconData icon;
};

// Red pixels of an icon painted 48 px large; the icon's box must be its size.
int iconInk(const IconData& icon) {
    OffscreenHost host({64, 64});
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(),
                              .child = make<IconTheme>({.data = {.size = 48, .color = Colors::red},
                                                        .child = make<Icon>({.key = kText, .icon = icon})})}));
    // A wrong size gives -1, which is below any real count.
    if (host.sizeOf(kText) != Size{48, 48}) return -1;
    const QImage img = host.image();
    int ink = 0;
    // Only pixels of the exact colour count. Blended edge pixels are left out, so thin strokes
    // give less ink than their outline suggests.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (img.pixelColor(x, y) == Colors::red.toQColor()) ++ink;
    return ink;
}

class IconGlyph : public testing::TestWithParam<IconCase> {};

// Each icon font draws its glyph (the text face has none of these code points, so ink proves the font).
TEST_P(IconGlyph, paintsFromItsFont) {
    EXPECT_GT(iconInk(GetParam().icon), 100) << GetParam().name;
}

TEST(Icons, solidAndRegularFacesOfOneFamilyDiffer) {
    // The code point is the same in both calls, so the difference in ink can come only from the
    // chosen face. The margin of 100 pixels keeps edge rounding from deciding the result.
    EXPECT_GT(iconInk(IconData::fontAwesomeSolid(0xf0f3)), iconInk(IconData::fontAwesomeRegular(0xf0f3)) + 100);
}

// The outlined and rounded styles draw the same code point with other ink than the filled one.
TEST(Icons, outlinedAndRoundedMaterialStylesDiffer) {
    const int filled = iconInk(IconData::material(0xe88a));
    const int outlined = iconInk(IconData::materialOutlined(0xe88a));
    const int rounded = iconInk(IconData::materialRounded(0xe88a));
    // Checked before the comparison below, because a glyph that is missing and paints nothing
    // would also have less ink than the filled one.
    EXPECT_GT(outlined, 50);
    EXPECT_GT(rounded, 50);
    EXPECT_LT(outlined, filled) << "an outline covers less than the filled glyph";
    EXPECT_NE(rounded, filled);
}

// An icon font loaded from bytes at run time answers to the name it was loaded under.
TEST(Icons, fontLoadedFromBytesDrawsItsGlyphs) {
    // The font is read from where the system package puts it and not from the bundled fonts, so
    // the test fails on a machine without that package.
    QFile file(u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "scripts/setup installs the Material icon font";
    // The result is empty when the bytes cannot be used as a font, as the last check shows, so it
    // is tested before it is dereferenced.
    const auto family = FontLibrary::instance().loadFontData(u"ShopIcons"_s, file.readAll());
    ASSERT_TRUE(family);
    EXPECT_TRUE(FontLibrary::instance().isLoaded(*family));
    // The icon asks for the family by the name given at loading, not by the name stored in the
    // font.
    EXPECT_GT(iconInk(IconData{0xe88a, u"ShopIcons"_s}), 50);
    EXPECT_FALSE(FontLibrary::instance().loadFontData(u"Broken"_s, "not a font"));
}

INSTANTIATE_TEST_SUITE_P(Icons, IconGlyph,
                         testing::Values(IconCase{"material home", IconData::material(0xe88a)},
                                         IconCase{"font awesome solid user", IconData::fontAwesomeSolid(0xf007)},
                                         IconCase{"font awesome regular bell", IconData::fontAwesomeRegular(0xf0f3)},
                                         IconCase{"font awesome brands github", IconData::fontAwesomeBrands(0xf09b)}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
