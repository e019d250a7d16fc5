#pragma once
// The cascading tabs panel: a header with the title and a close icon, a tab per level, and the records of the
// current level. The state builds the tree from the flat records once, when it starts.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

#include <functional>

class AdminMultiTabsSelectM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value listData{};
        QString title{};
        QString showKey{};
        base::Value extraData{};
        // The chosen end record's id and name.
        std::function<void(const base::Value&, const QString&)> onSelected{};
    };
    explicit AdminMultiTabsSelectM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    static constexpr double kRowHeight = 48;
};
