#pragma once
// The desk selector's view: expansion panels of zones, each zone's desks in a grid of three. Its state makes the
// zones once and keeps the picks and the open panels across rebuilds.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

#include <functional>

class AdminExpansionPanelSelectM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value listData{};
        QString mainKey{};
        QString menuKey{};
        base::Value selectedIdList{};
        // The whole picked-id list after each desk tap.
        std::function<void(const base::Value&)> onResult{};
    };
    explicit AdminExpansionPanelSelectM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
