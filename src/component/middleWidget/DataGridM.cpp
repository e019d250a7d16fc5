/*
 * Turns one record into a fixed caption bar and a lazily built list of lines, in which a tapped
 * line is marked. The columns and rows are extracted once per build and shared with the builder
 * closures, which outlive the call. A tap stores its row in the shared selection through
 * `refresh`, which rebuilds the inner part; the line builder then compares each row with the
 * stored one. Captions and cells go through the same slot layout, which keeps them aligned.
 */
#include "component/middleWidget/DataGridM.h"

#include "base/TextForm.h"
#include "kit/material/InkWell.h"
#include "kit/material/Material.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Text.h"
#include "norm/StatefulBuilderNorm.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Two parallel lists: `captions[i]` heads the column whose cells are looked up under `keys[i]`.
struct GridColumns {
    std::vector<Value> keys;
    std::vector<QString> captions;
};

// A caption or a cell that is no text shows its text form; null shows empty.
QString gridCellText(const Value& v) {
    return v.isNull() ? QString() : base::textForm(v);
}

// The columns follow the order in which the title map is walked. Without a title map there are no
// columns, and the lines stay empty.
GridColumns gridColumns(const Value& record) {
    GridColumns out;
    if (const base::Map* title = record.get(u"title").asMap())
        for (const auto& entry : *title) {
            out.keys.push_back(entry.key);
            out.captions.push_back(gridCellText(entry.value));
        }
    return out;
}

std::vector<Value> gridRows(const Value& record) {
    std::vector<Value> out;
    if (const base::List* list = record.get(u"list").asList())
        for (std::int64_t i = 0; i < list->size(); ++i)
            out.push_back((*list)[i]);
    return out;
}

// Equal `Expanded` shares give every column the same width: four texts in a 400 wide row get 100
// each. One line with an ellipsis keeps long text within the fixed line height.
kit::WidgetRef gridSlots(const std::vector<QString>& texts, bool bold) {
    kit::WidgetList slots;
    kit::TextStyle style;
    if (bold) style.fontWeight = kit::FontWeight::w700();
    for (const QString& t : texts)
        slots.push_back(kit::make<kit::Expanded>(
            {.child = kit::make<kit::Center>({.child = kit::make<kit::Text>({.data = t,
                                                                             .style = style,
                                                                             .textAlign = kit::TextAlign::center,
                                                                             .overflow = kit::TextOverflow::ellipsis,
                                                                             .maxLines = 1})})}));
    return kit::make<kit::Row>({.children = std::move(slots)});
}

// Rows are told apart by identity: two equal rows are two lines.
bool sameRow(const Value& a, const Value& b) {
    // Compares the addresses of the maps, not their content. A row that is no map never counts as
    // marked, and neither does any row while the selection is still null.
    if (a.isMap() && b.isMap()) return a.asMap() == b.asMap();
    return false;
}

// A holder shared by the closures, so that a choice made in one of them is seen by the next run of
// the line builder.
struct GridSelection {
    Value row;
};

} // namespace

kit::WidgetRef DataGridM::build(kit::BuildContext&) const {
    auto columns = std::make_shared<const GridColumns>(gridColumns(props.record));
    auto rows = std::make_shared<const std::vector<Value>>(gridRows(props.record));
    // Lives as long as this build of the view: a new build starts with no line marked.
    auto selection = std::make_shared<GridSelection>();
    return kit::make<StatefulBuilderNorm>(
        {.builder = [columns, rows, selection](kit::BuildContext&, const NormRefresh& refresh) -> kit::WidgetRef {
             return kit::make<kit::LayoutBuilder>(
                 {.builder = [columns, rows, selection, refresh](kit::BuildContext&, const kit::BoxConstraints& c) {
                     // The `Expanded` list below needs a finite height to fill. In an unbounded
                     // place the grid takes 300, of which the caption bar uses 50 and the list the
                     // remaining 250.
                     const double height = c.hasBoundedHeight() ? c.maxHeight : unboundedHeight;
                     auto line = [columns, rows, selection, refresh](kit::BuildContext&, int i) {
                         const Value row = (*rows)[static_cast<std::size_t>(i)];
                         std::vector<QString> texts;
                         // Walks the column keys rather than the row's own entries, so a missing
                         // entry leaves an empty cell and the later cells stay under their
                         // captions.
                         for (const Value& key : columns->keys)
                             texts.push_back(row.isMap() ? gridCellText(row.asMap()->value(key)) : QString());
                         const bool marked = sameRow(selection->row, row);
                         return kit::make<kit::Material>(
                             {.type = marked ? kit::MaterialType::canvas : kit::MaterialType::transparency,
                              .color = marked ? std::optional(kit::Colors::blue.withOpacity(0.1)) : std::nullopt,
                              .child = kit::make<kit::InkWell>(
                                  {.onTap = [selection, refresh,
                                             row] { refresh([selection, row] { selection->row = row; }); },
                                   .child = kit::make<kit::SizedBox>(
                                       {.height = lineHeight, .child = gridSlots(texts, false)})})});
                     };
                     return kit::make<kit::SizedBox>(
                         {.height = height,
                          .child = kit::make<kit::Column>(
                              {.children = {
                                   kit::make<kit::Container>({.height = captionHeight,
                                                              .color = kit::Colors::blue.withOpacity(0.2),
                                                              .child = gridSlots(columns->captions, true)}),
                                   kit::make<kit::Expanded>(
                                       {.child = kit::make<kit::ListView>(
                                            {.itemCount = static_cast<int>(rows->size()), .itemBuilder = line})}),
                               }})});
                 }});
         },
         .call = std::make_shared<StatefulBuilderNormCall>()});
}
