#pragma once
// Text that shrinks its font until it fits its box, optionally in a group whose members all draw at the size the
// tightest of them needs.
#include "kit/foundation/Listenable.h"
#include "kit/widgets/Text.h"

#include <map>

namespace kit {

// The font sizes its members need; its size is the smallest of them (infinity while it has none). Listeners hear
// when that size changes.
class AutoSizeGroup : public ChangeNotifier {
public:
    double size() const;
    // Whether the group's size changed.
    bool report(const void* member, double needed);
    bool remove(const void* member);

private:
    std::map<const void*, double> needs_{};
};

struct AutoSizeTextProps {
    KeyRef key{};
    QString data{};
    std::optional<TextStyle> style{};
    double minFontSize = 12;
    double maxFontSize = kInfinity;
    double stepGranularity = 1;
    std::shared_ptr<AutoSizeGroup> group{};
    std::optional<TextAlign> textAlign{};
    std::optional<TextDirection> textDirection{};
    std::optional<bool> softWrap{};
    std::optional<TextOverflow> overflow{};
    std::optional<double> textScaleFactor{};
    std::optional<int> maxLines{};
    // Accepted for callers that pass it; the toolkit keeps no accessibility tree.
    std::optional<QString> semanticsLabel{};
};
class AutoSizeText : public PropsWidget<StatefulWidget, AutoSizeTextProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
    // The font size at which `style` (fully resolved) fits `constraints`: the start size held within the bounds if
    // it fits, else the largest multiple of the step between the minimum and the start that fits, else the
    // smallest such multiple.
    static double fittingFontSize(const AutoSizeTextProps& props, const TextStyle& style, double textScaleFactor,
                                  const BoxConstraints& constraints);
};

} // namespace kit
