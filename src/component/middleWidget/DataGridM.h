#pragma once
// The view of the simple grid: a caption bar over a scrolling list of lines, all columns equally wide.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

class DataGridM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        // {"title": {column key: caption}, "list": [{column key: text}]}; anything missing shows empty.
        base::Value record{};
    };
    explicit DataGridM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;

    static constexpr double captionHeight = 50;
    static constexpr double lineHeight = 40;
    // The height taken where the height is unbounded.
    static constexpr double unboundedHeight = 300;
};
