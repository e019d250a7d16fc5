/*
 * Turns a list of search-field maps into a column of titled, collapsible sections and writes what
 * the user enters back into those same maps. A build walks the list, picks an editor by the kind
 * of each field and wraps it in a header. The editors have no common state besides the field map:
 * they read what to show from its kInitData entry, and their callbacks store the new value there.
 * The callbacks hold copies of the field's Value, so this relies on such copies referring to one
 * map. Changing a time range also rebuilds the panel and then calls the script.
 */
#include "component/middleWidget/DataTableSearchM.h"

#include "base/TextForm.h"
#include "component/middleWidget/CustomSelectChip.h"
#include "component/middleWidget/DateTimeSelectM.h"
#include "component/middleWidget/SearchFields.h"
#include "component/staticConst/Icons.h"
#include "engine/ComponentEvents.h"
#include "kit/material/Buttons.h"
#include "kit/material/ListTile.h"
#include "kit/material/TextField.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using namespace search_fields;

namespace {

// The name is read as Latin-1 and looked up as a string Value, the form in which icon data arrives
// from JSON, so it must be a name that lookup knows.
kit::WidgetRef searchIcon(const char* name, double size, kit::Color color) {
    return kit::make<kit::Icon>(
        {.icon = iconDataFromJson(Value(QString::fromLatin1(name))), .size = size, .color = color});
}

// The same 8 as the first margin value of the box in TTextField; change both together, or titles
// and boxes no longer line up.
constexpr double kTitleInset = 8;

// The expanded flag lives here rather than in the props, so a toggle rebuilds just this section
// and the panel's build does not run for it.
class SearchHeaderState final : public kit::StateOf<SearchHeader> {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        const SearchHeaderProps& p = widget().props;
        // The title starts where the boxes of the content start, not at the panel's edge.
        kit::WidgetList rows{
            kit::make<kit::Padding>(
                {.padding = kit::EdgeInsets::only(kTitleInset),
                 .child = kit::make<kit::Row>(
                     {.children = {kit::make<kit::Expanded>(
                                       {.child = kit::make<kit::Text>(
                                            {.data = p.title,
                                             .style = kit::TextStyle{.fontSize = 14,
                                                                     .fontWeight = kit::FontWeight::bold()}})}),
                                   kit::make<kit::IconButton>(
                                       {.iconSize = 26,
                                        .tooltip = expanded_ ? u"收缩"_s : u"展开"_s,
                                        .onPressed = [this] { setState([this] { expanded_ = !expanded_; }); },
                                        .icon = searchIcon(expanded_ ? "keyboard_arrow_up" : "keyboard_arrow_down", 26,
                                                           kit::Color(0xFF616161))})}})}),
            kit::make<kit::Divider>({.height = 1, .thickness = 1, .color = p.lineColor})};
        // A collapsed section leaves its content out of the column altogether instead of hiding
        // it, so just the title row and the line take up height. A section without content looks
        // the same in both states.
        if (expanded_ && p.content)
            rows.push_back(kit::make<kit::Padding>({.padding = p.contentInset, .child = p.content}));
        return kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .children = std::move(rows)});
    }

private:
    bool expanded_ = true;
};

// Owns the text shown in the box and passes each change on; it knows nothing of the field map,
// which the callback given by the panel writes.
class TTextFieldState final : public kit::StateOf<TTextField> {
public:
    void initState() override {
        // Made once per state and not in build, so that a rebuild in the middle of typing keeps
        // the text and the cursor. To show another initial text, the box needs another key.
        controller_ = std::make_shared<kit::TextEditingController>(widget().props.initialText);
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        const TTextFieldProps& p = widget().props;
        kit::InputDecoration decoration{
            .suffixIcon = kit::make<kit::TapTarget>(
                {.onActivate = [this] { clear(); }, .child = searchIcon("clear", 14, kit::Color(0x8A000000))}),
            .contentPadding = kit::EdgeInsets::symmetric(12, 7)};
        decoration.border = kit::InputBorder{.kind = kit::InputBorderKind::outline, .radius = 24};
        return kit::make<kit::Container>({.height = 36,
                                          .margin = kit::EdgeInsets::symmetric(8, 10),
                                          .child = kit::make<kit::TextField>(
                                              {.controller = controller_,
                                               .decoration = std::move(decoration),
                                               .editable = {.textAlign = kit::TextAlign::center,
                                                            .maxLines = 1,
                                                            .onChanged = [this](const QString& text) { changed(text); },
                                                            .keyboardType = p.keyboardType}})});
    }

private:
    // Looks the callback up when the text changes, so after a rebuild the report goes to the
    // callback of the current widget and not to one captured earlier. Without a callback the
    // change stays in the box.
    void changed(const QString& text) {
        if (const auto& report = widget().props.onChanged) report(text);
    }
    // Empties the box first and then reports the empty text itself, so that the field map is
    // cleared together with what the user sees.
    void clear() {
        controller_->clear();
        changed(QString());
    }

    std::shared_ptr<kit::TextEditingController> controller_;
};

// Replaces the field's current value in the map passed in. The editors read this entry in the next
// build, so whatever is stored must have the shape its editor expects: a text, a list, or a map
// with two bounds.
void setInit(base::Map& field, Value value) {
    field.insert(Value(kInitData), std::move(value));
}

// Keeps no fields of its own. It is a state because the time-range callback needs setState and
// mounted.
class DataTableSearchState final : public kit::StateOf<DataTableSearchM> {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        kit::WidgetList sections;
        // The sections follow the order of the list. Data that is not a list gives an empty
        // column, and a field whose kind has no editor is skipped along with its title.
        if (const base::List* fields = widget().props.listData.asList())
            for (const Value& field : *fields)
                if (kit::WidgetRef editor = editorOf(field))
                    sections.push_back(kit::make<SearchHeader>(
                        {.title = base::textForm(field.get(kName)), .content = std::move(editor)}));
        return kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .children = std::move(sections)});
    }

private:
    // Both choice kinds share one editor, which asks for the kind again to tell them apart. An
    // empty result tells build to leave the section out.
    kit::WidgetRef editorOf(const Value& field) {
        switch (kindOf(field)) {
        case Kind::text:
            return textEditor(field);
        case Kind::singleChoice:
        case Kind::multipleChoice:
            return choiceEditor(field);
        case Kind::timeRange:
            return timeRangeEditor(field);
        case Kind::numberRange:
            return numberRangeEditor(field);
        case Kind::none:
            break;
        }
        return {};
    }

    // A box keyed by the condition key it writes, so that another field at its place gets a box of its own.
    static kit::WidgetRef box(const QString& conditionKey, QString text, std::function<void(const QString&)> onChanged,
                              kit::TextInputType type) {
        // The two boxes of a number range pass their own bound names here, so they differ in key
        // although they belong to one field.
        return kit::make<TTextField>({.key = kit::valueKey(conditionKey),
                                      .initialText = std::move(text),
                                      .onChanged = std::move(onChanged),
                                      .keyboardType = type});
    }

    // A stored value that is not a string shows as an empty box, and the map keeps it until the
    // user types. The callback captures the field by value because it runs long after this call
    // has returned.
    static kit::WidgetRef textEditor(const Value& field) {
        const Value init = field.get(kInitData);
        return box(
            base::textForm(field.get(kHeaderValue)), init.isString() ? init.toString() : QString(),
            [field](const QString& text) { setInit(*field.asMap(), Value(text)); }, kit::TextInputType::text());
    }

    static kit::WidgetRef numberRangeEditor(const Value& field) {
        base::Map& map = *field.asMap();
        // Gives the field an empty map before the boxes are made, so that both bounds are written
        // into one map. Without it the first input would have nowhere to go.
        if (map.value(kInitData).isNull()) setInit(map, Value::map());
        const Value init = map.value(kInitData);
        const QString key = base::textForm(map.value(kHeaderValue));
        // Builds one box for one bound. It borrows init because it is used just within this call,
        // while the box's callback takes its own copies of init and the name, as it outlives the
        // call. Bounds are stored as the typed text, not as numbers.
        const auto bound = [&init](const QString& name) {
            const Value shown = init.get(name);
            return box(
                name, shown.isString() ? shown.toString() : QString(),
                [init, name](const QString& text) {
                    if (base::Map* m = init.asMap()) m->insert(Value(name), Value(text));
                },
                kit::TextInputType::numberWithOptions(true, true));
        };
        return kit::make<kit::Row>({.children = {kit::make<kit::Expanded>({.child = bound(startKey(key))}),
                                                 kit::make<kit::Text>({.data = u" - "_s}),
                                                 kit::make<kit::Expanded>({.child = bound(endKey(key))})}});
    }

    // The chip gets a new unique key in each build, so it starts afresh from the selection read
    // here instead of keeping an older one.
    static kit::WidgetRef choiceEditor(const Value& field) {
        const bool multiple = kindOf(field) == Kind::multipleChoice;
        const QStringList options = optionTexts(field.get(kSearchData));
        Value selection = field.get(kInitData);
        // Without a stored list a single choice starts on its first option and a multiple choice
        // on nothing. A stored empty list is still a list, so a choice the user has emptied does
        // not fall back to the first option.
        if (!selection.isList()) {
            selection = Value::list();
            if (!multiple && !options.isEmpty()) selection.asList()->append(Value(options.first()));
        }
        return kit::make<kit::Align>(
            {.alignment = kit::Alignment::topLeft(),
             .child = kit::make<CustomSelectChip>({.key = kit::uniqueKey(),
                                                   .options = options,
                                                   .selection = selection,
                                                   .mode = multiple ? 2 : 1,
                                                   .selectAll = multiple,
                                                   .onChanged = [field](const Value& chosen) {
                                                       // Anything but a filled list is stored as an empty
                                                       // list, which keeps the entry a list for the check
                                                       // on the next build.
                                                       const base::List* list = chosen.asList();
                                                       setInit(*field.asMap(),
                                                               list && !list->isEmpty() ? chosen : Value::list());
                                                   }})});
    }

    // Both bounds live in one map under the names derived from the condition key. The selector
    // gets them as dates, and its reports are written back one bound at a time.
    kit::WidgetRef timeRangeEditor(const Value& field) {
        base::Map& map = *field.asMap();
        const QString key = base::textForm(map.value(kHeaderValue));
        const QString start = startKey(key);
        const QString end = endKey(key);
        const Value init = map.value(kInitData);
        // The defaults apply while neither bound is set. One bound is enough to keep the stored
        // range, so a half-open range is not overwritten by a rebuild.
        if (init.isNull() || (init.get(start).isNull() && init.get(end).isNull())) {
            const Value defaults = map.value(kHeaderDefault);
            // The first default is the start and the second the end. One that is not a string, or
            // does not parse as a date, leaves its bound null.
            const auto parsed = [&defaults](std::int64_t i) {
                const Value text = defaults.at(i);
                const std::optional<QDateTime> at = text.isString() ? parseDateTimeText(text.toString()) : std::nullopt;
                return at ? dateTimeValue(*at) : Value();
            };
            setInit(map, Value::map({{start, parsed(0)}, {end, parsed(1)}}));
        }
        const Value shown = map.value(kInitData);
        base::Ref<ScriptFunction> refresh = widget().props.onSearchReflesh;
        return kit::make<kit::Padding>(
            {.padding = kit::EdgeInsets::only(20, 0, 0, 0),
             .child = kit::make<kit::Align>(
                 {.alignment = kit::Alignment::centerLeft(),
                  .child = kit::make<DateTimeSelectM>(
                      {.selectRange = true,
                       .showQuickSelectBar = true,
                       .onlyShowQuickSelectBar = false,
                       .quickOptionList = DateTimeSelectM::optionTexts(),
                       .startData = dateTimeOf(shown.get(start)),
                       .endData = dateTimeOf(shown.get(end)),
                       .startTips = u"开始时间"_s,
                       .endTips = u"结束时间"_s,
                       .dateTimeType = DateTimeType::date,
                       .reportUnchanged = true,
                       .onChange = [this, field, start, end, refresh](std::optional<QDateTime> from,
                                                                      std::optional<QDateTime> to) {
                           // The selector can report after the panel has left the tree, where
                           // setState may no longer be called.
                           if (!mounted()) return;
                           setState([&] {
                               base::Map& m = *field.asMap();
                               Value bounds = m.value(kInitData);
                               // The new map is stored in the field before the bounds go into it,
                               // so both inserts below reach the stored map.
                               if (!bounds.isMap()) {
                                   bounds = Value::map();
                                   setInit(m, bounds);
                               }
                               // A bound missing from the report keeps its earlier value: a report
                               // with just an end date changes the end and leaves the start.
                               if (from) bounds.asMap()->insert(Value(start), dateTimeValue(*from));
                               if (to) bounds.asMap()->insert(Value(end), dateTimeValue(*to));
                           });
                           // Called after the bounds are written, so that a script reading the
                           // condition finds the new range. It is not waited for.
                           if (refresh) invokeDetached(refresh, scriptArgs());
                       }})})});
    }
};

} // namespace

std::unique_ptr<kit::State> DataTableSearchM::createState() const {
    return std::make_unique<DataTableSearchState>();
}

std::unique_ptr<kit::State> SearchHeader::createState() const {
    return std::make_unique<SearchHeaderState>();
}

std::unique_ptr<kit::State> TTextField::createState() const {
    return std::make_unique<TTextFieldState>();
}
