#pragma once

#include "kit/scroll/ScrollView.h"

namespace kit {

// A scroll controller that counts in pages: a page is the viewport times `viewportFraction`.
class PageController : public ScrollController {
public:
    explicit PageController(int initialPage = 0, bool keepPage = true, double viewportFraction = 1)
        : ScrollController(0, keepPage)
        , initialPage_(initialPage)
        , viewportFraction_(viewportFraction > 0 ? viewportFraction : 1) {}

    int initialPage() const { return initialPage_; }
    double viewportFraction() const { return viewportFraction_; }
    // The page shown (fractional while between pages); the initial page before any view is attached.
    double page() const;
    void jumpToPage(int page);
    void animateToPage(int page, Duration duration, CurveRef curve = {});
    void nextPage(Duration duration, CurveRef curve = {});
    void previousPage(Duration duration, CurveRef curve = {});

    std::unique_ptr<ScrollPosition> createScrollPosition(ScrollPhysicsRef physics, ScrollContext* context) override;
    void detach(ScrollPosition* position) override;

private:
    int initialPage_ = 0;
    std::optional<double> keptPage_{};
    double viewportFraction_ = 1;
};

// A position that keeps its page when the viewport changes size.
class PagePosition : public ScrollPosition {
public:
    PagePosition(ScrollPhysicsRef physics, ScrollContext* context, double initialPage, double viewportFraction);
    ScrollMetrics metrics() const override;
    bool applyViewportDimension(double viewport) override;
    double pageExtent() const { return viewportDimension() * viewportFraction_; }
    double page() const;
    double pixelsForPage(double page) const { return page * pageExtent(); }

private:
    double viewportFraction_ = 1;
    std::optional<double> pendingPage_{};
};

// Pages side by side that snap into place; `onPageChanged` hears each new page that comes to the middle.
struct PageViewProps {
    KeyRef key{};
    Axis scrollDirection = Axis::horizontal;
    bool reverse = false;
    std::shared_ptr<PageController> controller{};
    ScrollPhysicsRef physics{};
    bool pageSnapping = true;
    std::function<void(int)> onPageChanged{};
    bool allowImplicitScrolling = false;
    // Pages narrower than the view (a viewport fraction below 1) start and end in the middle.
    bool padEnds = true;
    std::optional<int> itemCount{};
    std::function<WidgetRef(BuildContext&, int)> itemBuilder{};
    WidgetList children{};
};
class PageView : public PropsWidget<StatefulWidget, PageViewProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
