#pragma once
// The page view of one web application or plain address: prepares the package, shows a loading view meanwhile,
// hosts the web view with its bridge, asks the page before a back request leaves it, and offers updates.
#include "kit/widgets/Framework.h"

#include <memory>
#include <optional>

class QoAppController;

struct WAppViewWindowsProps {
    kit::KeyRef key{};
    std::shared_ptr<QoAppController> controller{};
};
class WAppViewWindows : public kit::PropsWidget<kit::StatefulWidget, WAppViewWindowsProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// The loading view: the host's builder when it gives one, else a progress ring with an optional text.
struct WLoadingProps {
    kit::KeyRef key{};
    std::optional<double> progress{};
    std::optional<QString> text{};
};
class WLoading : public kit::PropsWidget<kit::StatelessWidget, WLoadingProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
