/*
 * Turns a string into a strip of black and white modules and sizes a widget to fit it exactly.
 * Building the widget validates the data through `valuesB` and reports a failure, while painting
 * encodes the characters again one by one and stops at the first that has no value. Both sides
 * rely on the same layout: start symbol, one symbol per character, check symbol, stop pattern. A
 * change to that layout has to be made in `drawBarCode128` and `moduleCount` together, or the code
 * no longer fills its container.
 */
#include "norm/BarCodeImage.h"

#include "kit/painting/Canvas.h"
#include "kit/text/TextPainter.h"
#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace code128 {

// Indexed directly by symbol value: data characters use 0 to 94, the check symbol 0 to 102 and the
// start symbol 104, so the order of the entries must not change.
const std::array<int, 106> kSymbols = {
    0b11011001100, 0b11001101100, 0b11001100110, 0b10010011000, 0b10010001100, 0b10001001100, 0b10011001000,
    0b10011000100, 0b10001100100, 0b11001001000, 0b11001000100, 0b11000100100, 0b10110011100, 0b10011011100,
    0b10011001110, 0b10111001100, 0b10011101100, 0b10011100110, 0b11001110010, 0b11001011100, 0b11001001110,
    0b11011100100, 0b11001110100, 0b11101101110, 0b11101001100, 0b11100101100, 0b11100100110, 0b11101100100,
    0b11100110100, 0b11100110010, 0b11011011000, 0b11011000110, 0b11000110110, 0b10100011000, 0b10001011000,
    0b10001000110, 0b10110001000, 0b10001101000, 0b10001100010, 0b11010001000, 0b11000101000, 0b11000100010,
    0b10110111000, 0b10110001110, 0b10001101110, 0b10111011000, 0b10111000110, 0b10001110110, 0b11101110110,
    0b11010001110, 0b11000101110, 0b11011101000, 0b11011100010, 0b11011101110, 0b11101011000, 0b11101000110,
    0b11100010110, 0b11101101000, 0b11101100010, 0b11100011010, 0b11101111010, 0b11001000010, 0b11110001010,
    0b10100110000, 0b10100001100, 0b10010110000, 0b10010000110, 0b10000101100, 0b10000100110, 0b10110010000,
    0b10110000100, 0b10011010000, 0b10011000010, 0b10000110100, 0b10000110010, 0b11000010010, 0b11001010000,
    0b11110111010, 0b11000010100, 0b10001111010, 0b10100111100, 0b10010111100, 0b10010011110, 0b10111100100,
    0b10011110100, 0b10011110010, 0b11110100100, 0b11110010100, 0b11110010010, 0b11011011110, 0b11011110110,
    0b11110110110, 0b10101111000, 0b10100011110, 0b10001011110, 0b10111101000, 0b10111100010, 0b11110101000,
    0b11110100010, 0b10111011110, 0b10111101110, 0b11101011110, 0b11110101110, 0b11010000100, 0b11010010000,
    0b11010011100,
};

std::optional<int> valueB(QChar c) {
    const int code = c.unicode();
    // The test is on one UTF-16 unit, so each half of a surrogate pair fails it too. 'A' (65)
    // gives 33 and '~' (126) gives 94, the highest value.
    if (code < 32 || code > 126) return std::nullopt;
    return code - 32;
}

int checkSymbol(const std::vector<int>& values) {
    // The start value counts once, outside the positions. "AB" has the values 33 and 34: 104 +
    // 33·1 + 34·2 = 205, and 205 mod 103 = 102. Empty data gives 104 mod 103 = 1.
    long long sum = kStartB;
    for (std::size_t i = 0; i < values.size(); ++i)
        sum += static_cast<long long>(values[i]) * static_cast<long long>(i + 1);
    return static_cast<int>(sum % 103);
}

std::optional<std::vector<int>> valuesB(const QString& data) {
    std::vector<int> values;
    values.reserve(std::size_t(data.size()));
    for (const QChar c : data) {
        const auto value = valueB(c);
        // One bad character discards the whole result. Empty data never gets here and yields an
        // empty list, which counts as valid.
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

} // namespace code128

namespace {

// Draws `count` modules of `pattern` (highest bit first) from module `at`.
void drawModules(Canvas& canvas, int pattern, int count, int at, double lineWidth, double bottom) {
    for (int m = 0; m < count; ++m) {
        const bool bar = (pattern >> (count - 1 - m)) & 1;
        // Spaces are painted white rather than skipped, so the code stays readable on a dark
        // background. Without anti-aliasing, neighbouring modules do not blend into grey at a
        // fractional width.
        canvas.drawRect(Rect::fromLTWH((at + m) * lineWidth, 0, lineWidth, bottom),
                        Paint{.color = bar ? Colors::black : Colors::white, .isAntiAlias = false});
    }
}

} // namespace

BarCodePainter::BarCodePainter(Code128BarCodeParams p, std::function<void(const QString&)> error)
    : params(std::move(p))
    , onError(std::move(error)) {}

void BarCodePainter::paint(Canvas& canvas, Size size) const {
    drawBarCode128(canvas, size);
}

// `onError` is left out of the comparison because it does not affect what is drawn.
bool BarCodePainter::shouldRepaint(const CustomPainter& oldDelegate) const {
    const auto* old = dynamic_cast<const BarCodePainter*>(&oldDelegate);
    return !old || old->params.data != params.data || old->params.withText != params.withText ||
           old->params.lineWidth != params.lineWidth || old->params.barHeight != params.barHeight;
}

void BarCodePainter::drawBarCode128(Canvas& canvas, Size size) const {
    const double w = params.lineWidth;
    // With text, the lowest 15% is kept free for it: at a height of 100 the bars end at 85 and the
    // characters start there.
    const double bottom = params.withText ? size.height * 0.85 : size.height;
    drawModules(canvas, code128::kSymbols[code128::kStartB], 11, 0, w, bottom);

    const QString& data = params.data;
    std::vector<int> values;
    values.reserve(std::size_t(data.size()));
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto value = code128::valueB(data[i]);
        // Leaving here also skips the check symbol, the stop pattern and the text.
        if (!value) return;
        drawModules(canvas, code128::kSymbols[std::size_t(*value)], 11, 11 + 11 * int(i), w, bottom);
        values.push_back(*value);
    }
    const int n = int(data.size());
    drawModules(canvas, code128::kSymbols[std::size_t(code128::checkSymbol(values))], 11, 11 + 11 * n, w, bottom);
    // For two characters the start takes modules 0 to 10, the data 11 to 32, the check symbol 33
    // to 43 and the stop 44 to 56: 57 modules, the same as `moduleCount(2)`.
    drawModules(canvas, code128::kStop, 13, 22 + 11 * n, w, bottom);

    if (!params.withText) return;
    // Each character gets a cell 8 modules wide, and the row of cells is centred. Two characters
    // at a line width of 2 in a width of 114 start at (114 - 32) / 2 = 41 and at 57.
    const double left = (size.width - 8 * n * w) / 2;
    for (int i = 0; i < n; ++i) {
        TextPainter text(
            {.text = TextSpan{.text = data.mid(i, 1), .style = TextStyle{.color = Colors::black, .fontSize = 15}},
             .textScaleFactor = 1});
        text.layout();
        text.paint(canvas, {left + 8 * i * w, bottom});
    }
}

namespace {

class BarCodeImageState : public StateOf<BarCodeImage> {
public:
    WidgetRef build(BuildContext&) override {
        // The props must carry a painter, as it is used here without a test.
        const BarCodePainter& painter = *widget().props.painter;
        const auto& p = painter.params;
        if (!reported_ || *reported_ != p.data) {
            // Stored before the callback runs, so a rebuild that the callback causes does not
            // report the same data again. Only the latest data is remembered: going from one bad
            // value to another and back reports the first one twice.
            reported_ = p.data;
            if (!code128::valuesB(p.data) && painter.onError)
                painter.onError(u"Invalid content for Code128. Please check https://en.wikipedia.org/wiki/Code_128"
                                u" for reference."_s);
        }
        return make<Container>({.width = code128::moduleCount(int(p.data.size())) * p.lineWidth,
                                .height = p.barHeight,
                                .decoration = BoxDecoration{},
                                .child = make<CustomPaint>({.painter = widget().props.painter})});
    }

private:
    // The data last checked, whether or not it failed.
    std::optional<QString> reported_;
};

} // namespace

std::unique_ptr<State> BarCodeImage::createState() const {
    return std::make_unique<BarCodeImageState>();
}
