#pragma once
// A generic form row: a title with an optional left child, a right child at the right edge and a thin cut line.
// A tap on the row can give the focus to a text field on the right and run the row's event.
#include "component/enum/TextAlign.h"
#include "component/staticConst/FontWeight.h"
#include "component/widget/LayoutFamily.h"

class FormItemT final : public Descriptor<FormItemT> {
public:
    FormItemT();

    std::optional<QString> data = QStringLiteral("item名");
    ComponentRef rightWidget;
    std::optional<kit::EdgeInsets> margin = kit::EdgeInsets::only(15, 0, 15, 0);
    std::optional<kit::EdgeInsets> padding;
    std::optional<kit::Color> color;
    std::optional<bool> needItemOnTap = false;
    std::optional<kit::EdgeInsets> cutLineMargin;
    std::optional<kit::Color> crCutLine;
    std::optional<double> cutLineHeight = 2.0;
    std::optional<double> height = 50.0;
    std::optional<kit::TextAlign> titleTextAlign;
    std::optional<double> titleSize;
    std::optional<kit::FontWeight> titleFontWeight;
    std::optional<QString> titleFontFamily;
    std::optional<kit::Color> titleColor;
    ComponentRef leftWidget;

    static KeyTable<FormItemT> describe();
    kit::WidgetRef build() override;
    // What a tap on the row does while it takes taps: focus a text field on the right, then run the event.
    void tapped();
};
