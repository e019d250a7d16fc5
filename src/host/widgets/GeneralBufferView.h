#pragma once
// The splash and status page of start-up and re-sign-in: logo over the host's blue gradient, then a progress ring
// with a message, an error mark, or a view in their place. Its load routine runs once, after the first frame.
#include "kit/widgets/Framework.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct GeneralBufferViewState {
    std::optional<QString> message{};
    kit::WidgetRef replacement{};
    std::optional<bool> error{};
};

// Changes the view's state with the function and rebuilds; nothing once the view has gone.
using BufferRebuild = std::function<void(const std::function<void(GeneralBufferViewState&)>&)>;
using BufferLoad = std::function<QCoro::Task<void>(BufferRebuild rebuild)>;

struct GeneralBufferViewProps {
    kit::KeyRef key{};
    BufferLoad load{};
};
class GeneralBufferView : public kit::PropsWidget<kit::StatefulWidget, GeneralBufferViewProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
    // The status block for a state.
    static kit::WidgetRef statusBlock(const GeneralBufferViewState& state);
};

// A raised button with a white background at opacity 0.6 and its text in blue.
kit::WidgetRef WElevatedButton(const QString& text, std::function<void()> onPressed);
// The sign-in failure panel: retry, and clear-and-retry.
kit::WidgetRef WLogin(std::function<void()> retry, std::function<void()> clearAndRetry);
