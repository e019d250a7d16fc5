#pragma once
// The date-time select's view: a bar of named ranges and the start and end buttons, which open the toolkit's
// pickers. It never changes its own fields: every choice goes to `onChange`, and the owner stores and rebuilds.
#include "engine/Enumerations.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>

class DateTimeSelectM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        bool selectRange = true;
        bool showQuickSelectBar = true;
        bool onlyShowQuickSelectBar = false;
        QStringList quickOptionList{};
        std::optional<QDateTime> startData{};
        std::optional<QDateTime> endData{};
        QString startTips{};
        QString endTips{};
        std::optional<QDateTime> minRange{};
        std::optional<QDateTime> maxRange{};
        std::optional<DateTimeType> dateTimeType{};
        // Every button and chip ignores taps (the designer).
        bool inert = false;
        // A picker closed without a choice reports the value it opened on, as if picked.
        bool reportUnchanged = false;
        // A pick of the start gives (start, none), of the end (none, end), a named range both.
        std::function<void(std::optional<QDateTime>, std::optional<QDateTime>)> onChange{};
    };
    explicit DateTimeSelectM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;

    // The nine named ranges in their fixed order.
    static const QStringList& optionTexts();
    // The options of `list` that are named ranges, in the fixed order, each once.
    static QStringList normalisedOptions(const QStringList& list);
    // The start and end of a named range now, in local time; none for another text.
    static std::optional<std::pair<QDateTime, QDateTime>> optionRange(const QString& option);
    // A picked value as the start (from the first second) or the end (to the last second) of what the kind picks.
    static QDateTime normalised(const QDateTime& picked, std::optional<DateTimeType> type, bool end);
};
