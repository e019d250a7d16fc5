#pragma once
// A safe area that never nests: inside another safe area it gives its child unchanged.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

struct SafeAreaNormProps {
    kit::KeyRef key{};
    bool left = true;
    bool top = true;
    bool right = true;
    bool bottom = true;
    kit::EdgeInsets minimum{};
    bool maintainBottomViewPadding = false;
    kit::WidgetRef child{};
};
class SafeAreaNorm : public kit::PropsWidget<kit::StatelessWidget, SafeAreaNormProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
