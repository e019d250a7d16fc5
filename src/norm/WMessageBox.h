#pragma once
// The message box: a title, a message and a row of labelled buttons, some of which stay disabled for a number of
// seconds with a visible countdown.
#include "kit/widgets/Framework.h"

#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

struct WMessageBoxProps {
    kit::KeyRef key{};
    QString title{};
    QString message{};
    // Per button, the seconds it stays disabled; none: every button is active at once.
    std::optional<std::vector<int>> disabledTime{};
    QStringList action{};
    // Called with the label of the pressed button.
    std::function<void(const QString&)> onPressed{};
};
class WMessageBox : public kit::PropsWidget<kit::StatefulWidget, WMessageBoxProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
