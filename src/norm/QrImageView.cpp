/*
 * Turns a string into a QR symbol and paints it. The widget's build encodes the data once into a
 * shared, immutable matrix; a layout builder then picks the side length from the constraints and
 * hands the matrix to the painter. When encoding fails, the error is logged and the view keeps its
 * box and background but paints no modules.
 */
#include "norm/QrImageView.h"

#include "norm/TqNorm.h"

#include "kit/painting/Canvas.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"

#include <qrencode.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

// The bottom right corner is left out because a QR symbol has no finder there. With a width of 21,
// right and bottom start at 14, so (14, 0) is inside and (14, 14) is not.
bool QrMatrix::inFinder(int x, int y) const {
    const bool left = x < 7, top = y < 7, right = x >= width - 7, bottom = y >= width - 7;
    return (left && top) || (right && top) || (left && bottom);
}

QrEncodeResult encodeQr(const QString& data, int errorCorrectionLevel, int version) {
    QRecLevel level = QR_ECLEVEL_L;
    switch (errorCorrectionLevel) {
    case qrLevel::M:
        level = QR_ECLEVEL_M;
        break;
    case qrLevel::Q:
        level = QR_ECLEVEL_Q;
        break;
    case qrLevel::H:
        level = QR_ECLEVEL_H;
        break;
    default:
        // An unknown level falls back to L instead of failing.
        level = QR_ECLEVEL_L;
        break;
    }
    if (version != -1 && (version < 1 || version > 40))
        return {.error = u"QR version must be 1 to 40 or -1, not %1"_s.arg(version)};
    const QByteArray bytes = data.toUtf8();
    // libqrencode takes the version as a minimum and grows it when the data needs more.
    QRcode* code = QRcode_encodeString8bit(bytes.constData(), version == -1 ? 0 : version, level);
    if (!code) return {.error = u"QR data too long for the error correction level"_s};
    QrEncodeResult result;
    // Since the library may have grown the symbol, the result is compared with the request: asking
    // for version 1 and getting 2 is an error, while -1 accepts what comes.
    if (version != -1 && code->version > version) {
        result.error = u"QR data too long for version %1 (needs %2)"_s.arg(version).arg(code->version);
    } else {
        QrMatrix m{.version = code->version, .width = code->width};
        m.modules.resize(std::size_t(code->width) * std::size_t(code->width));
        // Bit 0 of a libqrencode byte is the module's colour; the higher bits describe its role
        // and are masked off.
        for (std::size_t i = 0; i < m.modules.size(); ++i)
            m.modules[i] = code->data[i] & 1;
        result.matrix = std::move(m);
    }
    // Reached on both branches, after the modules have been copied out.
    QRcode_free(code);
    return result;
}

namespace {

class QrPainter : public CustomPainter {
public:
    QrPainter(std::shared_ptr<const QrMatrix> matrix, Color eyeColor)
        : matrix_(std::move(matrix))
        , eye_(eyeColor) {}
    void paint(Canvas& canvas, Size size) const override {
        const QrMatrix& m = *matrix_;
        const double module = std::min(size.width, size.height) / m.width;
        // Module edges on whole pixels where possible, so that neighbours meet without seams.
        const auto edge = [module](int i) { return std::round(i * module * 4) / 4; };
        for (int y = 0; y < m.width; ++y)
            for (int x = 0; x < m.width; ++x) {
                if (!m.dark(x, y)) continue;
                canvas.drawRect(Rect{edge(x), edge(y), edge(x + 1), edge(y + 1)},
                                Paint{.color = m.inFinder(x, y) ? eye_ : Colors::black, .isAntiAlias = false});
            }
    }
    bool shouldRepaint(const CustomPainter& oldDelegate) const override {
        const auto* old = dynamic_cast<const QrPainter*>(&oldDelegate);
        // Matrices are compared by pointer: a new layout of the same build shares one, while a
        // rebuild of the view encodes a new one and so repaints.
        return !old || old->matrix_ != matrix_ || old->eye_ != eye_;
    }

private:
    std::shared_ptr<const QrMatrix> matrix_;
    Color eye_;
};

} // namespace

WidgetRef QrImageView::build(BuildContext&) const {
    QrEncodeResult encoded = encodeQr(props.data, props.errorCorrectionLevel, props.version);
    std::shared_ptr<const QrMatrix> matrix;
    if (encoded.matrix)
        matrix = std::make_shared<const QrMatrix>(std::move(*encoded.matrix));
    else
        TqNorm::printLog(u"生成二维码失败->error = "_s + encoded.error, logColor::red);
    const auto p = props;
    return make<LayoutBuilder>({.builder = [p, matrix](BuildContext&, const BoxConstraints& constraints) {
        // The result is infinite only if both limits are, or if the given size is. Then 21 modules
        // with 20 of padding give 84 + 20 = 104, and a failed encoding leaves just the padding.
        double side = p.size.value_or(std::min(constraints.maxWidth, constraints.maxHeight));
        // Unbounded both ways: four pixels a module.
        if (!std::isfinite(side))
            side = (matrix ? matrix->width * 4 : 0) + std::max(p.padding.horizontal(), p.padding.vertical());
        return make<Container>(
            {.width = side,
             .height = side,
             .padding = p.padding,
             .color = p.backgroundColor,
             .child = matrix ? make<CustomPaint>({.painter = std::make_shared<const QrPainter>(matrix, p.eyeColor)})
                             : WidgetRef{}});
    }});
}
