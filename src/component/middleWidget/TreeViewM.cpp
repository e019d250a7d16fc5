/*
 * Shows a flat list of records as an indented tree of rows with expanders and optional check
 * boxes. The state owns a tree model; a build places the records again only when their ids,
 * parents, keys or root differ, and then draws the model's visible rows. Taps change the model
 * first, then request a rebuild, and row and check taps finally report the resulting ids to the
 * bound script functions. Rows hold raw pointers to model nodes, so a generation counter, raised
 * whenever the tree is placed again during a build, disarms the handlers of older rows.
 */
#include "component/middleWidget/TreeViewM.h"

#include "base/TextForm.h"
#include "component/middleWidget/TreeViewModel.h"
#include "component/staticConst/Icons.h"
#include "engine/ComponentEvents.h"
#include "kit/material/Buttons.h"
#include "kit/material/InkWell.h"
#include "kit/material/Material.h"
#include "kit/scroll/ScrollView.h"
#include "kit/scroll/Slivers.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using namespace tree_view;

namespace {

TreeSettings treeSettingsOf(const TreeViewM::Props& p) {
    return {.listData = p.listData,
            .idKey = p.idChild,
            .parentKey = p.idParent,
            .rootValue = p.rootValue,
            .checkedIds = p.argCheckedIds,
            .flags = p.flags};
}

// The glyph takes 60 percent of the button's square, so a row height of 40 gives an icon of 24.
kit::WidgetRef treeIconButton(const char16_t* icon, double size, std::optional<kit::Color> color,
                              std::function<void()> onPressed) {
    return kit::make<kit::IconButton>(
        {.iconSize = size * 0.6,
         .padding = kit::EdgeInsets::all(0),
         .color = color,
         .onPressed = std::move(onPressed),
         .icon = kit::make<kit::Icon>(
             {.icon = iconDataFromJson(Value(QString::fromUtf16(icon))), .size = size * 0.6, .color = color})});
}

class TreeViewState final : public kit::StateOf<TreeViewM> {
public:
    // Only this first placing asks for parent check states to be derived from the children; a
    // later placing during a build takes the checks from the given ids as they are.
    void initState() override { model_.build(treeSettingsOf(widget().props), true); }

    kit::WidgetRef build(kit::BuildContext& context) override {
        // Expansion, selection and checks survive being scrolled out of an enclosing lazy list.
        if (!keepAlive_) keepAlive_ = kit::AutomaticKeepAlive::keep(context);
        const auto& p = widget().props;
        // The same records under the same keys keep the user's expansion, selection and checks; any other
        // shape is a new tree.
        const TreeSettings s = treeSettingsOf(p);
        // The comparison follows list order, so reordered records also make a new tree; nodes
        // refer to their records by position. Changed fields outside the shape, such as the shown
        // text, need no new tree because rows read them from the current list.
        if (TreeModel::shapeOf(s) != model_.shape()) {
            model_.build(s, false);
            // Must change together with the model: handlers made earlier still point at the
            // destroyed nodes, and the old number is what stops them.
            ++generation_;
        }
        return kit::make<kit::ListView>({.scroll = {.physics = p.physics, .shrinkWrap = true},
                                         .padding = kit::EdgeInsets::all(0),
                                         .itemCount = static_cast<int>(model_.rows().size()),
                                         .itemBuilder = [this](kit::BuildContext&, int i) {
                                             // Items are made on demand, so the index is resolved
                                             // against the model's visible rows at that moment.
                                             return row(*model_.rows()[static_cast<std::size_t>(i)]);
                                         }});
    }

private:
    // Lays the text, expander, check box and extra widget over each other in a stack, with offsets
    // counted in row heights. With height 40, level 2 and boxes on the left, the indent is 40, the
    // expander sits at 40, the check box at 80 and the text begins at 120. With boxes on the
    // right, the expander is at 0 and the check box at 40 from the right edge, and the text keeps
    // 80 free there.
    kit::WidgetRef row(TreeItemInfo& n) {
        const auto& p = widget().props;
        const double h = p.itemHeight;
        const double indent = n.level * h / 2;
        const bool right = p.flags & boxesRight;
        const bool checks = p.flags & withCheckbox;
        const double box = checks ? 2 * h : h;
        const TreeItemFlags& f = model_.flagsOf(n);
        const base::List* list = p.listData.asList();
        // An index beyond the current list gives an empty record instead of reading past its end.
        const Value record = list && n.dataIndex < list->size() ? (*list)[n.dataIndex] : Value();
        const base::Map* m = record.asMap();
        const QString text = base::textForm(m && p.showKey ? m->value(*p.showKey) : Value());

        kit::WidgetList layers;
        layers.push_back(kit::make<kit::Padding>(
            {.padding = right ? kit::EdgeInsets::only(indent, 0, box, 0) : kit::EdgeInsets::only(indent + box, 0, 0, 0),
             .child = kit::make<kit::ConstrainedBox>(
                 {.constraints = kit::BoxConstraints(0, kit::kInfinity, h, kit::kInfinity),
                  .child = kit::make<kit::Align>(
                      {.alignment = kit::Alignment::centerLeft(), .child = kit::make<kit::Text>({.data = text})})})}));
        // A leaf keeps an empty square where the expander would be.
        kit::WidgetRef expander = kit::make<kit::SizedBox>({.width = h, .height = h});
        if (f.state & hasChildren)
            expander = kit::make<kit::SizedBox>(
                {.width = h,
                 .height = h,
                 .child = treeIconButton(
                     (f.state & expanded) ? u"keyboard_arrow_down" : u"keyboard_arrow_right", h, std::nullopt,
                     guarded(n, [this](TreeItemInfo& m) { setState([this, &m] { model_.toggleExpanded(m); }); }))});
        layers.push_back(right ? kit::make<kit::Positioned>({.top = 0, .right = 0, .child = expander})
                               : kit::make<kit::Positioned>({.left = indent, .top = 0, .child = expander}));
        if (checks) {
            const char16_t* icon = f.check == checked   ? u"check_box"
                                   : f.check == partial ? u"indeterminate_check_box"
                                                        : u"check_box_outline_blank";
            auto check = kit::make<kit::SizedBox>(
                {.width = h,
                 .height = h,
                 .child = treeIconButton(icon, h, p.crCheckbox, guarded(n, [this](TreeItemInfo& m) { checkTap(m); }))});
            layers.push_back(right ? kit::make<kit::Positioned>({.top = 0, .right = h, .child = check})
                                   : kit::make<kit::Positioned>({.left = indent + h, .top = 0, .child = check}));
        }
        // The extra widget stays two row heights from the right edge, the room that expander and
        // check box take when they are on that side.
        if (p.extraWidget)
            layers.push_back(kit::make<kit::Positioned>({.top = 0, .right = 2 * h, .child = p.extraWidget}));

        // Without a colour for the row's state, the material becomes transparent and lets the
        // background through.
        const std::optional<kit::Color> fill = (f.state & selected) ? p.crItemSelected : p.crItemNormal;
        return kit::make<kit::Material>(
            {.type = fill ? kit::MaterialType::canvas : kit::MaterialType::transparency,
             .color = fill,
             .child =
                 kit::make<kit::InkWell>({.onTap = guarded(n, [this, record](TreeItemInfo& m) { rowTap(m, record); }),
                                          .child = kit::make<kit::Stack>({.children = std::move(layers)})})});
    }

    // A tap of a row built before the tree was placed again does nothing: its node is gone.
    std::function<void()> guarded(TreeItemInfo& n, std::function<void(TreeItemInfo&)> action) {
        // The generation is copied when the row is built and compared before the node is touched.
        // The pointer alone could not tell, since a new node may reuse an old address.
        return [this, node = &n, generation = generation_, action = std::move(action)] {
            if (generation == generation_) action(*node);
        };
    }

    void rowTap(TreeItemInfo& n, const Value& record) {
        const auto& p = widget().props;
        // Tapping the row already selected in single selection ends here, with no rebuild and no
        // callback.
        if (!model_.select(n, p.flags)) return;
        // The model has already changed, so the empty function serves only to request a rebuild.
        setState([] {});
        // The script function gets two arguments: the list of selected ids and the record as it
        // was when the row was built.
        if (p.onSelectChanged)
            invokeDetached(p.onSelectChanged,
                           scriptArgs(std::array{model_.selectedIds(p.listData, p.idChild, p.flags), record}));
    }

    void checkTap(TreeItemInfo& n) {
        const auto& p = widget().props;
        model_.toggleCheck(n, p.flags);
        setState([] {});
        // The list holds partially checked nodes as well, and the tapped record is not passed
        // along.
        if (p.onCheckChanged)
            invokeDetached(p.onCheckChanged, scriptArgs(std::array{model_.checkedIds(p.listData, p.idChild, p.flags)}));
    }

    TreeModel model_;
    std::uint64_t generation_ = 0;
    // Taken on the first build, because it needs a context, and then held as long as the state.
    std::shared_ptr<kit::AutomaticKeepAlive::Handle> keepAlive_;
};

} // namespace

std::unique_ptr<kit::State> TreeViewM::createState() const {
    return std::make_unique<TreeViewState>();
}
