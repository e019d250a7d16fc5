#pragma once

#include "kit/scroll/ScrollView.h"

namespace kit {

enum class RefreshMode { idle, pulling, armed, processing };

// Starts and ends the refreshes and loads of a PullToRefresh view.
class RefreshController : public ChangeNotifier {
public:
    // Starts a refresh as if the user had pulled.
    void callRefresh();
    void finishRefresh();
    // `noMore`: the last page is in; pulling up loads nothing more.
    void finishLoad(bool noMore = false);
    bool refreshing() const { return refreshing_; }
    bool loading() const { return loading_; }
    bool noMore() const { return noMore_; }

private:
    friend class PullToRefreshState;
    bool refreshing_ = false;
    bool loading_ = false;
    bool noMore_ = false;
    std::function<void()> start_{};
};

// Slivers that reload when pulled down past `triggerOffset` (onRefresh) and load more when scrolled to the end
// (onLoad); each runs until the controller hears it finished. The header shows over the pulled gap and, while
// refreshing, above the content; the footer shows at the end while loading or when there is no more.
class PullToRefresh : public StatefulWidget {
public:
    using IndicatorBuilder = std::function<WidgetRef(BuildContext&, RefreshMode, double extent)>;
    struct Props {
        KeyRef key{};
        std::shared_ptr<RefreshController> controller{};
        ScrollViewProps scroll{};
        double triggerOffset = 60;
        std::function<void()> onRefresh{};
        std::function<void()> onLoad{};
        IndicatorBuilder header{};
        IndicatorBuilder footer{};
        // Shown instead of the slivers while there are none.
        WidgetRef emptyWidget{};
        WidgetList slivers{};
    };
    explicit PullToRefresh(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
