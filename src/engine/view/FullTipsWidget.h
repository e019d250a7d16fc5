#pragma once
// A centred state message filling its area: a text under a water ripple, or under an action in its place.
#include "kit/widgets/Basic.h"

struct FullTipsWidgetProps {
    kit::KeyRef key{};
    QString text{};
    // Shown above the text instead of the ripple (a reload or back button).
    kit::WidgetRef action{};
    // In the top-left corner, where a page's back arrow is (the way back from a page that is still loading).
    kit::WidgetRef leading{};
    kit::Color textColor = kit::Colors::black;
};
class FullTipsWidget : public kit::PropsWidget<kit::StatelessWidget, FullTipsWidgetProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
