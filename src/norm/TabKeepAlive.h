#pragma once
// Keeps a tab page, with its state, while its list or page view scrolls it out of sight.
#include "kit/widgets/Framework.h"

struct TabKeepAliveProps {
    kit::KeyRef key{};
    kit::WidgetRef child{};
};
class TabKeepAlive : public kit::PropsWidget<kit::StatefulWidget, TabKeepAliveProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
