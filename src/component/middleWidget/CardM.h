/*
 * Declares a stateless card widget whose settings arrive in one props struct, fixed at
 * construction and read by build.
 */
#pragma once
// The card's view: a raised surface with a rounded-rectangle outline and an outer margin.
#include "kit/painting/Decoration.h"
#include "kit/widgets/Framework.h"

class CardM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::optional<kit::Color> color{};
        std::optional<kit::Color> shadowColor{};
        std::optional<double> elevation{};
        bool borderOnForeground = true;
        std::optional<kit::EdgeInsets> margin{};
        std::optional<kit::BorderRadius> borderRadius{};
        kit::WidgetRef child{};
        bool semanticContainer = true;
        std::optional<kit::Clip> clipBehavior{};
    };
    // The base class is initialised before the members, so the key is read from p before p is
    // moved into props.
    explicit CardM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
