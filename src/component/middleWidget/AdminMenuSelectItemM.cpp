/*
 * Runs a selection page around a model that holds the items, the categories and the picks.
 * initState copies the props and creates the model, which has to happen before build, since build
 * dereferences it. Submitting a search, choosing a category, ticking the select-all box and
 * tapping a row each change the model inside setState, and the next build reads the result back.
 * Done hands the picks to the callback and may then close the route; the back arrow closes it
 * without calling the callback.
 */
#include "component/middleWidget/AdminMenuSelectItemM.h"

#include "component/middleWidget/AdminMenuSelectModel.h"
#include "component/staticConst/Icons.h"
#include "engine/VarnToast.h"
#include "kit/material/Buttons.h"
#include "kit/material/ListTile.h"
#include "kit/material/Menus.h"
#include "kit/material/Scaffold.h"
#include "kit/material/TextField.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/scroll/ScrollView.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

using Props = AdminMenuSelectItemM::Props;

// Without a colour the choice is left to the Icon. The name is read as Latin-1, which is enough
// for plain ASCII icon names.
kit::WidgetRef menuSelectIcon(const char* name, std::optional<kit::Color> color = std::nullopt, double size = 24) {
    return kit::make<kit::Icon>(
        {.icon = iconDataFromJson(Value(QString::fromLatin1(name))), .size = size, .color = color});
}

class MenuSelectItemState final : public kit::StateOf<AdminMenuSelectItemM> {
public:
    // The page takes everything but the result callback when it is made; later rebuilds keep it as it is.
    void initState() override {
        const Props& p = widget().props;
        page_ = p;
        model_.emplace(p.listData, p.mainKey, p.menuList, p.menuKey, p.selectedIdList, p.selectedMapList);
    }

    kit::WidgetRef build(kit::BuildContext& context) override {
        const Props& p = page_;
        kit::BuildContext* ctx = &context;
        kit::WidgetList column{topBar(*ctx), searchRow()};
        // The checkbox may report no value at all; that is treated as unticked.
        if (p.isSelectAll)
            column.push_back(kit::make<kit::CheckboxListTile>(
                {.key = AdminMenuSelectItemM::selectAllKey(),
                 .value = selectAll_,
                 .tile = {.title = kit::make<kit::Text>({.data = u"全部选择"_s})},
                 .onChanged = [this](std::optional<bool> v) { selectAllChanged(v.value_or(false)); }}));
        // Null entries are skipped, so callers may leave gaps in extraViews.
        for (const kit::WidgetRef& extra : p.extraViews)
            if (extra) column.push_back(extra);
        // The list scrolls, so it needs a bounded height inside the column; Expanded gives it what
        // the other rows leave over.
        column.push_back(kit::make<kit::Expanded>({.child = itemList()}));
        return kit::make<kit::Material>(
            {.color = kit::Colors::white,
             .child = kit::make<kit::Column>(
                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch, .children = std::move(column)})});
    }

private:
    kit::WidgetRef topBar(kit::BuildContext& context) {
        // The button handlers run long after this method has returned, so they keep a pointer to
        // the context, which must live as long as the buttons do.
        kit::BuildContext* ctx = &context;
        return kit::make<kit::AppBar>(
            {.leading = kit::make<kit::IconButton>({.key = AdminMenuSelectItemM::backKey(),
                                                    .onPressed = [ctx] { closeRoute(*ctx, false); },
                                                    .icon = menuSelectIcon("arrow_back")}),
             .automaticallyImplyLeading = false,
             .title = kit::make<kit::Text>({.data = page_.title}),
             .actions = {
                 kit::make<kit::TextButton>({.key = AdminMenuSelectItemM::doneKey(),
                                             .style = kit::ButtonLook{.foregroundColor = kit::Colors::white}.toStyle(),
                                             .onPressed = [this, ctx] { done(*ctx); },
                                             .child = kit::make<kit::Text>({.data = u"完成"_s})})}});
    }

    // The search runs when the text is submitted, not on each key. The controller is shared with
    // the other handlers, though, so text typed but not yet submitted still counts when a category
    // is chosen or select-all is ticked.
    kit::WidgetRef searchRow() {
        kit::WidgetList row{kit::make<kit::Expanded>(
            {.child = kit::make<kit::TextField>(
                 {.key = AdminMenuSelectItemM::searchKey(),
                  .controller = search_,
                  .decoration =
                      kit::InputDecoration{
                          .hintText = page_.searchHintText,
                          .prefixIcon = menuSelectIcon("search"),
                      },
                  .editable = kit::EditableText::Props{.onSubmitted = [this](const QString& t) { submitted(t); }}})})};
        // The drop-down exists only when the model reports a menu. A category that isn't a map
        // gets the value 0 instead of an id.
        if (model_->isMenu()) {
            std::vector<kit::DropdownMenuItem<std::int64_t>> entries;
            for (const Value& category : *model_->categories().asList())
                entries.push_back({.value = category.isMap() ? category.get(u"id").toInt() : 0,
                                   .child = kit::make<kit::Text>({.data = model_->categoryName(category)})});
            row.push_back(kit::make<kit::SizedBox>({.width = 12}));
            row.push_back(kit::make<kit::DropdownButton<std::int64_t>>(
                {.key = AdminMenuSelectItemM::categoriesKey(),
                 .items = std::move(entries),
                 .value = model_->currentCategory(),
                 .hint = kit::make<kit::Text>({.data = u"选择分类"_s}),
                 .onChanged = [this](const std::int64_t& id) { categoryPicked(id); }}));
        }
        return kit::make<kit::Padding>(
            {.padding = kit::EdgeInsets::symmetric(4, 16), .child = kit::make<kit::Row>({.children = std::move(row)})});
    }

    // Only maps whose "show" flag is true become rows; an item without the flag is left out.
    kit::WidgetRef itemList() {
        std::vector<Value> shown;
        for (const Value& item : *model_->items().asList())
            if (item.isMap() && item.get(u"show").toBool(false)) shown.push_back(item);
        // The builder is called after this method has returned, so it shares ownership of the
        // rows. It also keeps indices and itemCount in step, because both come from this one list.
        const auto rows = std::make_shared<const std::vector<Value>>(std::move(shown));
        return kit::make<kit::ListView>(
            {.itemCount = static_cast<int>(rows->size()),
             .itemBuilder = [this, rows](kit::BuildContext&, int i) { return itemRow((*rows)[std::size_t(i)], i); },
             .separatorBuilder = [](kit::BuildContext&, int) { return kit::make<kit::Divider>({.height = 1}); }});
    }

    // The index is the place among the shown rows, not in the model. If items 0, 2 and 4 of five
    // are shown, their rows get the keys 0, 1 and 2. The tap handler therefore holds the item
    // itself and not its index.
    kit::WidgetRef itemRow(const Value& item, int i) {
        const bool picked = model_->isPicked(item);
        return kit::make<kit::ListTile>(
            {.key = AdminMenuSelectItemM::rowKey(i),
             .title = kit::make<kit::Text>({.data = model_->itemName(item)}),
             .subtitle =
                 model_->isMenu() ? kit::make<kit::Text>({.data = model_->itemCategoryName(item)}) : kit::WidgetRef(),
             .trailing = menuSelectIcon("check_circle", picked ? kit::Color(0xFF2196F3) : kit::Color(0xFFBDBDBD)),
             .onTap = [this, item] { setState([this, item] { model_->toggle(item); }); }});
    }

    void submitted(const QString& text) {
        bool any = false;
        // The lambda writes to a local by reference, and the next line reads it, so this counts on
        // setState running the lambda before it returns.
        setState([&] { any = model_->search(text); });
        if (!any) VarnToast::showText(u"未找到相关信息"_s);
    }

    void categoryPicked(std::int64_t id) {
        // The search text goes along with the id, so the model has both when it applies the new
        // category.
        setState([this, id] { model_->pickCategory(id, search_->text()); });
    }

    void selectAllChanged(bool value) {
        setState([this, value] {
            model_->selectAll(value, search_->text());
            // The flag is flipped and not set from value. The two agree as long as the checkbox
            // reports the opposite of what it shows: from false, a tap reports true and the flip
            // gives true.
            selectAll_ = !selectAll_;
        });
    }

    void done(kit::BuildContext& context) {
        // The callback comes from the current widget, not from page_, so a rebuild that brings a
        // new one is respected. It runs before the route closes, while the page is still in place.
        if (const auto& onResult = widget().props.onResult) onResult(model_->pickedIds(), model_->pickedItems());
        if (page_.isGoBack) closeRoute(context, true);
    }

    // Finishing pops with true and going back pops with no result, which lets the opener tell the
    // two apart. Outside a navigator nothing happens.
    static void closeRoute(kit::BuildContext& context, bool withResult) {
        if (kit::NavigatorState* navigator = kit::Navigator::maybeOf(context))
            withResult ? navigator->pop(kit::RouteResult(Value(true))) : navigator->pop();
    }

    Props page_;
    // Optional because the model needs the props, which are first read in initState; it is filled
    // from then on.
    std::optional<AdminMenuSelectModel> model_;
    // Created with the state and not in build, so the typed text survives rebuilds.
    std::shared_ptr<kit::TextEditingController> search_ = std::make_shared<kit::TextEditingController>();
    bool selectAll_ = false;
};

} // namespace

std::unique_ptr<kit::State> AdminMenuSelectItemM::createState() const {
    return std::make_unique<MenuSelectItemState>();
}

// This key and the ones below are made from fixed strings, so code outside the page can ask for
// the same key the control was built with. Changing a string changes it for both, as long as they
// go through these functions.
kit::KeyRef AdminMenuSelectItemM::doneKey() {
    return kit::valueKey(u"menuSelectDone"_s);
}
kit::KeyRef AdminMenuSelectItemM::backKey() {
    return kit::valueKey(u"menuSelectBack"_s);
}
kit::KeyRef AdminMenuSelectItemM::searchKey() {
    return kit::valueKey(u"menuSelectSearch"_s);
}
kit::KeyRef AdminMenuSelectItemM::categoriesKey() {
    return kit::valueKey(u"menuSelectCategories"_s);
}
kit::KeyRef AdminMenuSelectItemM::selectAllKey() {
    return kit::valueKey(u"menuSelectAll"_s);
}
// The number is appended to the prefix, so rowKey(3) is made from "menuSelectRow3".
kit::KeyRef AdminMenuSelectItemM::rowKey(int i) {
    return kit::valueKey(u"menuSelectRow"_s + QString::number(i));
}
