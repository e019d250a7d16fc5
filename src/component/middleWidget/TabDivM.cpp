/*
 * Builds a tab bar above its tab bodies under one DefaultTabController and reports settled tab
 * changes. TabDiv evens out the headers and bodies, picks a valid first tab and puts a TabListener
 * below the controller's scope, because the lookup searches upwards from the listener's context.
 * On each build the listener hands the controller it finds to attach, and later passes changes on
 * to onChange.
 */
#include "component/middleWidget/TabDivM.h"

#include "kit/material/Tabs.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Listens to the controller of the scope above it from the build on: a change right after the view appears is
// reported like any other. A tab count change replaces the controller; the next build moves the listener over.
class TabListener final : public kit::StatefulWidget {
public:
    // attach is called on each build of the listener, even when the controller is unchanged, and
    // gets null if no scope is found. onChange is called only for changes after the listener was
    // added.
    struct Props {
        std::function<void(const std::shared_ptr<kit::TabController>&)> attach{};
        std::function<void(const kit::TabController&)> onChange{};
        kit::WidgetRef child{};
    };
    explicit TabListener(Props p)
        : props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};

class TabListenerState final : public kit::StateOf<TabListener> {
public:
    void dispose() override { detach(); }
    kit::WidgetRef build(kit::BuildContext& context) override {
        const std::shared_ptr<kit::TabController> c = kit::DefaultTabController::maybeOf(context);
        // A rebuild under the same controller skips this, so no second listener is added and
        // reported_ is kept. A new controller, or none, first takes the listener off the old one.
        if (c != controller_.lock()) {
            detach();
            if (c) {
                controller_ = c;
                // The tab shown at this moment counts as already reported, so attaching alone
                // causes no onChange.
                reported_ = c->index();
                listener_ = c->addListener([this] { changed(); });
            }
        }
        if (widget().props.attach) widget().props.attach(c);
        return widget().props.child;
    }

private:
    void changed() {
        const auto c = controller_.lock();
        // Only a settled change to another tab counts: the start of an animation, or a tap on the tab shown, not.
        if (!c || c->indexIsChanging() || c->index() == reported_) return;
        // Stored before the callback, so that a notification raised from inside onChange for the
        // same tab is dropped. Going from tab 0 to tab 2, notifications during the animation are
        // passed over, and the first settled one finds 2 against 0 and reports once.
        reported_ = c->index();
        if (widget().props.onChange) widget().props.onChange(*c);
    }
    // Does nothing when there is no controller or it is already destroyed, so build and dispose
    // can call it without checking first.
    void detach() {
        if (auto c = controller_.lock()) c->removeListener(listener_);
        controller_.reset();
    }
    // Weak, so that the listener does not keep a replaced controller alive; each use has to lock
    // it and cope with null.
    std::weak_ptr<kit::TabController> controller_;
    int listener_ = 0;
    int reported_ = 0;
};

std::unique_ptr<kit::State> TabListener::createState() const {
    return std::make_unique<TabListenerState>();
}

kit::WidgetRef textView(const QString& text) {
    return kit::make<kit::Text>({.data = text});
}

} // namespace

kit::WidgetRef TabDiv::build(kit::BuildContext&) const {
    kit::WidgetList headers = props.headers;
    kit::WidgetList bodies = props.bodies;
    // Filling empty lists first means there is at least one tab, so count is never 0. The loops
    // below then lengthen the shorter list: 3 headers with 1 body gain 2 placeholder bodies.
    if (headers.empty()) headers.push_back(textView(u"标题"_s));
    if (bodies.empty()) bodies.push_back(textView(u"内容"_s));
    while (headers.size() < bodies.size())
        headers.push_back(textView(u"请拖入组件至tabHeader"_s));
    while (bodies.size() < headers.size())
        bodies.push_back(textView(u"请拖入组件至tabBody"_s));
    // Each header sits in the middle of its tab, as the toolkit's own tabs do.
    for (auto& header : headers)
        header = kit::make<kit::Center>({.heightFactor = 1.0, .child = header});
    const int count = int(headers.size());
    const std::int64_t wanted = props.index.value_or(0);
    // An index outside the tabs opens the first one: with 3 tabs, 2 stays 2, while 3 and -1 become
    // 0. The range is checked on the 64-bit value, before the cast could cut it.
    const int initial = wanted >= 0 && wanted < count ? int(wanted) : 0;

    // An absent weight and a weight of 0 both become 2.
    const double weight = props.indicatorWeight && *props.indicatorWeight != 0 ? *props.indicatorWeight : 2;
    kit::WidgetRef bar = kit::make<kit::TabBar>({.tabs = std::move(headers),
                                                 .isScrollable = props.isScrollable,
                                                 .indicatorColor = props.indicatorColor,
                                                 .indicatorWeight = weight,
                                                 .indicatorPadding = props.indicatorPadding,
                                                 .labelColor = props.labelColor,
                                                 .labelPadding = props.labelPadding});
    kit::ScrollPhysicsRef physics;
    // Given to the body view alone, so it stops swiping between the bodies and leaves the tab
    // bar's isScrollable as it is.
    if (!props.allowScrolling) physics = std::make_shared<kit::NeverScrollableScrollPhysics>();
    return kit::make<kit::DefaultTabController>(
        {.key = props.key,
         .length = count,
         .initialIndex = initial,
         .child = kit::make<TabListener>(
             {.attach = props.attach,
              .onChange = props.onChange,
              .child = kit::make<kit::Column>(
                  {.children = {
                       kit::make<kit::Container>({.width = kit::kInfinity,
                                                  .height = props.tabHeaderHeight,
                                                  .alignment = props.tabHeaderAlignment,
                                                  .color = props.tabHeaderBackGroundColor,
                                                  .child = std::move(bar)}),
                       kit::make<kit::Expanded>({.child = kit::make<kit::TabBarView>(
                                                     {.physics = physics, .children = std::move(bodies)})})}})})});
}
