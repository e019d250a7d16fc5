#pragma once
// The views of a rich-text block: the read-only preview of its spans, and the editor of edit mode.
#include "kit/text/TextSpan.h"
#include "kit/widgets/Framework.h"

class RichFieldTBlock;

class RichFieldPreview final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::InlineSpan text = kit::TextSpan{};
        std::optional<kit::TextAlign> textAlign{};
    };
    explicit RichFieldPreview(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

// The editable text over the block's controller, formatter and focus node; Ctrl+Z steps back through the block's
// history, Ctrl+Y and Ctrl+Shift+Z forward.
class RichFieldM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::shared_ptr<RichFieldTBlock> block{};
    };
    explicit RichFieldM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
