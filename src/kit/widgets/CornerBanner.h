#pragma once
// A diagonal ribbon with a short message across one corner of its child, drawn over the child and clipped to it;
// pointer input reaches the child unchanged.
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

namespace kit {

enum class BannerLocation { topStart, topEnd, bottomStart, bottomEnd };

struct CornerBannerProps {
    KeyRef key{};
    QString message{};
    BannerLocation location = BannerLocation::topEnd;
    // The ambient direction when unset.
    std::optional<TextDirection> textDirection{};
    Color color{0xA0B71C1C};
    TextStyle textStyle{.color = Color(0xFFFFFFFF), .fontSize = 10.2, .fontWeight = FontWeight::w900(), .height = 1.0};
    WidgetRef child{};
};
class CornerBanner : public PropsWidget<StatelessWidget, CornerBannerProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
