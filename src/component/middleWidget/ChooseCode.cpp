/*
 * Draws a text as a QR code or as a bar code, chosen by the code type, and supplies fallbacks for
 * settings that were left unset.
 */
#include "component/middleWidget/ChooseCode.h"

#include "kit/widgets/Basic.h"
#include "norm/QrImageView.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;

kit::WidgetRef ChooseCode::build(kit::BuildContext&) const {
    // Absent text is encoded as "0", while text that is present but empty is passed on unchanged.
    const QString text = props.data.value_or(u"0"_s);
    const kit::EdgeInsets margin = props.margin.value_or(kit::EdgeInsets::zero());
    // An unset code type does not equal qrCode, so it falls through to the bar code below.
    if (props.codeType == CodeType::qrCode) {
        // Values a stored node may lack take the palette's.
        return kit::make<kit::Container>(
            {.width = props.width,
             .height = props.height,
             .margin = margin,
             .child =
                 kit::make<QrImageView>({.data = text,
                                         .backgroundColor = props.bkgColor.value_or(kit::Colors::white),
                                         .errorCorrectionLevel = int(props.errorCorrectionLevel.value_or(qrLevel::L)),
                                         .eyeColor = props.fgColor.value_or(kit::Colors::black),
                                         .padding = props.padding.value_or(kit::EdgeInsets::all(10)),
                                         .size = props.size,
                                         .version = int(props.version.value_or(-1)),
                                         .semanticsLabel = u"qr code"_s})});
    }
    // This box takes the configured height but no width. errCall is handed on only here; the QR
    // branch does not use it.
    return kit::make<kit::Container>(
        {.height = props.height,
         .margin = margin,
         .child = TqNorm::showBarcode(text, props.barHeight.value_or(90), props.errCall, props.lineWidth.value_or(2),
                                      props.withText.value_or(false))});
}
