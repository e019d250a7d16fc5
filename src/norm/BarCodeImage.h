#pragma once
// The one-dimensional barcode of the code display: Code 128, code set B only, drawn module by module.
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

struct BarCodeParams {
    QString data{};
    bool withText = false;
    // Width of one module (the narrowest bar or space), in logical pixels.
    double lineWidth = 2;
    double barHeight = 100;
};

// Selects the Code 128 symbology.
struct Code128BarCodeParams : BarCodeParams {};

namespace code128 {
// Symbol values 0 to 105 as 11-module patterns, the first module in the highest bit (1 a bar, 0 a space).
extern const std::array<int, 106> kSymbols;
constexpr int kStartB = 104;
// The 13-module stop pattern.
constexpr int kStop = 6379;
// The width of a code of n characters, in modules: start, n characters, check symbol, stop.
constexpr int moduleCount(int n) {
    return 11 * n + 35;
}
// The code set B value of a character: its code minus 32 for the printable ASCII characters; none otherwise.
std::optional<int> valueB(QChar c);
// The check symbol of the values: (104 + sum of value × position from 1) mod 103.
int checkSymbol(const std::vector<int>& values);
// The code set B values of the data; none when a character has no value.
std::optional<std::vector<int>> valuesB(const QString& data);
} // namespace code128

// Draws the code; data that code set B cannot encode draws the start symbol and the characters before the first
// one it cannot, and the image reports it.
class BarCodePainter : public kit::CustomPainter {
public:
    BarCodePainter(Code128BarCodeParams params, std::function<void(const QString&)> onError);
    void paint(kit::Canvas& canvas, kit::Size size) const override;
    bool shouldRepaint(const kit::CustomPainter& oldDelegate) const override;
    const Code128BarCodeParams params;
    const std::function<void(const QString&)> onError;

private:
    void drawBarCode128(kit::Canvas& canvas, kit::Size size) const;
};

struct BarCodeImageProps {
    kit::KeyRef key{};
    std::shared_ptr<const BarCodePainter> painter{};
};
// Reports data it cannot encode once for each value it shows, however often it is built and painted.
class BarCodeImage : public kit::PropsWidget<kit::StatefulWidget, BarCodeImageProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
