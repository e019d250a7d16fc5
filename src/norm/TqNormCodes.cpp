#include "norm/BarCodeImage.h"
#include "norm/QrImageView.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

WidgetRef TqNorm::showBarcode(const QString& data, double barHeight, std::function<void(const QString&)> onError,
                              double lineWidth, bool withText) {
    Code128BarCodeParams params;
    params.data = data;
    params.withText = withText;
    params.lineWidth = lineWidth;
    params.barHeight = barHeight;
    auto report = [onError = std::move(onError)](const QString& message) {
        print(u"生成一维条码失败->error = "_s + message);
        if (onError) onError(message);
    };
    return make<BarCodeImage>(
        {.painter = std::make_shared<const BarCodePainter>(std::move(params), std::move(report))});
}

WidgetRef TqNorm::showQRcode(const QString& data, std::uint32_t backgroundColor, int errorCorrectionLevel,
                             std::uint32_t foregroundColor, std::optional<double> padding, std::optional<double> size,
                             int version) {
    return make<QrImageView>({.data = data,
                              .backgroundColor = Color(backgroundColor),
                              .errorCorrectionLevel = errorCorrectionLevel,
                              .eyeColor = Color(foregroundColor),
                              .padding = EdgeInsets::all(padding.value_or(10)),
                              .size = size,
                              .version = version,
                              .semanticsLabel = u"qr code"_s});
}
