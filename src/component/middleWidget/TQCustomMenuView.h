#pragma once
// The category list of the enclosing data holder: 48-high entries, the selected one on the page background with
// a bar in the indicator colour at its left. It follows the holder's "select" messages and announces taps.
#include "kit/widgets/Framework.h"

#include <optional>

class TQCustomMenuView final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        bool vertical = true;
        std::optional<QString> keyMenuName{};
    };
    explicit TQCustomMenuView(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    // The key of entry i, for finding it in a view.
    static kit::KeyRef entryKey(int i);
};
