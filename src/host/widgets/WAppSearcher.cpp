/*
 * Draws the searcher page from a model that holds the results, and feeds the user's input to that
 * model. Typing, submitting, clearing and tapping a suggestion all go through one helper, which
 * starts a pass without waiting for it; the model then signals a change and the page is built
 * again from its fields. Local tiles and remote rows are opened through the menu service. The
 * state must hook itself to the model before starting it and unhook itself when disposed of.
 */
#include "host/widgets/WAppSearcher.h"

#include "host/services/QoMenu.h"
#include "host/widgets/WAppSearcherModel.h"
#include "host/widgets/WMenuItem.h"
#include "host/widgets/WSearcherBoxEx.h"
#include "kit/material/InkWell.h"
#include "kit/material/ListTile.h"
#include "kit/material/Progress.h"
#include "kit/material/Tabs.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollView.h"
#include "kit/scroll/Scrollbar.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr double kSearcherTileWidth = 80;
constexpr Color kSearcherBadgeRed = Color(0xFFF44336);
// Used for the line's thickness and subtracted from the tab height, so both stay in step: 30 for
// the label and 2 for the line make 32.
constexpr double kSearcherIndicator = 2;

WidgetRef searcherGap() {
    return make<SizedBox>({.height = 8});
}

// The tile of a local result. The searcher shows no badges and leaves the entry's badge state alone.
WidgetRef searcherTile(QoMenu& menu, const MenuItemRef& item) {
    // The padding lies outside the fixed width, so a tile takes 80 + 2 × 4 = 88 of the row. In the
    // row's height of 72 it leaves 64 for the tile itself.
    return make<Padding>(
        {.padding = EdgeInsets::all(4),
         .child =
             make<SizedBox>({.width = kSearcherTileWidth,
                             .child = make<WMenuItem>({.key = valueKey(u"searcherLocal:"_s + QString::number(item->id)),
                                                       .text = item->text,
                                                       .onTap = [&menu, item] { TqNorm::spawn(menu.menuSelect(item)); },
                                                       .badgeColor = kSearcherBadgeRed,
                                                       .icon = menu.iconOf(*item)})})});
}

// Holds the text and scroll controllers, so they survive rebuilds, and leaves the search results
// to the model.
class WAppSearcherState : public StateOf<WAppSearcher> {
public:
    void initState() override {
        // Chosen once for the life of the state: a model given by the caller comes first,
        // otherwise one is created here.
        model_ = widget().props.model ? widget().props.model : WAppSearcherModel::create();
        // The model has a single slot for this callback, so it can serve one page at a time. It is
        // set before init is started, so that a change signalled during init already reaches the
        // page.
        model_->changed = [this] {
            if (mounted()) setState();
        };
        // Not awaited: the first build draws whatever the model holds by then, and later changes
        // arrive through the callback.
        TqNorm::spawn(model_->init());
    }
    // The callback captures `this`, and a model passed in by the caller can outlive the page;
    // without this line it would call into a destroyed state.
    void dispose() override { model_->changed = nullptr; }

    WidgetRef build(BuildContext& context) override {
        const ThemeData& theme = Theme::of(context);
        WAppSearcherModel& m = *model_;
        // Reads the box when pressed, so it searches for the current text, and calls searchAgain
        // directly instead of going through pass.
        const WidgetRef search = make<TextButton>(
            {.key = valueKey(u"searcherSearch"_s),
             .style = TextButton::styleFrom(ButtonLook{.foregroundColor = theme.primaryColor, .padding = EdgeInsets{}}),
             .onPressed = [this] { model_->searchAgain(controller_->text()); },
             .child = make<Text>({.data = u"搜索"_s})});
        WidgetRef bottom;
        // Without search types `bottom` stays null and the bar has no row of tabs.
        if (const auto& types = kSearchTypes(); !types.empty()) {
            WidgetList tabs;
            // The tabs must keep the order of kSearchTypes, since the index of a tapped tab is
            // handed to changeSearchType as it is. A type without a text gets an empty label.
            for (std::size_t i = 0; i < types.size(); ++i)
                tabs.push_back(make<Tab>(
                    {.key = valueKey(u"searcherTab:"_s + QString::number(i)),
                     // The bar's own indicator line takes the rest of the 32-pixel row.
                     .height = 32 - kSearcherIndicator,
                     .child = make<Center>({.child = make<Text>({.data = types[i].text.value_or(QString())})})}));
            // The number of types is also the key, so a different number gives a new tab
            // controller with the matching length instead of carrying over the old one's state.
            bottom = make<PreferredSize>(
                {.preferredSize = Size{0, 32},
                 .child = make<DefaultTabController>(
                     {.key = valueKey(int(types.size())),
                      .length = int(types.size()),
                      .child = make<TabBar>({.key = valueKey(u"searcherTabs"_s),
                                             .tabs = tabs,
                                             .isScrollable = true,
                                             .indicatorWeight = kSearcherIndicator,
                                             .labelColor = Color(0xFF000000),
                                             .unselectedLabelColor = Color(0xFF000000),
                                             .onTap = [this](int i) { model_->changeSearchType(i); }})})});
        }
        // Submitting passes the text with `online` true; each edit passes it with false, and
        // clearing passes an empty text with false. The box shares controller_ with the search
        // button and the suggestions.
        const WidgetRef bar =
            make<AppBar>({.title = make<WSearcherBoxEx>({.hintText = u"搜索小程序、文档、解决方案"_s,
                                                         .onSubmitted = [this](const QString& t) { pass(t, true); },
                                                         .onChanged = [this](const QString& t) { pass(t, false); },
                                                         .onCleared = [this] { pass(QString(), false); },
                                                         .controller = controller_,
                                                         .autofocus = true}),
                          .actions = {make<Padding>({.padding = EdgeInsets::symmetric(4, 0), .child = search})},
                          .bottom = bottom,
                          // A light bar: the black tab labels and the primary-coloured action need it.
                          .backgroundColor = Color(0xFFFFFFFF),
                          .foregroundColor = Color(0xDD000000),
                          .titleSpacing = 0});
        // Suggestions and remote results scroll together as one area, so neither needs a height of
        // its own.
        const WidgetRef area = make<SingleChildScrollView>(
            {.child = make<Column>(
                 {.crossAxisAlignment = CrossAxisAlignment::stretch,
                  .children = {make<WStickyHeader>({.title = u"模糊搜索"_s}), suggestionsView(m), remoteView(m)}})});
        // The local results stay in place above the scrolling area, which takes the remaining
        // height.
        return make<Scaffold>({.appBar = bar,
                               .body = make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                                     .children = {make<WStickyHeader>({.title = u"本地应用"_s}),
                                                                  localView(m), make<Expanded>({.child = area})}})});
    }

private:
    // Starts a pass in the model and returns at once; its results show up through the change
    // callback. `online` is true for a submitted text or a tapped suggestion and false while
    // typing.
    void pass(const QString& text, bool online) { TqNorm::spawn(model_->onValueChanged(text, online)); }

    // Shows the matching entries as one row that scrolls sideways, or just a gap when there are
    // none.
    WidgetRef localView(WAppSearcherModel& m) {
        if (m.localResults.empty()) return searcherGap();
        QoMenu& menu = QoMenu::it();
        WidgetList tiles;
        for (const auto& item : m.localResults)
            tiles.push_back(searcherTile(menu, item));
        // A sideways list in a column needs a fixed height. At 88 per tile, six tiles take 528, so
        // on a page 400 wide the rest is reached by scrolling; the bar follows the list through
        // the shared controller.
        return make<SizedBox>(
            {.height = 72,
             .child = make<Scrollbar>(
                 {.controller = lsc_,
                  .child = make<ListView>(
                      {.scroll = {.scrollDirection = Axis::horizontal, .controller = lsc_}, .children = tiles})})});
    }

    // Shows one row of height 56 per suggestion, so five make 280, or just a gap when there are
    // none.
    WidgetRef suggestionsView(WAppSearcherModel& m) {
        if (m.suggestions.isEmpty()) return searcherGap();
        WidgetList rows;
        for (const QString& s : m.suggestions)
            rows.push_back(make<SizedBox>(
                {.height = 56,
                 .child = make<InkWell>(
                     {.key = valueKey(u"searcherSuggestion:"_s + s),
                      .onTap =
                          [this, s] {
                              // The box is set first so that it shows the text being searched for,
                              // and a later press of the search button uses it too. `s` is a copy,
                              // because the model may replace its suggestions before or during the
                              // pass.
                              controller_->setText(s);
                              pass(s, true);
                          },
                      .child = make<Align>({.alignment = Alignment::centerLeft(),
                                            .child = make<Padding>({.padding = EdgeInsets::symmetric(16, 0),
                                                                    .child = make<Text>({.data = s})})})})}));
        return make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = rows});
    }

    // Shows one of three things: the grouped results, a progress ring with a text, or a note that
    // there is no data.
    WidgetRef remoteView(WAppSearcherModel& m) {
        WidgetList parts;
        // A running search hides the results of the one before, even though the model may still
        // hold them.
        if (!m.searching && !m.remoteResults.empty()) {
            QoMenu& menu = QoMenu::it();
            for (const auto& group : m.remoteResults) {
                parts.push_back(make<WStickyHeader>({.title = group.name.value_or(QString())}));
                for (const auto& item : group.items) {
                    // Copied for the tap handler, which may run after the model has replaced the
                    // results this item belongs to.
                    const QString url = item.url;
                    parts.push_back(make<ListTile>(
                        {.key = valueKey(u"searcherRemote:"_s + url),
                         .title = make<Text>({.data = item.name}),
                         .subtitle =
                             make<Text>({.data = item.label(), .overflow = TextOverflow::ellipsis, .maxLines = 1}),
                         .onTap = [&menu, url] { TqNorm::spawn(menu.openFromUrl(url)); }}));
                }
            }
        } else {
            // The general heading belongs to this branch only, since with results each group
            // brings its own name as a heading.
            parts = {make<WStickyHeader>({.title = u"搜索结果"_s}), make<SizedBox>({.height = 16})};
            // The ring goes in ahead of the text that is added below for both cases.
            if (m.searching)
                parts.insert(parts.end(), {make<Center>({.child = make<CircularProgressIndicator>({})}),
                                           make<SizedBox>({.height = 16})});
            parts.push_back(make<Center>(
                {.child = m.searching
                              ? make<Text>({.data = u"正在查询"_s})
                              : make<Text>({.data = u"暂无数据"_s, .style = TextStyle{.color = Color(0xFF9E9E9E)}})}));
        }
        return make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = parts});
    }

    std::shared_ptr<TextEditingController> controller_ = std::make_shared<TextEditingController>();
    std::shared_ptr<ScrollController> lsc_ = std::make_shared<ScrollController>();
    std::shared_ptr<WAppSearcherModel> model_;
};

} // namespace

std::unique_ptr<State> WAppSearcher::createState() const {
    return std::make_unique<WAppSearcherState>();
}

void WAppSearcher::open(BuildContext& context) {
    NavigatorState* navigator = Navigator::maybeOf(context, true);
    if (!navigator) return;
    // The pushed page is given no model, so its state creates one when it starts.
    navigator->push(makePageRoute({.builder = [](BuildContext&) -> WidgetRef { return make<WAppSearcher>(); }}));
}

WidgetRef WStickyHeader::build(BuildContext&) const {
    // The alignment keeps the title at the left when the parent column stretches the band to full
    // width.
    return make<ColoredBox>(
        {.color = Color(0xFFF2F3F5),
         .child = make<Padding>({.padding = EdgeInsets::symmetric(16, 8),
                                 .child = make<Align>({.alignment = Alignment::centerLeft(),
                                                       .child = make<Text>({.data = props.title})})})});
}
