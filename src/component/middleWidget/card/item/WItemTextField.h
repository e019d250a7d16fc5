#pragma once
// An item row that takes a line of text: a borderless right-aligned input with a clear button while it has focus
// and text. The text lives in the owner's controller, so it and the caret survive every rebuild.
#include "kit/painting/Geometry.h"
#include "kit/text/TextInputType.h"
#include "kit/widgets/Framework.h"

#include <functional>

namespace kit {
class TextEditingController;
class FocusNode;
} // namespace kit

struct WItemTextFieldProps {
    kit::KeyRef key{};
    // One of the state's own, holding `text`, when absent.
    std::shared_ptr<kit::TextEditingController> controller{};
    QString title{};
    QString remark{};
    QString text{};
    std::optional<QString> hintText{};
    std::optional<QString> suffixText{};
    bool readOnly = false;
    bool autoSelectAll = false;
    std::optional<int> maxLength{};
    int maxLines = 1;
    std::optional<kit::TextInputType> textInputType{};
    std::function<void(const QString&)> onChanged{};
    std::function<void()> onTap{};
    std::function<void()> onEditingComplete{};
    std::function<void(bool)> onFocusChanged{};
    kit::WidgetRef leading{};
    kit::WidgetRef action{};
    std::optional<QString> tooltip{};
    std::optional<kit::Color> borderColor{};
    double indent = 0;
    double endIndent = 0;
    std::optional<double> itemHeight{};
};

class WItemTextField : public kit::PropsWidget<kit::StatefulWidget, WItemTextFieldProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

class WItemTextFieldState : public kit::StateOf<WItemTextField> {
public:
    void initState() override;
    void dispose() override;
    kit::WidgetRef build(kit::BuildContext& context) override;
    bool showClear() const;
    const std::shared_ptr<kit::FocusNode>& focusNode() const { return focusNode_; }

private:
    void focusChanged();
    void clear();
    std::shared_ptr<kit::TextEditingController> controller_{};
    std::shared_ptr<kit::FocusNode> focusNode_{};
    int focusListener_ = 0;
};
