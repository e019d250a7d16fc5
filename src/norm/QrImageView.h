#pragma once
// The QR code view: the data encoded by libqrencode, drawn with square modules; the three finder patterns take the
// eye colour and every other dark module is black.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// The encoded symbol: `width` × `width` modules, row by row, true for a dark module.
struct QrMatrix {
    int version = 0;
    int width = 0;
    std::vector<bool> modules{};
    bool dark(int x, int y) const { return modules[std::size_t(y * width + x)]; }
    // Inside one of the three 7 × 7 finder patterns.
    bool inFinder(int x, int y) const;
};

struct QrEncodeResult {
    std::optional<QrMatrix> matrix{};
    QString error{};
};

// The QR standard's two-bit level indicator: 1 L, 0 M, 3 Q, 2 H.
namespace qrLevel {
constexpr int L = 1;
constexpr int M = 0;
constexpr int Q = 3;
constexpr int H = 2;
} // namespace qrLevel

// Encodes the text as UTF-8 at the level (indicator above) in the version (1 to 40, or -1 for the smallest that
// holds the data). Data that does not fit the version gives an error instead of a larger symbol.
QrEncodeResult encodeQr(const QString& data, int errorCorrectionLevel, int version);

struct QrImageViewProps {
    kit::KeyRef key{};
    QString data{};
    kit::Color backgroundColor = kit::Colors::transparent;
    int errorCorrectionLevel = qrLevel::L;
    kit::Color eyeColor = kit::Colors::black;
    kit::EdgeInsets padding = kit::EdgeInsets::all(10);
    // Absent: the shorter side of the space given.
    std::optional<double> size{};
    int version = -1;
    QString semanticsLabel{};
};
class QrImageView : public kit::PropsWidget<kit::StatelessWidget, QrImageViewProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
