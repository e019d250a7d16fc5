/*
 * Holds the settings of one form group as optional members, which scripts reach through the key
 * table and build() turns into a view. The initial values describe a freshly made group; a member
 * that is null at build time takes what build() chooses, or is passed on empty, and that need not
 * equal the initial value. Title and remark each have their own text, style, alignment and
 * spacing, and the rows live in itemWidget.
 */
#pragma once
// The second titled group of form rows. Its title line carries three children of its own, and its collapsed state
// is the property `isShowItem`, which scripts set: the arrow only reports its press.
#include "component/enum/TextAlign.h"
#include "component/staticConst/Alignment.h"
#include "component/staticConst/FontWeight.h"
#include "component/widget/FormFamily.h"

class FormM2T final : public Descriptor<FormM2T> {
public:
    FormM2T();

    std::optional<double> height;
    std::optional<double> width;
    std::optional<QString> data = QStringLiteral("标题");
    std::optional<bool> needTitle = true;
    std::optional<bool> needShow = true;
    std::optional<bool> needRemark = true;
    std::optional<bool> isShowItem = true;
    std::optional<QString> remark = QStringLiteral("备注");
    std::optional<double> remarkSize = 12.0;
    std::optional<kit::Color> remarkColor = kit::Color(0xFF9E9E9E);
    std::optional<QString> remarkFontFamily;
    std::optional<kit::FontWeight> remarkFontWeight;
    std::optional<kit::TextAlign> remarkTextAlign;
    std::optional<kit::EdgeInsets> remarkPadding;
    std::optional<kit::EdgeInsets> remarkMargin = kit::EdgeInsets::only(10, 0, 0, 0);
    // While this is null the view gets outItemColor instead, so setting outItemColor alone
    // recolours both.
    std::optional<kit::Color> outBkgColor;
    std::optional<kit::Color> outItemColor = kit::Color(0xFFFFFFFF);
    std::optional<kit::EdgeInsets> outMargin = kit::EdgeInsets::all(10);
    std::optional<kit::EdgeInsets> outPadding;
    // Counts only together with a uniform outBoxBorder. As that border starts out null, build()
    // leaves this 10 out until one is set.
    std::optional<kit::BorderRadius> outBorderRadius = kit::BorderRadius::circular(10);
    std::optional<kit::Border> outBoxBorder;
    std::optional<kit::EdgeInsets> titleMargin = kit::EdgeInsets::only(15, 0, 15, 0);
    std::optional<kit::EdgeInsets> titleTextPadding;
    std::optional<kit::EdgeInsets> titleTextMargin;
    std::optional<kit::Border> itemBoxBorder;
    std::optional<kit::BorderRadius> itemBorderRadius = kit::BorderRadius::circular(10);
    std::optional<kit::Color> titleColor;
    std::optional<QString> titleFontFamily;
    std::optional<kit::FontWeight> titleFontWeight = kit::FontWeight::w700();
    std::optional<double> titleSize = 16.0;
    std::optional<kit::TextAlign> titleTextAlign;
    std::optional<kit::EdgeInsets> iconPadding = kit::EdgeInsets{};
    std::optional<double> iconSize = 25.0;
    std::optional<kit::Alignment> iconAlignment = kit::Alignment::centerRight();
    ComponentRef leftChild;
    ComponentRef middleChild;
    ComponentRef rightChild;
    std::optional<ComponentList> itemWidget;

    static KeyTable<FormM2T> describe();
    // Overridden to report itemWidget ahead of leftChild, since describe() declares them the other
    // way round.
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    kit::WidgetRef build() override;
};
