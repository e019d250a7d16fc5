#pragma once
// A stateful builder whose refresh function still runs its callback after the builder left the screen.
#include "kit/widgets/Framework.h"

#include <functional>
#include <memory>

// The handle a caller creates fresh for every StatefulBuilderNorm; it carries no data.
struct StatefulBuilderNormCall {};

using NormRefresh = std::function<void(const std::function<void()>&)>;

struct StatefulBuilderNormProps {
    kit::KeyRef key{};
    std::function<kit::WidgetRef(kit::BuildContext&, const NormRefresh& refresh)> builder{};
    std::shared_ptr<StatefulBuilderNormCall> call{};
};
class StatefulBuilderNorm : public kit::PropsWidget<kit::StatefulWidget, StatefulBuilderNormProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
