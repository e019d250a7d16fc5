/*
 * Checks rich text from the outside: ink on the rendered image, text on the clipboard, the cursor
 * the mouse tracker reports and the values a merged style ends up with. Two of the tests feed the
 * same two-part span to different widgets, one selectable and one plain, and each test builds its
 * own offscreen host. The last test needs the host only for its blending half; its style checks
 * work on plain values.
 */
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/SelectableText.h"
#include "kit/widgets/Text.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

const KeyRef kRich = valueKey(u"rich"_s);

// "link" in red with a hand cursor, then " text" in the default style.
InlineSpan linkSpan() {
    // The outer span has no text of its own, so the plain text is its children's joined in order:
    // "link" + " text" gives "link text". The second child sets neither style nor cursor, which
    // leaves it the widget's style and the arrow.
    return TextSpan{.children = {TextSpan{.text = u"link"_s,
                                          .style = TextStyle{.color = Colors::red},
                                          .mouseCursor = MouseCursor::system(Qt::PointingHandCursor)},
                                 TextSpan{.text = u" text"_s}}};
}

TEST(SelectableText, RichSpansShowTheirStylesAndSelectAsPlainText) {
    OffscreenHost host({300, 100});
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>(
             {.width = 250,
              .child = make<SelectableText>({.key = kRich,
                                             .textSpan = linkSpan(),
                                             .style = TextStyle{.color = Colors::black, .fontSize = 20}})})}));
    EditableTextState* editable = nullptr;
    for (Element* e : host.findElementsOfType<EditableText>())
        editable = dynamic_cast<EditableTextState*>(e->stateBase());
    // The cast yields null for a state of another type, so this must stop the test before the
    // pointer is used.
    ASSERT_NE(editable, nullptr);
    EXPECT_EQ(editable->controller().text(), u"link text"_s);
    // Red ink where "link" stands; none in the rest of the line.
    const QImage img = host.image();
    // A white pixel fails the test below on its green and a black one on its red, so only red ink
    // is counted.
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 80) ++red;
    EXPECT_GT(red, 20);
    // Copy takes the current selection, so selecting must come first.
    editable->performAction(TextEditAction::selectAll);
    editable->performAction(TextEditAction::copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"link text"_s);
}

TEST(TextSpan, MouseCursorFollowsTheSpanUnderTheMouse) {
    OffscreenHost host({300, 100});
    host.setRoot(
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<Text>({.key = kRich, .textSpan = linkSpan(), .style = TextStyle{.fontSize = 20}})}));
    const Rect r = host.globalRect(kRich);
    struct Case {
        double x;
        Qt::CursorShape cursor;
    };
    // The third case goes back to the link, so a cursor that changed once and then stuck would
    // fail.
    for (const Case c :
         {Case{5, Qt::PointingHandCursor}, Case{r.width() - 5, Qt::ArrowCursor}, Case{10, Qt::PointingHandCursor}}) {
        SCOPED_TRACE(c.x);
        host.hover({c.x, r.height() / 2});
        EXPECT_EQ(host.services().mouseTracker().cursor(), c.cursor);
    }
}

TEST(TextStyle, BackgroundPaintBlendsAndColoursExcludePaints) {
    OffscreenHost host({200, 60});
    // A yellow field under text whose background darkens with blue: the overlap turns dark (min of the two).
    const TextStyle style{.color = Colors::black,
                          .fontSize = 20,
                          .background = Paint{.color = Color(0xFF0000FF), .blendMode = BlendMode::darken}};
    host.setRoot(make<ColoredBox>({.color = Color(0xFFFFFF00),
                                   .child = make<Align>({.alignment = Alignment::topLeft(),
                                                         .child = make<Text>({.data = u"    "_s, .style = style})})}));
    // Per channel, min(255, 0), min(255, 0) and min(0, 255) are all 0, hence black; painting blue
    // plainly over yellow would give blue. The text is only spaces, so no glyph can darken this
    // pixel.
    EXPECT_EQ(host.pixel(5, 10), QColor(0, 0, 0));
    EXPECT_EQ(host.pixel(150, 40), QColor(255, 255, 0));

    const TextStyle painted{.foreground = Paint{.color = Colors::red}};
    EXPECT_EQ(painted.effectiveColor(), Colors::red);
    // Colour and foreground paint displace each other: whichever the merged-in style sets clears
    // the other, in both directions.
    EXPECT_FALSE(painted.merge(TextStyle{.color = Colors::blue}).foreground);
    EXPECT_FALSE(TextStyle{.color = Colors::blue}.merge(painted).color);
    const TextStyle caps{.fontFeatures = std::vector<FontFeature>{{u"smcp"_s, 1}}};
    EXPECT_EQ(caps.toQFont().capitalization(), QFont::SmallCaps);
}

} // namespace
