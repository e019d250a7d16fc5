/*
 * Loads each of three bundled pictures by asset name into an offscreen host of its own, then
 * checks that no load error was reported, that the laid-out size matches and that one sampled
 * pixel has the expected colour.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/painting/ImageProvider.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Image.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pictures the engine asks for by name come with the program and show at their own size.
TEST(EngineAssets, TheEnginesPicturesComeWithTheProgram) {
    struct Case {
        const char16_t* name;
        kit::Size size;
        // A point inside the picture and the colour it shows there.
        kit::Offset at;
        // Compared exactly, so the sampled point has to lie in a flat area, away from smoothed
        // edges.
        QColor color;
    };
    const Case cases[] = {
        {u"assets/images/varn.png", {200, 200}, {10, 10}, QColor(0x21, 0x96, 0xF3)},
        {u"assets/images/unknown.png", {96, 96}, {18, 48}, QColor(0x9E, 0x9E, 0x9E)},
        {u"assets/images/empty.png", {64, 64}, {32, 46}, QColor(0xEE, 0xEE, 0xEE)},
    };
    const kit::KeyRef key = kit::valueKey(u"asset");
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        // Declared before the host because the error callback held by the widget tree writes to it
        // by reference.
        bool failed = false;
        kit::OffscreenHost host({300, 300});
        // Aligning top left lets the picture take its own size instead of filling the 300 by 300
        // host, and makes picture and host coordinates coincide: the point (18, 48) is read at
        // host pixel (18, 48).
        host.setRoot(
            kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(),
                                   .child = kit::Image::asset(name,
                                                              {.key = key,
                                                               .errorBuilder =
                                                                   [&failed](kit::BuildContext&, const QString&) {
                                                                       failed = true;
                                                                       return kit::SizedBox::shrink();
                                                                   }},
                                                              u"varn"_s)}));
        // Comes after the root is set, since the picture is requested through that tree, and
        // before the frames whose size and pixels are checked.
        kit::ImageCache::instance().flushDecodes();
        host.pumpAndSettle();
        EXPECT_FALSE(failed);
        EXPECT_EQ(host.sizeOf(key), c.size);
        EXPECT_EQ(host.pixel(c.at.dx, c.at.dy), c.color);
    }
}

} // namespace
