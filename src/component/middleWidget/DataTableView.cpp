// The report table's widgets: the zones and their linked scrolling, header and body cells with their merges, the
// sort popup and the footer.
#include "base/TextForm.h"
#include "component/middleWidget/DataTableM.h"
#include "component/middleWidget/SmartTipsM.h"
#include "kit/gestures/PointerSignal.h"
#include "kit/material/Buttons.h"
#include "kit/material/Menus.h"
#include "kit/material/Tooltip.h"
#include "kit/scroll/LinkedScrollControllerGroup.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"
#include "norm/MenuList.h"
#include "norm/SafeAreaNorm.h"
#include "norm/ScrollbarNorm.h"
#include "norm/StatefulBuilderNorm.h"

#include <QtCore/Qt>

#include "norm/TqNorm.h"
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using kit::make;
using kit::WidgetList;
using kit::WidgetRef;

namespace {

// Code points in the Material icon font; tableIcon hands them on unchanged.
constexpr char32_t iconArrowDownward = 0xE5DB;
constexpr char32_t iconArrowUpward = 0xE5D8;
constexpr char32_t iconUnfoldMore = 0xE5D7;
constexpr char32_t iconKeyboardArrowUp = 0xE316;
constexpr char32_t iconKeyboardArrowDown = 0xE313;
constexpr char32_t iconCompareArrows = 0xE915;
constexpr char32_t iconCloudDownload = 0xE2C0;
const kit::Color sortBlue = kit::Colors::blue;

// Without a colour none is set on the icon. The sort arrows and the active fitting button pass
// blue to stand out.
WidgetRef tableIcon(char32_t code, std::optional<kit::Color> color = {}) {
    return make<kit::Icon>({.icon = kit::IconData::material(code), .size = 18.0, .color = color});
}

// One widget per column, each holding its header cells from top to bottom, with the sum of the
// column widths. For the frozen sides that sum becomes the width of their overlay.
struct HeaderViewResult {
    WidgetList columns;
    double width = 0;
};

// The columns of a run of rows. A frozen column is listed in all as well as in left or right,
// because the scrolling zone keeps its full width and the frozen copy lies over it. The height is
// that of the rows, counted once and not per column.
struct BuildBodyResult {
    WidgetList all;
    WidgetList left;
    WidgetList right;
    double height = 0;
};

// Finds the merged group covering a cell, x being the column and y the row; the first in list
// order wins when groups overlap. The result points into the list and owns nothing, so it must not
// outlive a change of the groups. Null means a cell of its own.
const HeaderGroupData* firstGroupHit(const std::optional<HeaderGroupList>& groups, std::int64_t x, std::int64_t y) {
    if (groups)
        for (const auto& g : *groups)
            if (g->hitTest(x, y)) return g.get();
    return nullptr;
}

// Takes the least height and aligns to the start, so cells keep the sizes computed for them and
// rows line up between columns built separately.
WidgetRef tableColumnOf(WidgetList cells) {
    return make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                              .crossAxisAlignment = kit::CrossAxisAlignment::start,
                              .children = std::move(cells)});
}

WidgetRef tableRowOf(WidgetList cells) {
    return make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min,
                           .crossAxisAlignment = kit::CrossAxisAlignment::start,
                           .children = std::move(cells)});
}

// A cell laid over its box and beyond it by the rest of its merged group; nothing clips it.
WidgetRef mergedCellOver(double width, double height, double extraWidth, double extraHeight, WidgetRef cell) {
    // Negative insets push the far edges outwards: a box 100 wide with an extra width of 150 gives
    // a cell 250 wide, while the layout still counts 100. The boxes it spreads over must be there
    // and paint nothing, which is why covered cells become empty boxes.
    return make<kit::SizedBox>(
        {.width = width,
         .height = height,
         .child = make<kit::Stack>(
             {.clipBehavior = kit::Clip::none,
              .children = {make<kit::Positioned>(
                  {.left = 0.0, .top = 0.0, .right = -extraWidth, .bottom = -extraHeight, .child = cell})}})});
}

// The scroll views take no gestures of their own. Drags, the wheel and the bars move them through
// their controllers, so the zones cannot drift apart by one of them being dragged alone.
kit::ScrollPhysicsRef tableHeldStill() {
    return kit::ScrollPhysics::make(kit::ScrollPhysicsKind::never);
}

WidgetRef tableSideways(std::shared_ptr<kit::ScrollController> controller, WidgetRef child) {
    return make<kit::SingleChildScrollView>({.scrollDirection = kit::Axis::horizontal,
                                             .physics = tableHeldStill(),
                                             .controller = std::move(controller),
                                             .child = std::move(child)});
}

// Runs a control's load without holding the control; its failure goes to the log.
void runTableTask(QCoro::Task<void> task) {
    TqNorm::spawn(std::move(task));
}

// Moves a scroll view by a drag step when it stays inside its range; short steps do not move it.
void dragScrollBy(const std::shared_ptr<kit::ScrollController>& c, double delta) {
    // There is no position while the controller has no scroll view attached, and then nothing
    // happens.
    kit::ScrollPosition* p = c->position();
    if (!p || std::abs(delta) <= 5) return;
    // The offset runs against the pointer: at 100 a drag of 12 to the right gives 88, and at 8 it
    // stops at 0 instead of -4.
    const double next = std::clamp(p->pixels() - delta, 0.0, p->maxScrollExtent());
    if (next != p->pixels()) c->jumpTo(next);
}

// Builds the widgets for one pass over the view. The object is short-lived: table() builds the
// cells and keeps them for the layout callback, which makes a second object to place them. What
// has to last between builds, such as the highlighted row, is stored in the DataTableM.
class DataTableWidgets {
public:
    // The strong reference keeps the view alive during the build, and the callbacks get the weak
    // one. A strong one in a callback would let the widgets keep a dropped view alive.
    explicit DataTableWidgets(std::shared_ptr<DataTableM> view)
        : v_(std::move(view))
        , weak_(v_) {}

    WidgetRef table() {
        DataTableM& v = *v_;
        const auto n = static_cast<std::int64_t>(v.tableHeader.size());
        const std::int64_t m = rowCount();
        // Has to run before the cells are built: they look merges up in these same lists and walk
        // the columns up to a group's end. What it reports goes to the log.
        filterInvalidGroup(n, m, v.counts, v.tableHeaderGroupData, v.tableBodyGroupData,
                           [](const QString& line) { TqNorm::printLog(Value(line)); });
        // Without columns there is nothing to scroll or page through, so the message replaces the
        // whole table, footer included.
        if (n == 0) return make<kit::Center>({.child = make<kit::Text>({.data = u"暂无数据。"_s})});
        const std::int64_t left = v.counts.left(n);
        const std::int64_t right = v.counts.right(n);
        HeaderViewResult leftHead = headerRow(0, left);
        HeaderViewResult rightHead = headerRow(n - right, right);
        // Stored in the view because the zones are placed later, during layout, and the overlays,
        // lines and bars all need these widths.
        v.leftHeaderWidth = leftHead.width;
        v.rightHeaderWidth = rightHead.width;
        // The scrolling header holds the frozen columns too, so its scroll range equals the
        // body's. Their cells are thus built and measured twice, which does no harm because a
        // measurement never lowers a size.
        HeaderViewResult centreHead = headerRow(0, n);
        BuildBodyResult body = buildBody(0);
        const std::int64_t bottom = v.counts.bottom(m);
        std::optional<BuildBodyResult> bottomRows;
        // The pinned rows are a second copy of the last rows. With 20 rows and 2 pinned the copy
        // starts at row 18, while the body above still holds all 20.
        if (bottom > 0) bottomRows = buildBody(m - bottom);

        // Shared with the layout callback, which runs after this method has returned and again
        // whenever the available size changes.
        auto layers = std::make_shared<Layers>(Layers{std::move(leftHead), std::move(rightHead), std::move(centreHead),
                                                      std::move(body), std::move(bottomRows)});
        std::weak_ptr<DataTableM> weak = weak_;
        return make<kit::SizedBox>(
            {.key = v.key,
             .width = kit::kInfinity,
             .height = kit::kInfinity,
             .child = make<kit::Listener>(
                 {.behavior = kit::HitTestBehavior::translucent,
                  .onPointerMove =
                      [weak](const kit::PointerEvent& e) {
                          // The header's controller stands for all the sideways ones, which relies
                          // on their being linked to it.
                          if (auto t = weak.lock()) {
                              dragScrollBy(t->controlTopHeadX, e.delta.dx);
                              dragScrollBy(t->verticalController, e.delta.dy);
                          }
                      },
                  .onPointerSignal =
                      [weak](const kit::PointerEvent& e) {
                          // A scrollable under the pointer that has already used this wheel turn
                          // keeps it. The turn is claimed here just when the table moved.
                          if (auto t = weak.lock(); t && !kit::pointerSignal::taken() && wheel(*t, e.scrollDelta))
                              kit::pointerSignal::take();
                      },
                  .child = make<kit::LayoutBuilder>(
                      {.builder = [weak, layers](kit::BuildContext&, const kit::BoxConstraints& c) -> WidgetRef {
                          // A new size places the cells built before and does not build them
                          // again. The view may have been dropped since, and then an empty box
                          // takes its place.
                          auto t = weak.lock();
                          if (!t) return make<kit::SizedBox>({});
                          return DataTableWidgets(t).zones(*layers, c.maxWidth, c.maxHeight);
                      }})})});
    }

private:
    // The finished cells of one build, grouped by zone. The bottom part is set just when rows are
    // pinned, and its presence decides whether that zone and its line are drawn.
    struct Layers {
        HeaderViewResult leftHead;
        HeaderViewResult rightHead;
        HeaderViewResult centreHead;
        BuildBodyResult body;
        std::optional<BuildBodyResult> bottom;
    };

    // True when the table moved; a table at its end leaves the turn to the page around it.
    static bool wheel(DataTableM& t, kit::Offset delta) {
        // Compares the offset before and after the jump: at 950 of 1000 a step of 120 ends at 1000
        // and counts as moved, and the next one changes nothing and does not. Unlike a drag, a
        // wheel step is added to the offset.
        const auto move = [](const std::shared_ptr<kit::ScrollController>& c, double d) {
            kit::ScrollPosition* p = c->position();
            if (!p || d == 0) return false;
            const double before = p->pixels();
            c->jumpTo(std::clamp(p->pixels() + d, 0.0, p->maxScrollExtent()));
            return p->pixels() != before;
        };
        // Both directions are run before they are combined; calling them within the condition
        // would skip the sideways step once the vertical one had moved.
        const bool down = move(t.verticalController, delta.dy);
        const bool across = move(t.controlTopHeadX, delta.dx);
        return down || across;
    }

    // Data that is not a list counts as no rows, so the row loops do not run for it.
    std::int64_t rowCount() const {
        const base::List* rows = v_->tableData.asList();
        return rows ? rows->size() : 0;
    }
    // Takes for granted that the data is a list and r is below rowCount(); callers keep r inside
    // that range.
    Value rowAt(std::int64_t r) const { return (*v_->tableData.asList())[r]; }

    // Places the built cells for one size. The order of the layers matters, as later ones cover
    // earlier ones: the body, the header, the frozen header sides, the pinned rows, the lines, the
    // bars and last the footer. Lists are copied out of l, since the same layers serve the next
    // size too.
    WidgetRef zones(Layers& l, double width, double height) {
        DataTableM& v = *v_;
        const auto n = static_cast<std::int64_t>(v.tableHeader.size());
        const double total = v.tableDataWidth();
        // The free space to the right of a narrow table. With columns of 600 in a width of 800 it
        // is 200, and the right frozen zone moves in by that much to stay against the last column.
        const double r = total < width ? width - total : 0;
        const double hh = v.tableDataHeightOnlyHeader();
        const double bh = l.body.height;
        // Distance of the pinned rows from the bottom edge. In a height of 500 with a header of
        // 30, rows of 300 leave 170, so the copy lies exactly over the last rows; rows of 600 do
        // not fit, and 40 puts it right above the footer.
        const double o = hh + bh < height - DataTableM::footerHeight ? height - (hh + bh) : DataTableM::footerHeight;
        const double bottomHeight = l.bottom ? l.bottom->height : 0;
        const std::int64_t left = v.counts.left(n);
        const std::int64_t right = v.counts.right(n);
        WidgetList layers;
        // The empty box on top leaves room for the header, which lies over the body and does not
        // scroll with it. The footer's height added below lets the last row scroll clear of the
        // footer, to the very place where a pinned copy of it lies.
        layers.push_back(kit::Positioned::fill(make<kit::SingleChildScrollView>(
            {.physics = tableHeldStill(),
             .controller = v.verticalController,
             .child = make<kit::Column>(
                 {.mainAxisSize = kit::MainAxisSize::min,
                  .crossAxisAlignment = kit::CrossAxisAlignment::start,
                  .children = {make<kit::SizedBox>({.height = hh}), frozenSides(width, bh + DataTableM::footerHeight, r,
                                                                                v.controlBodyCenterX, l.body)}})})));
        // Without header rows the cells were built for their measures only; the header keeps its scroll extent.
        const bool headerShown = v.counts.top(n) > 0;
        // The frozen sides' copies lie over the scrolling header's first and last columns: those under them take
        // neither the pointer nor the focus, so that a header is one control.
        WidgetList centreHead = l.centreHead.columns;
        // With six columns, one frozen on the left and two on the right, this wraps columns 0, 4
        // and 5. The list is a copy, so another layout pass does not wrap them a second time.
        for (std::size_t c = 0; c < centreHead.size(); ++c)
            if (std::int64_t(c) < left || std::int64_t(c) >= n - right)
                centreHead[c] = make<kit::IgnorePointer>({.child = centreHead[c]});
        layers.push_back(make<kit::Positioned>(
            {.left = 0.0,
             .top = 0.0,
             .right = 0.0,
             .height = hh,
             .child = tableSideways(v.controlTopHeadX, headerShown
                                                           ? tableRowOf(std::move(centreHead))
                                                           : make<kit::SizedBox>({.width = total, .height = 0.0}))}));
        // A fixed copy of the first columns over the scrolling header. It is cut to the frozen
        // width, so a merged title reaching past the frozen columns ends at their edge.
        if (left > 0 && headerShown)
            layers.push_back(make<kit::Positioned>({.left = 0.0,
                                                    .top = 0.0,
                                                    .width = v.leftHeaderWidth,
                                                    .height = hh,
                                                    .child = clipped(tableRowOf(l.leftHead.columns))}));
        if (right > 0 && headerShown)
            layers.push_back(make<kit::Positioned>({.top = 0.0,
                                                    .right = r,
                                                    .width = v.rightHeaderWidth,
                                                    .height = hh,
                                                    .child = clipped(tableRowOf(l.rightHead.columns))}));
        // Spans the full width and shares the body's sideways movement through a controller of its
        // own, since one scroll view has to be attached for each zone.
        if (l.bottom)
            layers.push_back(
                make<kit::Positioned>({.left = 0.0,
                                       .right = 0.0,
                                       .bottom = o,
                                       .height = bottomHeight,
                                       .child = frozenSides(width, bottomHeight, r, v.controlBodyBottomX, *l.bottom)}));
        if (v.enableHeaderBreakLine) {
            // Each line is 2 thick and starts 1 before the edge it marks, so it covers both sides:
            // for a header 60 high it runs from 59 to 61. The upright lines end at o, level with
            // the last row, and the level ones stop at the last column.
            const auto line = [&layers](kit::PositionedProps p) {
                p.child = make<kit::ColoredBox>({.color = kit::Colors::black});
                layers.push_back(make<kit::Positioned>(std::move(p)));
            };
            if (v.counts.top(n) > 0) line({.left = 0.0, .top = hh - 1, .right = r, .height = 2.0});
            if (left > 0) line({.left = v.leftHeaderWidth - 1, .top = 0.0, .bottom = o, .width = 2.0});
            if (right > 0) line({.top = 0.0, .right = r + v.rightHeaderWidth - 1, .bottom = o, .width = 2.0});
            if (l.bottom) line({.left = 0.0, .right = r, .bottom = o + bottomHeight - 1, .height = 2.0});
        }
        const kit::Color barColour = kit::Colors::black.withOpacity(0.54);
        // Spans the part between the frozen sides, as just that part appears to scroll, and sits
        // directly above the footer.
        layers.push_back(make<kit::Positioned>(
            {.left = v.leftHeaderWidth,
             .right = v.rightHeaderWidth,
             .bottom = DataTableM::footerHeight,
             .height = 10.0,
             .child = make<ScrollbarNorm>({.controller = v.controlTopHeadX, .thickness = 10, .color = barColour})}));
        // Starts below the header and ends above the pinned rows: with 60 of pinned rows its lower
        // end is 100 from the bottom.
        layers.push_back(make<kit::Positioned>(
            {.top = hh,
             .right = 0.0,
             .bottom = DataTableM::footerHeight + bottomHeight,
             .width = 10.0,
             .child = make<ScrollbarNorm>({.controller = v.verticalController, .thickness = 10, .color = barColour})}));
        layers.push_back(make<kit::Positioned>(
            {.left = 0.0, .right = 0.0, .bottom = 0.0, .height = DataTableM::footerHeight, .child = footer()}));
        return make<kit::Stack>({.children = std::move(layers)});
    }

    static WidgetRef clipped(WidgetRef child) {
        return make<kit::ClipRect>({.child = make<kit::OverflowBox>({.maxWidth = kit::kInfinity,
                                                                     .maxHeight = kit::kInfinity,
                                                                     .alignment = kit::Alignment::topLeft(),
                                                                     .child = std::move(child)})});
    }

    // The scrolling columns of a zone with its frozen side columns laid over them at both ends.
    WidgetRef frozenSides(double width, double height, double r, std::shared_ptr<kit::ScrollController> controller,
                          BuildBodyResult& part) {
        // The sideways view gets every column, frozen ones included, so that its extent matches
        // the header's. The copies stacked after it cover the columns passing beneath them.
        WidgetList stack{make<kit::SizedBox>(
            {.width = width, .height = height, .child = tableSideways(std::move(controller), tableRowOf(part.all))})};
        if (!part.left.empty())
            stack.push_back(make<kit::Positioned>({.left = 0.0, .top = 0.0, .child = tableRowOf(part.left)}));
        if (!part.right.empty())
            stack.push_back(make<kit::Positioned>({.top = 0.0, .right = r, .child = tableRowOf(part.right)}));
        return make<kit::SizedBox>({.width = width, .height = height, .child = make<kit::Stack>({.children = stack})});
    }

    // Builds count columns from start on. The same method serves the frozen sides and the
    // scrolling header, so cells for the same column have the same size in each and lie exactly
    // over one another.
    HeaderViewResult headerRow(std::int64_t start, std::int64_t count) {
        DataTableM& v = *v_;
        HeaderViewResult out;
        // At least one header row is built even when none is to be shown, so that titles still
        // take part in the fitted column widths.
        const std::int64_t rows =
            std::max<std::int64_t>(1, v.counts.top(static_cast<std::int64_t>(v.tableHeader.size())));
        for (std::int64_t j = start; j < start + count; ++j) {
            const auto col = static_cast<std::size_t>(j);
            const double width = v.tableHeader[col].width;
            out.width += width;
            WidgetList cells;
            for (std::int64_t y = 0; y < rows; ++y) {
                // Merges are looked up by the column's index in the whole table, not by its place
                // in this run. A group's own title comes before the column's title.
                const HeaderGroupData* g = firstGroupHit(v.tableHeaderGroupData, j, y);
                const QString title = g && g->title ? *g->title : v.tableHeader[col].title;
                const bool self = g && g->isSelf(j, y);
                // The two flags say whether the text has just this column and just this row to
                // itself. A title merged over columns 2 to 4 passes false for the column, as its
                // width belongs to three of them; a covered cell passes false for both.
                v.measureHeaderCell(col, y, title, !g || (self && g->xEnd == g->xStart),
                                    !g || (self && g->yEnd == g->yStart));
                const double height = v.headerRowHeight(y);
                if (!g) {
                    cells.push_back(getSortWidget(headerCell(col, title, width, height), col, y));
                } else if (self) {
                    // Sums what the group covers beyond its first cell. For columns 2 to 4 these
                    // are the widths of 3 and 4, since the cell's own box already accounts for
                    // column 2.
                    double extraWidth = 0, extraHeight = 0;
                    for (std::int64_t x = g->xStart + 1; x <= g->xEnd; ++x)
                        extraWidth += v.tableHeader[static_cast<std::size_t>(x)].width;
                    for (std::int64_t yy = g->yStart + 1; yy <= g->yEnd; ++yy)
                        extraHeight += v.headerRowHeight(yy);
                    cells.push_back(mergedCellOver(width, height, extraWidth, extraHeight,
                                                   getSortWidget(headerCell(col, title, {}, {}), col, y)));
                } else {
                    // Covered cells stay as empty boxes of full size, so that the cells after them
                    // keep their places and the merged cell shows through.
                    cells.push_back(make<kit::SizedBox>({.width = width, .height = height}));
                }
            }
            out.columns.push_back(tableColumnOf(std::move(cells)));
        }
        return out;
    }

    // From left to right: the sort arrow, the remark's tip, the title and the resize handle. A
    // merged cell passes neither width nor height and takes its size from the box stretched around
    // it.
    WidgetRef headerCell(std::size_t col, const QString& title, std::optional<double> width,
                         std::optional<double> height) {
        DataTableM& v = *v_;
        const TableHead& h = v.tableHeader[col];
        WidgetList parts;
        if (h.order) {
            // The arrow points down for "desc" and up for any other type, an unset one included.
            // getSortWidget picks the marked menu entry by the same rule, so the two must change
            // together.
            if (v.orderKey && *v.orderKey == h.key)
                parts.push_back(tableIcon(v.orderType == u"desc"_s ? iconArrowDownward : iconArrowUpward, sortBlue));
            else
                parts.push_back(tableIcon(iconUnfoldMore));
        }
        // On a sortable column the tooltip around the whole cell already shows the remark on
        // hover, so here it opens by tap alone; otherwise two tips would appear at once.
        if (!h.remark.isEmpty())
            parts.push_back(make<SmartTipsM>({.text = h.remark, .tapShow = true, .cursorEntersShow = !h.order}));
        // The title takes the remaining width, which keeps the handle at the right edge however
        // short the text is.
        parts.push_back(make<kit::Expanded>(
            {.child = make<kit::Center>({.child = make<kit::Text>({.data = title,
                                                                   .textAlign = kit::TextAlign::center,
                                                                   .softWrap = true,
                                                                   .overflow = kit::TextOverflow::ellipsis})})}));
        std::weak_ptr<DataTableM> weak = weak_;
        // The handle paints nothing, so it has to be opaque to hit tests to receive the pointer.
        // It acts on the column the cell was built for, which for a merged title is a single
        // column and not the whole group.
        parts.push_back(
            make<kit::MouseRegion>({.cursor = kit::MouseCursor::system(Qt::SplitHCursor),
                                    .child = make<kit::GestureDetector>(
                                        {.behavior = kit::HitTestBehavior::opaque,
                                         .onDoubleTap =
                                             [weak, col] {
                                                 if (auto t = weak.lock()) t->fitColumn(col);
                                             },
                                         .onHorizontalDragUpdate =
                                             [weak, col](const kit::DragUpdateDetails& d) {
                                                 if (auto t = weak.lock()) t->dragColumn(col, d.delta.dx);
                                             },
                                         .child = make<kit::SizedBox>({.width = 5.0, .height = kit::kInfinity})})}));
        return make<kit::Container>(
            {.width = width,
             .height = height,
             .padding = kit::EdgeInsets::all(1),
             .alignment = kit::Alignment::center(),
             .decoration = kit::BoxDecoration{.color = v.headColor, .border = DataTableM::getBorder()},
             .child = make<kit::Row>({.children = std::move(parts)})});
    }

    // Wraps a header cell in the sort menu. A column that cannot be sorted gets its cell back as
    // it is, without menu or tooltip.
    WidgetRef getSortWidget(WidgetRef cell, std::size_t col, std::int64_t y) {
        DataTableM& v = *v_;
        const TableHead& h = v.tableHeader[col];
        if (!h.order) return cell;
        const QString asc = u"小到大"_s, desc = u"大到小"_s, none = u"不排序"_s;
        const bool current = v.orderKey && *v.orderKey == h.key;
        // Marks the entry in force when the menu opens: "desc" selects the descending one, any
        // other type of the current sort column the ascending one, and the remaining columns show
        // no sorting.
        const QString initial = current && v.orderType == u"desc"_s ? desc : current ? asc : none;
        std::weak_ptr<DataTableM> weak = weak_;
        const QString key = h.key;
        const auto entry = [](char32_t icon, std::optional<kit::Color> color, const QString& text) {
            return make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min,
                                   .children = {tableIcon(icon, color), make<kit::Text>({.data = text})}});
        };
        // The menu's values are the shown texts themselves, so they must differ from one another;
        // onSelected compares the choice with the same strings. The offset lowers the menu by the
        // height of this header row.
        return make<kit::Tooltip>({.message = h.remark.isEmpty() ? u"点击切换排序"_s : h.remark,
                                   .child = make<kit::PopupMenuButton<QString>>(
                                       {.itemBuilder =
                                            [entry, asc, desc, none](kit::BuildContext&) {
                                                return std::vector<kit::PopupMenuItem<QString>>{
                                                    {.value = desc, .child = entry(iconArrowDownward, sortBlue, desc)},
                                                    {.value = asc, .child = entry(iconArrowUpward, sortBlue, asc)},
                                                    {.value = none, .child = entry(iconUnfoldMore, {}, none)}};
                                            },
                                        .initialValue = initial,
                                        .padding = kit::EdgeInsets{},
                                        .offset = kit::Offset{0, v.headerRowHeight(y)},
                                        .onSelected =
                                            [weak, key, asc, desc](const QString& choice) {
                                                // The menu can outlast the view, and then the choice
                                                // is dropped. The column's key was copied
                                                // beforehand, so a change of the columns while the
                                                // menu is open does not redirect the choice.
                                                auto t = weak.lock();
                                                if (!t) return;
                                                // Translates the chosen text into the sort type a
                                                // load expects; the entry for no sorting becomes an
                                                // unset type.
                                                const std::optional<QString> type =
                                                    choice == desc  ? std::optional(u"desc"_s)
                                                    : choice == asc ? std::optional(u"asc"_s)
                                                                    : std::nullopt;
                                                runTableTask(DataTableM::chooseSort(t, key, type));
                                            },
                                        .child = cell})});
    }

    // Builds every column for the rows from startRow to the end. Row numbers stay those of the
    // data, so merges, highlighting and taps mean the same row in the body and in the pinned copy.
    BuildBodyResult buildBody(std::int64_t startRow) {
        DataTableM& v = *v_;
        BuildBodyResult out;
        const auto n = static_cast<std::int64_t>(v.tableHeader.size());
        const std::int64_t m = rowCount();
        const std::int64_t left = v.counts.left(n), right = v.counts.right(n), bottom = v.counts.bottom(m);
        std::weak_ptr<DataTableM> weak = weak_;
        for (std::int64_t c = 0; c < n; ++c) {
            const auto col = static_cast<std::size_t>(c);
            const double width = v.tableHeader[col].width;
            WidgetList cells;
            for (std::int64_t r = startRow; r < m; ++r) {
                const Value row = rowAt(r);
                const double height = v.rowHeight(row);
                // Added up in the first column alone, as the rows are equally high in all columns.
                if (c == 0) out.height += height;
                const HeaderGroupData* g = firstGroupHit(v.tableBodyGroupData, c, r);
                // A title set on the group replaces the value of the row it starts in.
                const QString text = g && g->title ? *g->title : DataTableM::cellText(row, v.tableHeader[col].key);
                const bool self = g && g->isSelf(c, r);
                // As in the header, text in a merged cell is not charged to a single column or row
                // when the group covers several.
                v.measureBodyCell(col, row, text, !g || (self && g->xEnd == g->xStart),
                                  !g || (self && g->yEnd == g->yStart));
                // Frozen cells take the header's colour, and this comes before the highlight. With
                // 5 columns and one frozen on the right that is column 4; with 20 rows and 2
                // pinned, rows 18 and 19, in the body as well as in the copy.
                const bool frozen = c < left || c > n - right - 1 || r > m - bottom - 1;
                const std::optional<kit::Color> fill = frozen ? v.headColor
                                                       : r == v.highlightedRow
                                                           ? std::optional(kit::Colors::black.withOpacity(0.12))
                                                           : std::nullopt;
                WidgetRef cell;
                if (!g) {
                    cell = bodyCell(text, fill, width, height);
                } else if (self) {
                    double extraWidth = 0, extraHeight = 0;
                    for (std::int64_t x = g->xStart + 1; x <= g->xEnd; ++x)
                        extraWidth += v.tableHeader[static_cast<std::size_t>(x)].width;
                    // The bound on m keeps a group that reaches beyond the present rows from
                    // reading past the end of the data; its cell then ends with the last row.
                    for (std::int64_t yy = g->yStart + 1; yy <= g->yEnd && yy < m; ++yy)
                        extraHeight += v.rowHeight(rowAt(yy));
                    cell = mergedCellOver(width, height, extraWidth, extraHeight, bodyCell(text, fill, {}, {}));
                } else {
                    cell = make<kit::SizedBox>({.width = width, .height = height});
                }
                // Covered boxes get a handler as well, each with the number of its own row. The
                // captured index is that of the data, so it matches the comparison made in the
                // next build.
                cells.push_back(make<kit::GestureDetector>({.behavior = kit::HitTestBehavior::opaque,
                                                            .onTap =
                                                                [weak, r] {
                                                                    if (auto t = weak.lock()) {
                                                                        t->highlightedRow = r;
                                                                        t->rebuild();
                                                                    }
                                                                },
                                                            .child = cell}));
            }
            // As wide as its column without rows too, so that the body scrolls along with the header.
            WidgetRef column = make<kit::SizedBox>({.width = width, .child = tableColumnOf(std::move(cells))});
            out.all.push_back(column);
            // The same widget goes into a second list instead of being built anew, so a frozen
            // copy has the same cells as the column it covers.
            if (c < left)
                out.left.push_back(column);
            else if (c > n - right - 1)
                out.right.push_back(column);
        }
        return out;
    }

    // Width and height are unset for a merged cell, which fills the box stretched around it. Text
    // that does not fit wraps first and is then cut with an ellipsis.
    static WidgetRef bodyCell(const QString& text, std::optional<kit::Color> fill, std::optional<double> width,
                              std::optional<double> height) {
        return make<kit::Container>({.width = width,
                                     .height = height,
                                     .padding = kit::EdgeInsets::all(1),
                                     .alignment = kit::Alignment::center(),
                                     .decoration = kit::BoxDecoration{.color = fill, .border = DataTableM::getBorder()},
                                     .child = make<kit::Text>({.data = text,
                                                               .textAlign = kit::TextAlign::center,
                                                               .softWrap = true,
                                                               .overflow = kit::TextOverflow::ellipsis})});
    }

    // Shows the view's paging as it stands. The controls do not change it themselves: they start a
    // load, and the footer follows when the table is built again.
    WidgetRef footer() {
        DataTableM& v = *v_;
        std::weak_ptr<DataTableM> weak = weak_;
        // Every paging control goes through here. An argument left unset keeps the view's own
        // value, so changing the page does not disturb the number of rows.
        const auto load = [weak](std::optional<std::int64_t> page, std::optional<std::int64_t> rows) {
            if (auto t = weak.lock()) runTableTask(DataTableM::loadPage(t, page, rows));
        };
        const auto number = [](kit::BuildContext&, const Value& item) -> WidgetRef {
            return make<kit::Text>({.data = base::textForm(item)});
        };
        std::vector<Value> sizes;
        for (std::int64_t s : DataTableM::pageSizes())
            sizes.emplace_back(s);
        std::vector<Value> pages;
        // Counts at least one page, so that the list offers page 1 before a load has told how many
        // there are.
        for (std::int64_t p = 1; p <= std::max<std::int64_t>(1, v.maxPage.value_or(1)); ++p)
            pages.emplace_back(p);
        const auto button = [](char32_t icon, std::optional<kit::Color> color, const QString& tip,
                               std::function<void()> press) {
            return make<kit::SizedBox>({.width = 35.0,
                                        .child = make<kit::IconButton>({.iconSize = 18,
                                                                        .padding = kit::EdgeInsets{},
                                                                        .splashRadius = 5.0,
                                                                        .color = color,
                                                                        .tooltip = tip,
                                                                        .onPressed = std::move(press),
                                                                        .icon = tableIcon(icon, color)})});
        };
        const auto gap = [] { return make<kit::SizedBox>({.width = 10.0}); };
        const bool fitting = v.enableAutoColumnWidthRowHeight;
        // Choosing another page size goes back to page 1, because the present page number may not
        // exist with the new size. A value that does not read as a number falls back to 30 rows or
        // to page 1.
        WidgetList items{
            make<kit::Text>({.data = u"每页"_s}),
            gap(),
            make<MenuList>({.value = v.pageRowNum ? Value(*v.pageRowNum) : Value(),
                            .onChanged = [load](const Value& n) { load(1, n.toInt(30)); },
                            .builder = number,
                            .items = std::move(sizes),
                            .enableFind = false,
                            .height = 200}),
            make<kit::Text>({.data = u"条  第"_s}),
            gap(),
            make<MenuList>({.value = v.currentPage ? Value(*v.currentPage) : Value(),
                            .onChanged = [load](const Value& p) { load(p.toInt(1), {}); },
                            .builder = number,
                            .items = std::move(pages)}),
            make<kit::Text>({.data = u"页"_s}),
            gap(),
            button(iconKeyboardArrowUp, {}, u"上一页"_s,
                   [weak, load] {
                       if (auto t = weak.lock()) load(t->previousPage(), {});
                   }),
            button(iconKeyboardArrowDown, {}, u"下一页"_s,
                   [weak, load] {
                       if (auto t = weak.lock()) load(t->nextPage(), {});
                   }),
            button(iconCompareArrows, fitting ? std::optional(sortBlue) : std::nullopt,
                   fitting ? u"关闭列宽自适应"_s : u"开启列宽自适应"_s,
                   [weak] {
                       // Takes effect at once through the rebuild, which also swaps the button's
                       // colour and tip.
                       if (auto t = weak.lock()) {
                           t->enableAutoColumnWidthRowHeight = !t->enableAutoColumnWidthRowHeight;
                           t->rebuild();
                       }
                   }),
            button(iconCloudDownload, {}, u"导出"_s,
                   [weak] {
                       if (auto t = weak.lock()) runTableTask(t->downTable());
                   }),
        };
        return make<kit::ColoredBox>(
            {.color = kit::Colors::white,
             // A table narrower than the controls shows them smaller rather than cut off.
             .child = make<kit::Center>(
                 {.child = make<kit::FittedBox>(
                      {.fit = kit::BoxFit::scaleDown,
                       .child = make<kit::SizedBox>({.height = DataTableM::footerHeight,
                                                     .child = make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min,
                                                                              .children = items})})})})});
    }

    // Declared before weak_, which is initialised from it; the order of these two members matters.
    std::shared_ptr<DataTableM> v_;
    std::weak_ptr<DataTableM> weak_;
};

} // namespace

WidgetRef DataTableM::build() {
    std::weak_ptr<DataTableM> weak = weak_from_this();
    // The keyboard's way to what a tap on a cell does: with the focus on the table, Up and Down move the highlighted
    // row, as a tap on another row's cell would.
    const auto moveRow = [weak](const kit::KeyEvent& e) {
        auto t = weak.lock();
        if (!t || e.type != kit::KeyEventType::down || (e.key != Qt::Key_Up && e.key != Qt::Key_Down)) return false;
        const base::List* rows = t->tableData.asList();
        const std::int64_t count = rows ? rows->size() : 0;
        // No highlight is stored as -1, so with rows present either key then picks row 0: Down
        // gives 0, and Up gives -2, which is raised to 0. On the last row Down gives that row
        // again.
        const std::int64_t next =
            std::clamp<std::int64_t>(t->highlightedRow + (e.key == Qt::Key_Up ? -1 : 1), 0, count - 1);
        // A key that changes nothing returns false, just as any other key does, and causes no
        // rebuild.
        if (count == 0 || next == t->highlightedRow) return false;
        t->highlightedRow = next;
        t->rebuild();
        return true;
    };
    return kit::make<kit::Focus>(
        {.onKeyEvent = moveRow,
         .showIndicator = true,
         .indicatorRadius = kit::BorderRadius::zero(),
         .child = kit::make<SafeAreaNorm>(
             {.child = kit::make<StatefulBuilderNorm>(
                  {.builder = [weak](kit::BuildContext&, const NormRefresh& refresh) -> WidgetRef {
                       // The widgets can outlast the view they show, as they hold it weakly; an
                       // empty box then stands in.
                       auto v = weak.lock();
                       if (!v) return kit::make<kit::SizedBox>({});
                       // Renewed in every build, so that rebuild() reaches the builder now in the
                       // tree. The refresh gets an empty action because callers change the view's
                       // fields before asking for it.
                       v->rebuildCallback = [refresh] { refresh([] {}); };
                       return DataTableWidgets(v).table();
                   },
                   .call = std::make_shared<StatefulBuilderNormCall>()})})});
}
