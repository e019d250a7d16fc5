#pragma once
// The selected-value row: required mark, title, help icon, the chosen value, an extra child, a chevron and a
// status mark, over a thin divider line.
#include "kit/painting/Geometry.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <functional>

class SelectedItem final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString title{};
        QString content{};
        std::optional<kit::TextAlign> textAlign{};
        bool textColorLight = false;
        std::optional<std::int64_t> maxLines{};
        bool isRequired = false;
        bool isTips = false;
        QString tipsText{};
        bool titleWidthLimit = true;
        // Null: the blank room of the transparent mark; 0 or a number without a mark: nothing.
        std::optional<std::int64_t> infoIndex{};
        kit::WidgetRef extra{};
        std::function<void()> onTap{};
    };
    explicit SelectedItem(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

namespace SelectedItemM {
// The status marks by position: none (transparent), done, notice, failed.
struct Mark {
    const char16_t* icon;
    kit::Color color;
};
inline constexpr Mark infoList[] = {{u"check_circle_outline", kit::Color(0x00000000)},
                                    {u"check_circle_outline", kit::Color(0xFF52C41A)},
                                    {u"info_outline", kit::Color(0xFFFAAD14)},
                                    {u"cancel", kit::Color(0xFFFF4D4F)}};
} // namespace SelectedItemM
