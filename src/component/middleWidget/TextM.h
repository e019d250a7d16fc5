#pragma once
// The view of a text component: auto-sized text, or a link that underlines while hovered and opens its address
// when tapped.
#include "engine/RunTimeLib.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

namespace kit {
class AutoSizeGroup;
}

class TextM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        // What is shown: the translated text.
        QString text{};
        // The text as the document holds it, which a link without address reports.
        std::optional<QString> data{};
        std::optional<double> height{};
        std::optional<double> letterSpacing{};
        std::optional<double> wordSpacing{};
        std::optional<QString> fontFamily{};
        std::optional<kit::TextAlign> textAlign{};
        std::optional<kit::TextDirection> textDirection{};
        std::optional<bool> softWrap{};
        std::optional<kit::TextOverflow> overflow{};
        std::optional<double> textScaleFactor{};
        std::optional<std::int64_t> maxLines{};
        std::optional<QString> semanticsLabel{};
        std::optional<kit::Color> textColor{};
        std::optional<double> textSize{};
        std::optional<double> maxTextSize{};
        std::optional<double> minTextSize{};
        std::optional<double> stepGranularity{};
        std::optional<kit::FontWeight> fontWeight{};
        std::optional<kit::TextDecoration> textDecoration{};
        bool isLink = false;
        std::optional<QString> linkData{};
        base::Ref<ScriptFunction> onLinkErr{};
        std::shared_ptr<kit::AutoSizeGroup> group{};
    };
    explicit TextM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
    // The widgets this view builds from `props`, for a descriptor that needs no view element of its own.
    static kit::WidgetRef compose(Props&& props);
};

// Opens a link's address with the system; when that fails, the bound function hears of it with the address.
void openTextLink(const std::optional<QString>& linkData, const std::optional<QString>& data,
                  const base::Ref<ScriptFunction>& onLinkErr);
