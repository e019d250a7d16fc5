#pragma once
// Two buttons joined into one capsule at the right end of a 50-high bar: cancel in light blue, confirm in blue.
#include "kit/painting/Decoration.h"
#include "kit/widgets/Framework.h"

#include <functional>

class SearchBottomButton final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString cancelText{};
        QString confirmText{};
        // Absent: that button does not react.
        std::function<void()> onCancel{};
        std::function<void()> onConfirm{};
    };
    explicit SearchBottomButton(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;

private:
    static kit::WidgetRef textButton(kit::Color color, kit::BorderRadius corners, std::function<void()> action,
                                     const QString& text);
};
