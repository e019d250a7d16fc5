#pragma once
// A titled group of form rows. It is visual only: the arrow of its title line collapses the content box, a state
// of the view that no property holds.
#include "component/enum/TextAlign.h"
#include "component/staticConst/FontWeight.h"
#include "component/widget/FormFamily.h"

// A "double" key that scripts set from any value whose text form is a number (120 becomes 120.0); null and
// anything else are a format error.
struct ParsedDouble : KeyCodec<std::optional<double>> {
    static std::optional<double> set(const base::Value& v);
};

class FormT final : public Descriptor<FormT> {
public:
    FormT();

    std::optional<double> height;
    std::optional<double> width;
    std::optional<QString> data = QStringLiteral("标题");
    std::optional<bool> needTitle = true;
    std::optional<bool> needShow = true;
    std::optional<bool> needRemark = true;
    std::optional<QString> remark = QStringLiteral("备注");
    std::optional<kit::Color> outBkgColor;
    std::optional<kit::Color> outItemColor = kit::Color(0xFFFFFFFF);
    std::optional<kit::EdgeInsets> outMargin = kit::EdgeInsets::all(10);
    std::optional<kit::EdgeInsets> outPadding;
    std::optional<kit::EdgeInsets> titleMargin = kit::EdgeInsets::only(10, 20, 10, 0);
    std::optional<ComponentList> itemWidget;
    std::optional<kit::BorderRadius> borderRadius = kit::BorderRadius::circular(10);
    std::optional<kit::Border> boxBorder;
    std::optional<kit::Color> titleColor;
    std::optional<QString> titleFontFamily;
    std::optional<kit::FontWeight> titleFontWeight = kit::FontWeight::w700();
    std::optional<double> titleSize = 16.0;
    std::optional<kit::TextAlign> titleTextAlign;
    std::optional<double> remarkSize = 12.0;
    std::optional<kit::Color> remarkColor = kit::Color(0xFF9E9E9E);
    std::optional<QString> remarkFontFamily;
    std::optional<kit::FontWeight> remarkFontWeight;
    std::optional<kit::TextAlign> remarkTextAlign;

    static KeyTable<FormT> describe();
    kit::WidgetRef build() override;
};
