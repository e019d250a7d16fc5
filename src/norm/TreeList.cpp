/*
 * Builds the tree view node by node and remembers which nodes were toggled. build wraps the root
 * node in two nested scroll views with a bar for each, and buildNode calls itself for the children
 * of open nodes. A toggle goes through expansion, which writes to a map keyed by the node's path,
 * and then rebuilds that node alone. Because the state lives in the map and not in the widgets, a
 * branch that is closed and reopened shows its inner nodes as they were left.
 */
#include "norm/TreeList.h"

#include "norm/ScrollbarNorm.h"

#include "base/Clock.h"
#include "kit/material/Buttons.h"
#include "kit/painting/Canvas.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr char32_t kArrowDropDown = 0xe5c5;
constexpr char32_t kArrowRight = 0xe5df;
constexpr Color kConnector{TreeList::kConnectorColor};

// A connector line 1 wide at the left edge, from the top down to `fraction` of the height.
class TreeConnectorPainter : public CustomPainter {
public:
    explicit TreeConnectorPainter(double fraction)
        : fraction_(fraction) {}
    void paint(Canvas& canvas, Size size) const override {
        canvas.drawRect(Rect::fromLTWH(0, 0, 1, size.height * fraction_), Paint{.color = kConnector});
    }
    // The fraction is the only input to the drawing, so an equal one needs no repaint; a painter
    // of another type always does.
    bool shouldRepaint(const CustomPainter& old) const override {
        const auto* o = dynamic_cast<const TreeConnectorPainter*>(&old);
        return !o || o->fraction_ != fraction_;
    }

private:
    double fraction_;
};

WidgetRef withConnector(double fraction, WidgetRef child) {
    return make<CustomPaint>({.painter = std::make_shared<const TreeConnectorPainter>(fraction), .child = child});
}

// Backslashes must be doubled before dashes are escaped, or the backslash added for a dash would
// be doubled too. The key a-b becomes a\-b, and keys with neither character are returned as they
// are.
QString escapedTreeKey(const QString& key) {
    if (!key.contains(u'-') && !key.contains(u'\\')) return key;
    QString out = key;
    out.replace(u"\\"_s, u"\\\\"_s);
    out.replace(u"-"_s, u"\\-"_s);
    return out;
}

} // namespace

TreeList::TreeList(base::Value d, bool expanded, QString root)
    : data(std::move(d))
    , expandedByDefault(expanded)
    , rootKey(std::move(root))
    , horizontalController(std::make_shared<ScrollController>())
    , verticalController(std::make_shared<ScrollController>())
    , horizontalBarKey(GlobalKey<ScrollbarNormState>::create())
    , verticalBarKey(GlobalKey<ScrollbarNormState>::create()) {}

TreeList::~TreeList() = default;

// A root with the key r gives -r, and its child a-b, whose path is -r, gives -r-a\-b. Subclasses
// must therefore set a child's path to its parent's expansion key, or nodes would share or lose
// their state.
QString TreeList::expansionKey(const TreeData& item) {
    return item.path + u'-' + escapedTreeKey(item.key);
}

// The map holds departures from the default, not openness itself: in a tree that starts expanded,
// true means closed. Nodes never toggled are absent and follow the default.
bool TreeList::isExpansion(const QString& completePath) const {
    const bool recorded = expansionMap.value(completePath, false);
    return expandedByDefault ? !recorded : recorded;
}

bool TreeList::isExpansion(const TreeData& item) const {
    return isExpansion(expansionKey(item));
}

void TreeList::expansion(bool open, const TreeData& item) {
    // Stored in the same sense as isExpansion reads it, so the two must change together. Closing a
    // node of a tree that starts expanded stores true.
    expansionMap.insert(expansionKey(item), expandedByDefault ? !open : open);
    // The thumbs follow the content's new size once it has laid out.
    std::weak_ptr<TreeList> weak = weak_from_this();
    base::currentClock().singleShot(std::chrono::milliseconds(100), [weak] {
        auto self = weak.lock();
        if (!self) return;
        for (const auto& key : {self->horizontalBarKey, self->verticalBarKey})
            if (auto* bar = key->currentState()) bar->refresh();
    });
}

WidgetRef TreeList::expandWidget(bool open) const {
    return make<Icon>({.icon = IconData::material(open ? kArrowDropDown : kArrowRight), .size = 20});
}

WidgetRef TreeList::buildNode(const TreeData& item, bool first, bool last) {
    // The builders and callbacks below own the tree through this pointer, which is why it must be
    // created by make_shared.
    std::shared_ptr<TreeList> self = shared_from_this();
    // The key ties the widget's state to the node rather than to its position among its siblings.
    return make<StatefulBuilder>(
        {.key = valueKey(expansionKey(item)),
         .builder = [self, item, first, last](BuildContext&, const StateSetter& setState) {
             const bool open = self->isExpansion(item);
             WidgetList blocks;
             if (open) {
                 // Children are asked for only while the node is open, so a large value costs
                 // nothing for its closed branches.
                 const std::vector<TreeData> kids = self->children(item);
                 for (std::size_t i = 0; i < kids.size(); ++i)
                     blocks.push_back(self->buildNode(kids[i], false, i + 1 == kids.size()));
             }
             auto toggle = [self, item, setState] {
                 // Reads the state again at the moment of the tap rather than using the value
                 // captured at build time.
                 self->expansion(!self->isExpansion(item), item);
                 setState({});
             };

             WidgetList cells;
             // The root has no parent line and so no stub. Other nodes keep the 8 wide space to
             // line up, but only the last child colours it, where it meets the half-height line
             // and forms a corner.
             if (!first)
                 cells.push_back(
                     make<SizedBox>({.width = 8,
                                     .height = 1,
                                     .child = make<ColoredBox>({.color = last ? kConnector : Colors::transparent})}));
             // The box keeps its 24 width even without an arrow, so leaves and branches start
             // their text at the same place.
             cells.push_back(
                 make<SizedBox>({.width = 24,
                                 .height = 24,
                                 .child = self->hasChildren(item) ? make<IconButton>({.iconSize = 20,
                                                                                      .padding = EdgeInsets::all(0),
                                                                                      .splashRadius = 10,
                                                                                      .onPressed = toggle,
                                                                                      .icon = self->expandWidget(open)})
                                                                  : WidgetRef{}}));
             cells.push_back(make<GestureDetector>({.onDoubleTap = toggle, .child = self->buildKeyValue(item)}));
             WidgetRef row = make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(cells)});
             // Applied to the row before the children are added, so the line stops at the middle
             // of this row and does not run on beside an open last child.
             if (last) row = withConnector(0.5, row);

             WidgetRef block = row;
             if (!blocks.empty()) {
                 // Puts the children's line under the centre of this node's arrow box: 0 + 24 - 12
                 // = 12 for the root, 8 + 24 - 12 = 20 for the others.
                 const double inset = (first ? 0 : 8) + 24 - 12;
                 block = make<Column>(
                     {.mainAxisSize = MainAxisSize::min,
                      .crossAxisAlignment = CrossAxisAlignment::start,
                      .children = {
                          row, make<Padding>({.padding = EdgeInsets::only(inset),
                                              .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                                     .crossAxisAlignment = CrossAxisAlignment::start,
                                                                     .children = std::move(blocks)})})}});
             }
             // Covers the whole block, open children included, so that the line reaches the next
             // sibling without a gap.
             if (!first && !last) block = withConnector(1, block);
             return block;
         }});
}

WidgetRef TreeList::build() {
    std::shared_ptr<TreeList> self = shared_from_this();
    return make<LayoutBuilder>({.builder = [self](BuildContext&, const BoxConstraints& constraints) {
        const TreeData root{.key = self->rootKey, .value = self->data, .path = QString()};
        WidgetRef area =
            make<SingleChildScrollView>({.controller = self->verticalController,
                                         .child = make<SingleChildScrollView>({.scrollDirection = Axis::horizontal,
                                                                               .controller = self->horizontalController,
                                                                               .child = self->buildNode(root)})});
        // Expanded needs a finite size to divide. Where a side is unbounded, such as the height
        // inside a vertically scrolling list, the tree takes its natural size on that side
        // instead.
        const bool wide = std::isfinite(constraints.maxWidth);
        const bool tall = std::isfinite(constraints.maxHeight);
        const Color barColor{0x8A000000};
        WidgetRef row = make<Row>({.mainAxisSize = wide ? MainAxisSize::max : MainAxisSize::min,
                                   .crossAxisAlignment = CrossAxisAlignment::start,
                                   .children = {wide ? make<Expanded>({.child = area}) : area,
                                                make<ScrollbarNorm>({.key = self->verticalBarKey,
                                                                     .controller = self->verticalController,
                                                                     .thickness = 10,
                                                                     .color = barColor})}});
        return make<Column>({.mainAxisSize = tall ? MainAxisSize::max : MainAxisSize::min,
                             .crossAxisAlignment = CrossAxisAlignment::start,
                             .children = {tall ? make<Expanded>({.child = row}) : row,
                                          make<ScrollbarNorm>({.key = self->horizontalBarKey,
                                                               .controller = self->horizontalController,
                                                               .thickness = 10,
                                                               .color = barColor})}});
    }});
}
