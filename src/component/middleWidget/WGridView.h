#pragma once
// The grid components' views: equal tiles filled line by line across the cross axis, the lines following each other
// along the scroll axis. The tile maths guards values that no layout can use.
#include "kit/painting/Geometry.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/widgets/Framework.h"

namespace grid_tiles {
// Tiles across a line; below 1 counts as 1.
int safeCount(std::optional<std::int64_t> count, int fallback);
// A spacing or extent that is negative or not a number counts as 0; an aspect ratio not above 0 as 1.
double safeSpacing(std::optional<double> spacing);
double safeAspect(std::optional<double> aspect);
// Tiles across for a largest tile extent: the least whole number not below W / (max + spacing), at least 1.
int extentCount(double crossExtent, double maxExtent, double crossSpacing);
// A tile's extent across: what the spacings leave of W, shared by n.
double tileCrossExtent(double crossExtent, int count, double crossSpacing);
} // namespace grid_tiles

struct WGridViewProps {
    kit::KeyRef key{};
    kit::Axis scrollDirection = kit::Axis::vertical;
    kit::ScrollPhysicsRef physics{};
    bool shrinkWrap = true;
    std::optional<kit::EdgeInsets> padding{};
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 0;
    double childAspectRatio = 1;
    std::vector<kit::WidgetRef> children{};
};

// A fixed number of tiles across.
class WGridViewCount final : public kit::StatelessWidget {
public:
    struct Props {
        int crossAxisCount = 4;
        WGridViewProps grid{};
    };
    explicit WGridViewCount(Props p)
        : StatelessWidget(p.grid.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

// As many tiles across as a largest tile extent allows.
class WGridViewExtent final : public kit::StatelessWidget {
public:
    struct Props {
        double maxCrossAxisExtent = 64;
        WGridViewProps grid{};
    };
    explicit WGridViewExtent(Props p)
        : StatelessWidget(p.grid.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

// The administration pages' grid: vertical, sized to its content, tiles at least one pixel apart, and a short text
// in place of a missing child list.
class AdminGridViewCountM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        std::optional<std::vector<kit::WidgetRef>> children{};
        std::optional<kit::EdgeInsets> padding{};
        std::optional<kit::ScrollPhysicsRef> physics{};
        std::optional<double> crossAxisSpacing{};
        std::optional<double> mainAxisSpacing{};
        std::optional<std::int64_t> crossAxisCount{};
        std::optional<double> childAspectRatio{};
    };
    explicit AdminGridViewCountM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
