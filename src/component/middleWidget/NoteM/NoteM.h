#pragma once
// The reading presentation of a note: its blocks capped at 200 high, with the bar "展开全文" over the bottom while
// content is hidden; a tap on it shows the note, and every note with its uuid, in full for the rest of the run.
#include "kit/widgets/Framework.h"

#include <QtCore/QStringList>

class NoteTBlock;

class NoteM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetList children{};
        std::weak_ptr<NoteTBlock> note{};
    };
    explicit NoteM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    static constexpr double kCappedHeight = 200;
    // The notes the user asked to see in full, by uuid.
    static QStringList noteShowFullList;
    // The key under which a note is shown in full: its uuid, or its identity when it has none.
    static QString showFullKey(const NoteTBlock& note);
};
