#pragma once

// Tabs: a controller that keeps the selected index, the bar of tabs with its moving indicator, the view of
// pages it switches, and the bottom navigation bar.

#include "kit/material/Scaffold.h"

namespace kit {

class AnimationController;
class ScrollPhysics;
using ScrollPhysicsRef = std::shared_ptr<const ScrollPhysics>;
class Scheduler;

// The selected tab and the animation between tabs; `animation()` runs over tab indices (1.5 is half way
// between the second and the third tab).
class TabController : public ChangeNotifier {
public:
    TabController(Scheduler& scheduler, int length, int initialIndex = 0);
    ~TabController() override;
    static std::shared_ptr<TabController> create(Scheduler& scheduler, int length, int initialIndex = 0) {
        return std::make_shared<TabController>(scheduler, length, initialIndex);
    }
    int length() const { return length_; }
    int index() const { return index_; }
    int previousIndex() const { return previousIndex_; }
    bool indexIsChanging() const { return changing_; }
    // Animates to `index`; an index out of range is ignored.
    void animateTo(int index, std::chrono::milliseconds duration = std::chrono::milliseconds(300));
    void setIndex(int index);
    // Where the view stands between tabs, in [-1, 1] from the index (a drag moves it).
    double offset() const;
    void setOffset(double offset);
    double value() const;
    const std::shared_ptr<AnimationController>& animation() const { return animation_; }
    void dispose();

private:
    std::shared_ptr<AnimationController> animation_;
    int length_ = 0;
    int index_ = 0;
    int previousIndex_ = 0;
    bool changing_ = false;
    int listener_ = 0;
};

// Owns a TabController for the tab bar and tab view below it, kept across rebuilds.
class DefaultTabController : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        int length = 0;
        int initialIndex = 0;
        WidgetRef child{};
    };
    explicit DefaultTabController(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
    static std::shared_ptr<TabController> maybeOf(BuildContext& context);
};

class Tab : public StatelessWidget, public PreferredSizeWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<QString> text{};
        WidgetRef icon{};
        EdgeInsets iconMargin = EdgeInsets::only(0, 0, 0, 10);
        std::optional<double> height{};
        WidgetRef child{};
    };
    explicit Tab(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    Size preferredSize() const override;
    WidgetRef build(BuildContext& context) const override;
};

enum class TabBarIndicatorSize { tab, label };

class TabBar : public StatefulWidget, public PreferredSizeWidget {
public:
    struct Props {
        KeyRef key{};
        WidgetList tabs{};
        std::shared_ptr<TabController> controller{}; // the DefaultTabController's when unset
        bool isScrollable = false;
        std::optional<EdgeInsets> padding{};
        std::optional<Color> indicatorColor{};
        double indicatorWeight = 2;
        EdgeInsets indicatorPadding{};
        TabBarIndicatorSize indicatorSize = TabBarIndicatorSize::tab;
        std::optional<Color> labelColor{};
        std::optional<Color> unselectedLabelColor{};
        std::optional<TextStyle> labelStyle{};
        std::optional<TextStyle> unselectedLabelStyle{};
        std::optional<EdgeInsets> labelPadding{};
        std::optional<Color> overlayColor{};
        std::function<void(int)> onTap{};
    };
    explicit TabBar(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    Size preferredSize() const override;
    std::unique_ptr<State> createState() const override;
};

// One page per tab in a PageView: a tab chosen on the bar slides the pages, and a swipe moves the bar's indicator
// and chooses the tab it settles on.
class TabBarView : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<TabController> controller{};
        // On top of the tab view's own; NeverScrollableScrollPhysics turns swiping off.
        ScrollPhysicsRef physics{};
        WidgetList children{};
    };
    explicit TabBarView(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

struct BottomNavigationBarItem {
    WidgetRef icon{};
    WidgetRef activeIcon{};
    std::optional<QString> label{};
    std::optional<Color> backgroundColor{};
    std::optional<QString> tooltip{};
};

enum class BottomNavigationBarType { fixed, shifting };

class BottomNavigationBar : public StatelessWidget {
public:
    static constexpr double kHeight = 56;
    struct Props {
        KeyRef key{};
        std::vector<BottomNavigationBarItem> items{};
        int currentIndex = 0;
        std::optional<double> elevation{};
        std::optional<BottomNavigationBarType> type{}; // fixed for fewer than four items
        std::optional<Color> fixedColor{};
        std::optional<Color> backgroundColor{};
        double iconSize = 24;
        std::optional<Color> selectedItemColor{};
        std::optional<Color> unselectedItemColor{};
        std::optional<TextStyle> selectedLabelStyle{};
        std::optional<TextStyle> unselectedLabelStyle{};
        double selectedFontSize = 14;
        double unselectedFontSize = 12;
        std::optional<bool> showSelectedLabels{};
        std::optional<bool> showUnselectedLabels{};
        std::function<void(int)> onTap{};
    };
    explicit BottomNavigationBar(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    BottomNavigationBarType effectiveType() const;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
