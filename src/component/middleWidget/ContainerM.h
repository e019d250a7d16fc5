/*
 * Bundles the settings of a box and hands them to `build`, which turns them into widgets; the
 * bundle is constant once the widget exists.
 */
#pragma once
// The view of the general box: size, alignment, fill, border, rounded corners, margin and padding.
#include "kit/painting/Decoration.h"
#include "kit/widgets/Framework.h"

class ContainerM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::optional<double> height{};
        std::optional<double> width{};
        std::optional<kit::Alignment> alignment{};
        std::optional<kit::EdgeInsets> padding{};
        std::optional<kit::Color> color{};
        std::optional<kit::EdgeInsets> margin{};
        kit::WidgetRef child{};
        std::optional<kit::Border> border{};
        std::optional<kit::BorderRadius> borderRadius{};
    };
    // The base class is initialised first, so the key is read before `p` is moved into `props`.
    explicit ContainerM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
