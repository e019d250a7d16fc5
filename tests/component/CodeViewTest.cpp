// The code component and the progress ring as a user sees them: codes read back from the screen, the bar code's
// width and its refusal of characters it cannot hold, the ring's value set by scripts.
#include "ComponentScriptStub.h"

#include "component/widget/CircularProgressIndicatorT.h"
#include "engine/ComponentTypeError.h"
#include "kit/material/Progress.h"
#include "norm/QrImageView.h"

#include <QtGui/QPainter>

#include <ZXing/ReadBarcode.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

// Reads a code back from a screenshot. The image is first painted onto white, so transparent areas
// count as light rather than as whatever colour lies under the alpha. ZXing's view only borrows
// the pixels of `grey`, which must therefore outlive the read, and it needs the line stride
// because QImage may pad its rows. With the hints limited to one format, a code of another kind
// comes back as "<unread>", so a match proves the kind as well as the text.
QString readScreenCode(const QImage& image, ZXing::BarcodeFormat format) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : u"<unread>"_s;
}

// `keys` is pasted in before the closing brace, so it must start with a comma. It may repeat a key
// already in the base text: the tests that pass their own width and height count on the later one
// winning.
QString codeDoc(const QString& keys) {
    return uR"({"componentType":"ChooseCodeT","componentId":3,"height":100.0,"width":100.0,"barHeight":90.0,
        "lineWidth":2.0,"withText":false,"fgColor":4278190080,"bkgColor":4294967295,"errorCorrectionLevel":1,
        "version":-1)"_s +
           keys + u"}"_s;
}

} // namespace

TEST(CodeView, ShowsTheDataInTheChosenKind) {
    struct Case {
        const char* what;
        QString keys;
        ZXing::BarcodeFormat format;
        QString reads;
    };
    // Missing data still draws a readable QR code, holding "0". Only "qrCode" selects the QR form;
    // an absent or unknown codeType falls back to Code 128.
    const Case cases[] = {
        {"qr", uR"(,"codeType":"qrCode","data":"https://pay.example/42","width":200.0,"height":200.0)"_s,
         ZXing::BarcodeFormat::QRCode, u"https://pay.example/42"_s},
        {"qr without data", uR"(,"codeType":"qrCode","width":160.0,"height":160.0)"_s, ZXing::BarcodeFormat::QRCode,
         u"0"_s},
        {"bar code", uR"(,"codeType":"barCode","data":"6901234567")"_s, ZXing::BarcodeFormat::Code128, u"6901234567"_s},
        {"no kind draws a bar code", uR"(,"data":"ABC-123")"_s, ZXing::BarcodeFormat::Code128, u"ABC-123"_s},
        {"unknown kind draws a bar code", uR"(,"codeType":"pdf417","data":"ABC")"_s, ZXing::BarcodeFormat::Code128,
         u"ABC"_s},
    };
    for (const auto& c : cases) {
        AppScene scene(codeDoc(c.keys), {400, 300});
        scene.show();
        EXPECT_EQ(readScreenCode(scene.host.image(), c.format), c.reads) << c.what;
    }
}

TEST(CodeView, BarCodeWidthAndRefusedCharacters) {
    AppScene scene(codeDoc(uR"(,"codeType":"barCode","data":"6901234567","componentAlias":"bars")"_s), {400, 300});
    scene.show();
    // 11 modules for each of the ten characters, 35 for start, check and stop; two pixels a module.
    const kit::Rect r = scene.rect(3);
    // 10 * 11 + 35 = 145 modules, times the lineWidth of 2 gives 290. The document's width of 100
    // does not limit the bars, while its height of 100 does set the height.
    EXPECT_DOUBLE_EQ(r.width(), 290);
    EXPECT_DOUBLE_EQ(r.height(), 100);

    AppScene refused(codeDoc(uR"(,"codeType":"barCode","data":"A价B","componentAlias":"bars")"_s), {400, 300});
    // The callback's name is built from the alias "bars". It has to be defined before show(),
    // since the refusal is reported while the component is being shown.
    auto* err = refused.lib->define(u"__bars_errCall"_s);
    refused.show();
    // Stops the test here when nothing was reported, because the next lines index the first call.
    ASSERT_GE(err->calls.size(), 1u);
    EXPECT_TRUE(err->calls[0].args[0].isString());
    EXPECT_FALSE(err->calls[0].args[0].toString().isEmpty());
    EXPECT_EQ(readScreenCode(refused.host.image(), ZXing::BarcodeFormat::Code128), u"<unread>"_s);
}

TEST(CodeView, QrWithoutSizeFillsTheShorterSideInsideThePadding) {
    AppScene scene(codeDoc(uR"(,"codeType":"qrCode","data":"x","width":180.0,"height":120.0,
        "padding":{"top":10,"right":10,"bottom":10,"left":10})"_s));
    scene.show();
    auto views = scene.host.findElementsOfType<QrImageView>();
    ASSERT_EQ(views.size(), 1u);
    // The code is 100 square (the shorter side less the padding), its finder patterns on its own corners.
    const kit::Rect r = scene.rect(3);
    EXPECT_DOUBLE_EQ(r.width(), 180);
    EXPECT_DOUBLE_EQ(r.height(), 120);
    // The code spans 10 to 110 on both axes, so 12 and 108 lie two pixels inside it and 113 three
    // pixels past it. Centred in the 160 wide content area it would start at 40 instead, and the
    // first sample would be light.
    EXPECT_LT(scene.host.pixel(r.left + 12, r.top + 12).lightness(), 60) << "top-left finder";
    EXPECT_LT(scene.host.pixel(r.left + 108, r.top + 12).lightness(), 60) << "top-right finder";
    EXPECT_GT(scene.host.pixel(r.left + 113, r.top + 12).lightness(), 200) << "past the code";
    EXPECT_GT(scene.host.pixel(r.left + 5, r.top + 5).lightness(), 200) << "padding stays background";
}

TEST(ProgressRingView, ScriptsSwitchBetweenSpinningAndFilled) {
    AppScene scene(uR"({"componentType":"CircularProgressIndicatorT","componentId":3,"strokeWidth":4.0})"_s);
    scene.show();
    // Looks the ring up again on each call, so no element is kept across a rebuild. An empty
    // result means a spinning ring, but also a missing one, hence the count check inside.
    auto ringValue = [&]() -> std::optional<double> {
        auto rings = scene.host.findElementsOfType<kit::CircularProgressIndicator>();
        EXPECT_EQ(rings.size(), 1u);
        return rings.empty() ? std::nullopt
                             : static_cast<const kit::CircularProgressIndicator&>(rings[0]->widget()).props.value;
    };
    EXPECT_FALSE(ringValue());
    Component* ring = scene.byId(3);
    struct Case {
        Value set;
        std::optional<double> shown;
    };
    // Values outside 0 to 1 reach the ring unclamped. Null comes last to show that a filled ring
    // can go back to spinning.
    const Case cases[] = {{Value(0.25), 0.25}, {Value(-0.5), -0.5}, {Value(1.7), 1.7}, {Value(), std::nullopt}};
    for (const auto& c : cases) {
        ring->setValue(u"value"_s, c.set);
        // The new value reaches the widget only with a rebuild, so a frame is pumped before
        // reading it.
        scene.host.pump(std::chrono::milliseconds(16));
        EXPECT_EQ(ringValue(), c.shown);
    }
    // An integer is refused even where 1.0 would fit: the key does not convert numbers.
    EXPECT_THROW(ring->setValue(u"value"_s, Value(1)), ComponentTypeError);
    EXPECT_THROW(ring->setValue(u"strokeWidth"_s, Value(u"4"_s)), ComponentTypeError);
    // The refusals go to the caller as exceptions and leave nothing in the host's error list.
    EXPECT_TRUE(scene.host.errors().empty());
}
