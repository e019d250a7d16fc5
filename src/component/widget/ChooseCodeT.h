/*
 * Declares the code descriptor: optional fields for the text, kind, size and colours, which
 * describe exposes as keys and build forwards to the drawing widget. Start values come from the
 * constructor, not from initialisers here.
 */
#pragma once
// A text shown as a QR code or as a Code 128 bar code.
#include "component/enum/CodeType.h"
#include "component/widget/LayoutFamily.h"

class ChooseCodeT final : public Descriptor<ChooseCodeT> {
public:
    ChooseCodeT();

    // Starts unset, as do margin, altText, padding and size.
    std::optional<QString> data;
    std::optional<CodeType> codeType;
    std::optional<double> height;
    std::optional<double> width;
    std::optional<kit::EdgeInsets> margin;
    std::optional<QString> altText;
    std::optional<double> barHeight;
    std::optional<double> lineWidth;
    std::optional<bool> withText;
    std::optional<kit::Color> fgColor;
    std::optional<kit::Color> bkgColor;
    std::optional<std::int64_t> errorCorrectionLevel;
    std::optional<kit::EdgeInsets> padding;
    std::optional<double> size;
    std::optional<std::int64_t> version;

    static KeyTable<ChooseCodeT> describe();
    void afterConstruct();
    kit::WidgetRef build() override;
};
