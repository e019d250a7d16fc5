/*
 * Checks the barcode and QR views by comparing pixels with the symbol tables and by having ZXing
 * read the rendered image back. The Code128 tests first settle the tables and the check symbol
 * without drawing; the view tests then build on those tables to predict single modules. Text that
 * cannot be encoded must come back as a message in a callback or in the print log. That log is
 * shared by the tests, so both fixtures clear it before each one.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/material/Progress.h"
#include "kit/widgets/Basic.h"
#include "norm/BarCodeImage.h"
#include "norm/QrImageView.h"
#include "norm/TqNorm.h"

#include <ZXing/ReadBarcode.h>

#include <QtCore/QDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

QString readCode(const QImage& image, ZXing::BarcodeFormat format, std::string* level = nullptr) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into grey, which must stay alive until the read is done. The stride is
    // passed because QImage pads its rows to four bytes: a row 1402 pixels wide takes 1404.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // A marker instead of an error, so a failed read shows up as a plain mismatch in the caller's
    // comparison; level is then left untouched.
    if (!result.isValid()) return u"<unread>"_s;
    if (level) *level = result.ecLevel();
    return QString::fromStdString(result.text());
}

// The 1 and 0 modules of a symbol pattern, highest bit first.
std::vector<bool> modulesOf(int pattern, int count) {
    std::vector<bool> out;
    for (int m = count - 1; m >= 0; --m)
        out.push_back((pattern >> m) & 1);
    return out;
}

TEST(Code128, EverySymbolIsThreeBarsAndThreeSpacesInElevenModules) {
    EXPECT_EQ(code128::kSymbols[0], 1740);
    EXPECT_EQ(code128::kSymbols[code128::kStartB], 1680);
    for (std::size_t v = 0; v < code128::kSymbols.size(); ++v) {
        const auto modules = modulesOf(code128::kSymbols[v], 11);
        // Counts stretches of equal modules. 1740 is 11011001100 in binary, which splits into 11,
        // 0, 11, 00, 11, 00: six runs. Starting dark and ending light makes them three bars and
        // three spaces, and keeps the bars of neighbouring symbols apart.
        int runs = 0;
        for (std::size_t i = 0; i < modules.size(); ++i)
            runs += (i == 0 || modules[i] != modules[i - 1]) ? 1 : 0;
        EXPECT_TRUE(modules.front() && !modules.back()) << "value " << v;
        EXPECT_EQ(runs, 6) << "value " << v;
    }
}

TEST(Code128, CheckSymbolOfKnownStrings) {
    // (104 + sum of value × position) mod 103, with value = character code − 32, worked out by hand.
    const struct {
        QString data;
        int check;
    } cases[] = {
        {u""_s, 1},       // 104
        {u"0"_s, 17},     // 104 + 16
        {u"AB"_s, 102},   // 104 + 33 + 34×2 = 205
        {u"Hello"_s, 76}, // 104 + 40 + 69×2 + 76×3 + 76×4 + 79×5 = 1209
        {u"'\\"_s, 25},   // 104 + 7 + 60×2 = 231
    };
    for (const auto& c : cases) {
        std::vector<int> values;
        // Only the data values are passed; checkSymbol adds the start symbol's 104 itself. "0"
        // gives the single value 16, and 104 + 16 = 120 leaves 17.
        for (QChar ch : c.data)
            values.push_back(*code128::valueB(ch));
        EXPECT_EQ(code128::checkSymbol(values), c.check) << c.data.toStdString();
    }
    EXPECT_EQ(code128::valueB(u'\''), 7);
    EXPECT_EQ(code128::valueB(u'\\'), 60);
    EXPECT_FALSE(code128::valueB(u'\t'));
    EXPECT_FALSE(code128::valueB(QChar(0x2026)));
}

class BarcodeViewTest : public ::testing::Test {
protected:
    void SetUp() override { TqNorm::clearPrintLog(); }
    // Module i of the row at y, read from the middle of the module.
    bool darkAt(double lineWidth, int module, double y) {
        // Module 3 at width 2 is read at x = 7, one pixel from either edge of the module.
        return host.pixel((module + 0.5) * lineWidth, y).lightness() < 128;
    }
    OffscreenHost host{{400, 200}};
};

TEST_F(BarcodeViewTest, DrawsStartDataCheckAndStopModuleByModule) {
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(), .child = TqNorm::showBarcode(u"0"_s, 50, {}, 2)}));
    const auto boxes = host.findElementsOfType<BarCodeImage>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(static_cast<RenderBox*>(boxes[0]->findRenderObject())->size(), (Size{92, 50}));

    std::vector<bool> expected = modulesOf(code128::kSymbols[104], 11);
    // 16 is the value of "0" and 17 its check symbol. With the start symbol that makes three times
    // 11 modules, plus 13 for the stop: 46 modules, or 92 pixels at width 2.
    for (int v : {16, 17}) {
        auto m = modulesOf(code128::kSymbols[std::size_t(v)], 11);
        expected.insert(expected.end(), m.begin(), m.end());
    }
    auto stop = modulesOf(code128::kStop, 13);
    expected.insert(expected.end(), stop.begin(), stop.end());
    ASSERT_EQ(expected.size(), 46u);
    for (int m = 0; m < 46; ++m)
        EXPECT_EQ(darkAt(2, m, 49), expected[std::size_t(m)]) << "module " << m;
}

TEST_F(BarcodeViewTest, TextStandsUnderBarsOfEightyFivePercent) {
    for (bool withText : {false, true}) {
        host.setRoot(make<Container>({.alignment = Alignment::topLeft(),
                                      .color = Colors::white,
                                      .child = TqNorm::showBarcode(u"0"_s, 100, {}, 2, withText)}));
        // Module 0 is a bar of the start symbol, left of the centred text.
        EXPECT_TRUE(darkAt(2, 0, 84));
        // With text the bars end at 85 of 100, so y 84 is still dark and y 95 is not; without text
        // they use the full height.
        EXPECT_EQ(darkAt(2, 0, 95), !withText);
    }
    host.image().save(QDir::temp().filePath(u"norm_barcode_text.png"_s));
}

TEST_F(BarcodeViewTest, ACharacterOutsideCodeSetBStopsTheDrawingAndIsReported) {
    QStringList errors;
    host.setRoot(
        make<Container>({.alignment = Alignment::topLeft(),
                         .color = Colors::grey,
                         .child = TqNorm::showBarcode(u"A…B"_s, 50, [&errors](const QString& e) { errors << e; }, 2)}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u"Invalid content for Code128. Please check "_s));
    EXPECT_TRUE(errors[0].endsWith(u" for reference."_s));
    ASSERT_FALSE(TqNorm::printLogList()->empty());
    EXPECT_EQ(TqNorm::printLogList()->front().log.toString(), u"生成一维条码失败->error = "_s + errors[0]);
    // Start B and "A" stay; nothing is drawn after them, so the grey ground shows.
    const auto a = modulesOf(code128::kSymbols[33], 11);
    for (int m = 0; m < 11; ++m)
        EXPECT_EQ(darkAt(2, 11 + m, 25), a[std::size_t(m)]);
    EXPECT_EQ(host.pixel(2 * 30.5, 25), QColor(0x9E, 0x9E, 0x9E));
}

// A running spinner beside the code repaints it every frame and rebuilds keep its value: the failure is reported
// once for each value shown, not once a frame.
TEST_F(BarcodeViewTest, AValueThatCannotBeEncodedIsReportedOncePerValue) {
    QStringList errors;
    auto page = [&errors](const QString& data) {
        return make<Column>(
            {.children = {make<CircularProgressIndicator>({}),
                          TqNorm::showBarcode(data, 50, [&errors](const QString& e) { errors << e; }, 2)}});
    };
    host.setRoot(page(u"A…B"_s));
    for (int frame = 0; frame < 30; ++frame)
        host.pump(std::chrono::milliseconds(16));
    // The same value in a new widget must not report again; only the changed value below may raise
    // the count.
    host.setRoot(page(u"A…B"_s));
    host.pump(std::chrono::milliseconds(16));
    EXPECT_EQ(errors.size(), 1);
    host.setRoot(page(u"C…D"_s));
    for (int frame = 0; frame < 10; ++frame)
        host.pump(std::chrono::milliseconds(16));
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(BarcodeViewTest, AReaderReadsEveryPrintableCharacterBack) {
    host.setSize({1400, 200});
    QString all;
    for (char16_t c = 32; c <= 126; ++c)
        all += QChar(c);
    // The 95 printable characters are split into 48 and 47 so that each code fits the host. 48
    // characters take 50 × 11 + 13 = 563 modules, 1126 pixels at width 2, and 1186 with the
    // padding, which also gives the reader its quiet margin.
    for (const QString& data : {all.left(48), all.mid(48), u"varn-001"_s}) {
        host.setRoot(make<Container>({.padding = EdgeInsets::all(30),
                                      .alignment = Alignment::topLeft(),
                                      .color = Colors::white,
                                      .child = TqNorm::showBarcode(data, 120, {}, 2)}));
        EXPECT_EQ(readCode(host.image(), ZXing::BarcodeFormat::Code128), data);
    }
}

class QrViewTest : public ::testing::Test {
protected:
    void SetUp() override { TqNorm::clearPrintLog(); }
    OffscreenHost host{{400, 400}};
};

TEST_F(QrViewTest, AReaderReadsTheTextBackAtEachLevel) {
    // The Chinese characters make sure that text beyond Latin letters survives the round trip.
    const QString data = u"https://example.com/varn?id=42&名称=门店"_s;
    const struct {
        int indicator;
        std::string level;
    } levels[] = {{qrLevel::L, "L"}, {qrLevel::M, "M"}, {qrLevel::Q, "Q"}, {qrLevel::H, "H"}};
    for (const auto& l : levels) {
        host.setRoot(make<Center>({.child = TqNorm::showQRcode(data, 0xFFFFFFFF, l.indicator, 0xFF000000, {}, 300)}));
        std::string level;
        EXPECT_EQ(readCode(host.image(), ZXing::BarcodeFormat::QRCode, &level), data) << l.level;
        EXPECT_EQ(level, l.level);
    }
    host.image().save(QDir::temp().filePath(u"norm_qr_h.png"_s));
}

TEST_F(QrViewTest, PadsByTenAndColoursOnlyTheFinderPatterns) {
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(),
                              .child = TqNorm::showQRcode(u"varn"_s, 0xFFFFFFFF, qrLevel::L, 0xFFF44336, {}, 210)}));
    host.image().save(QDir::temp().filePath(u"norm_qr_eyes.png"_s));
    const QrMatrix m = *encodeQr(u"varn"_s, qrLevel::L, -1).matrix;
    ASSERT_EQ(m.width, 21); // version 1
    // Padding of 10 on both sides leaves 190 of the 210 pixels for 21 modules, about 9.05 each.
    // Module (0, 0) is therefore sampled near 14.5.
    const double module = 190.0 / 21;
    const auto at = [&](int x, int y) { return host.pixel(10 + (x + 0.5) * module, 10 + (y + 0.5) * module); };
    EXPECT_EQ(host.pixel(5, 5), QColor(Qt::white));
    EXPECT_EQ(host.pixel(205, 100), QColor(Qt::white));
    EXPECT_EQ(at(0, 0), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(at(20, 0), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(at(0, 20), QColor(0xF4, 0x43, 0x36));
    int dataModules = 0;
    for (int y = 0; y < m.width; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.dark(x, y) && !m.inFinder(x, y)) {
                ++dataModules;
                EXPECT_EQ(at(x, y), QColor(Qt::black)) << x << "," << y;
            }
    // Without this the loop could pass by never finding a dark module outside the finder patterns.
    EXPECT_GT(dataModules, 0);
}

TEST_F(QrViewTest, VersionIsKeptOrTheDataIsRefused) {
    // A QR code of version v is 17 + 4v modules wide, so version 5 gives 37. −1 lets the encoder
    // choose, and this short text fits version 1. A fixed version is not raised to make room: 200
    // characters at level H are refused in version 2. Version 41 is past the standard's last, 40.
    EXPECT_EQ(encodeQr(u"varn"_s, qrLevel::M, 5).matrix->width, 37);
    EXPECT_EQ(encodeQr(u"varn"_s, qrLevel::M, -1).matrix->version, 1);
    const QrEncodeResult tooLong = encodeQr(QString(200, u'x'), qrLevel::H, 2);
    EXPECT_FALSE(tooLong.matrix);
    EXPECT_FALSE(tooLong.error.isEmpty());
    EXPECT_FALSE(encodeQr(u"varn"_s, qrLevel::M, 41).matrix);

    host.setRoot(make<Center>(
        {.child = TqNorm::showQRcode(QString(200, u'x'), 0xFFFFFFFF, qrLevel::H, 0xFF000000, {}, 200, 2)}));
    // The refusal must not surface as an error of the host; it goes to the print log instead.
    EXPECT_TRUE(host.errors().empty());
    ASSERT_FALSE(TqNorm::printLogList()->empty());
    EXPECT_TRUE(TqNorm::printLogList()->front().log.toString().startsWith(u"生成二维码失败->error = "_s));
}

} // namespace
