#pragma once
// The dialog panel: an optional bold title, the content, and a row of "取消" and "确定". It draws no barrier and
// closes nothing; whoever shows it closes it.
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

struct BaseDialogProps {
    kit::KeyRef key{};
    std::optional<QString> title{};
    kit::WidgetRef child{};
    bool hiddenTitle = false;
    // A button without its callback is disabled.
    std::function<void()> onCancel{};
    std::function<void()> onConfirm{};
};

class BaseDialog : public kit::PropsWidget<kit::StatelessWidget, BaseDialogProps> {
public:
    using PropsWidget::PropsWidget;
    static constexpr double kPanelWidth = 270;
    static constexpr double kButtonHeight = 48;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
