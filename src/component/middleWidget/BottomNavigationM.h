#pragma once
// The badge icon of a bottom navigation item, which tells its item's anchors while it is on screen.
#include "norm/IconBadgesWidget.h"

struct BadgeAnchors;

class BadgeAnchorIcon final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        IconBadgesWidgetProps badge{};
        std::shared_ptr<BadgeAnchors> anchors{};
    };
    explicit BadgeAnchorIcon(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
