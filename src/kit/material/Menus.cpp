/*
 * Lays out and pushes the menu that popup buttons, drop-downs and text fields share, and draws a
 * drop-down's closed field. A caller measures its opener with globalBoxOf, hands that box to
 * showMenuAt as the anchor, and passes the completer it gets back to whenPopped. Tapping a row
 * pops the route with the row's index, so a caller has to keep its own list in the same order as
 * the entries to turn the index back into a value. The text field menu at the end follows this
 * path with a point in place of a box.
 */
#include "kit/material/Menus.h"

#include "kit/material/Toggles.h"
#include "kit/navigation/Localizations.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

constexpr double kScreenMargin = 8;

// Puts the menu at the anchor, the selected row over it, and keeps it inside the view.
class MenuLayout final : public SingleChildLayoutDelegate {
public:
    MenuLayout(Rect anchor, double selectedOffset)
        : anchor_(anchor)
        , selectedOffset_(selectedOffset) {}
    // Takes the margin off both sides, so a view 400 wide leaves the menu at most 384. The
    // minimums are zero, which lets the menu be smaller than the view, and the max keeps a view
    // narrower than both margins from giving a negative limit.
    BoxConstraints getConstraintsForChild(const BoxConstraints& c) const override {
        return BoxConstraints{0, std::max(0.0, c.maxWidth - 2 * kScreenMargin), 0,
                              std::max(0.0, c.maxHeight - 2 * kScreenMargin)};
    }
    Offset getPositionForChild(Size size, Size child) const override {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow; a menu too big for the view then starts at the margin. In a view 400
        // wide a menu of 200 may start at 192 at most, so an anchor at 350 moves it left to 192.
        const double x =
            std::clamp(anchor_.left, kScreenMargin, std::max(kScreenMargin, size.width - child.width - kScreenMargin));
        const double y = std::clamp(anchor_.top - selectedOffset_, kScreenMargin,
                                    std::max(kScreenMargin, size.height - child.height - kScreenMargin));
        return {x, y};
    }
    // A delegate of another type fails the cast and forces a new layout, as does a change in
    // either of the values the position is worked out from.
    bool shouldRelayout(const SingleChildLayoutDelegate& o) const override {
        auto* d = dynamic_cast<const MenuLayout*>(&o);
        return !d || d->anchor_ != anchor_ || d->selectedOffset_ != selectedOffset_;
    }

private:
    Rect anchor_{};
    double selectedOffset_ = 0;
};

// The parameters are taken by value because they must live in the coroutine's frame across the
// wait; references could dangle once whenPopped has returned. The callback is called without a
// test, so it must not be empty.
QCoro::Task<void> deliver(base::Completer<RouteResult> popped, std::function<void(const RouteResult&)> then) {
    RouteResult r = co_await popped;
    then(r);
}

} // namespace

void whenPopped(base::Completer<RouteResult> popped, std::function<void(const RouteResult&)> then) {
    // The returned task is dropped on purpose: a QCoro task starts at once and goes on without its
    // Task object, so the wait is not cancelled.
    deliver(std::move(popped), std::move(then));
}

Rect globalBoxOf(BuildContext& context) {
    auto* box = dynamic_cast<RenderBox*>(context.findRenderObject());
    // An empty rectangle at the origin stands for a context with no render box, or one not laid
    // out yet, whose size could not be read.
    if (!box || !box->hasSize()) return {};
    return Rect::fromOffsetSize(box->localToGlobal({}), box->size());
}

base::Completer<RouteResult> showMenuAt(BuildContext& context, std::vector<MenuEntry> entries, MenuOptions o) {
    // Copied, not referenced, because the builder below runs later, inside the pushed route.
    const ThemeData theme = Theme::of(context);
    // The distance from the menu's top to the selected row: the 8 of padding above the rows plus
    // the heights of the rows before it. With rows of 48 and index 2 it is 8 + 96 = 104, so an
    // anchor at 300 puts the menu at 196 and the row at 300. This 8 must match the vertical
    // padding around the column below.
    double selectedOffset = 8;
    if (o.selectedIndex)
        for (int i = 0; i < *o.selectedIndex && size_t(i) < entries.size(); ++i)
            selectedOffset += entries[size_t(i)].height;
    // With nothing selected the menu's own top edge, padding included, lines up with the anchor's
    // top.
    if (!o.selectedIndex) selectedOffset = 0;
    auto layout = std::make_shared<MenuLayout>(o.anchor, selectedOffset);
    NavigatorState& nav = Navigator::of(context);
    // The builder captures by copy, and copying a captured reference would copy the navigator
    // itself; a pointer keeps the handlers on the real one.
    NavigatorState* navigator = &nav;
    WidgetBuilder builder = [=](BuildContext&) {
        WidgetList rows{};
        for (size_t i = 0; i < entries.size(); ++i) {
            const MenuEntry& e = entries[i];
            // The result must stay an int, since the callers read it with any_cast<int>, which
            // gives null for any other type, size_t included.
            const int index = int(i);
            rows.push_back(make<InkWell>({
                .key = e.key,
                // The keyboard starts on the selected row, as the mouse finds it over the opener.
                .autofocus = o.selectedIndex == index,
                .onTap = e.enabled ? std::function<void()>([navigator, index] { navigator->pop(index); })
                                   : std::function<void()>{},
                .child = make<ConstrainedBox>({
                    .constraints = BoxConstraints{0, kInfinity, e.height, e.height},
                    .child = make<Padding>({
                        .padding = EdgeInsets::symmetric(16, 0),
                        .child = make<Align>({
                            .alignment = Alignment::centerLeft(),
                            .child = make<DefaultTextStyle>({
                                .style = theme.textTheme.titleMedium.merge(
                                    e.enabled ? std::nullopt
                                              : std::optional<TextStyle>(TextStyle{.color = theme.disabledColor})),
                                .maxLines = 1,
                                .child = e.child ? e.child : SizedBox::shrink(),
                            }),
                        }),
                    }),
                }),
            }));
        }
        // The width runs from at least 112 up to 280, but an opener wider than 280 raises both
        // limits: a minWidth of 320 fixes the menu at 320. When no maxHeight is given, only the
        // layout delegate's constraints limit the height.
        WidgetRef menu = make<Material>({
            .type = MaterialType::card,
            .elevation = o.elevation,
            .color = o.color.value_or(theme.cardColor),
            .shape = ShapeBorder::rounded(BorderRadius::circular(4)),
            .clipBehavior = Clip::antiAlias,
            .child = make<ConstrainedBox>({
                .constraints = BoxConstraints{std::max(o.minWidth, 112.0), std::max(o.minWidth, 280.0), 0,
                                              o.maxHeight.value_or(kInfinity)},
                .child = make<IntrinsicWidth>({
                    .stepWidth = 56.0,
                    .child = make<Padding>({.padding = EdgeInsets::symmetric(0, 8),
                                            .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                                   .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                                   .children = std::move(rows)})}),
                }),
            }),
        });
        // The route is built apart from the opener, so the opener's theme is put around the menu
        // again for the widgets inside it.
        return make<Theme>(
            {.data = theme, .child = make<CustomSingleChildLayout>({.delegate = layout, .child = menu})});
    };
    return nav.push(makePopupRoute({.builder = std::move(builder)}));
}

WidgetRef buildDropdownField(BuildContext& context, WidgetRef shown, bool enabled, bool isExpanded, bool isDense,
                             double iconSize, WidgetRef icon, std::optional<WidgetRef> underline,
                             std::optional<TextStyle> style, std::function<void()> onTap) {
    const ThemeData& theme = Theme::of(context);
    // The enabled flag changes only the colours here; whether a tap does anything depends on
    // onTap, which the caller leaves empty for a disabled field.
    const Color iconColor = enabled ? Color(0x8A000000) : theme.disabledColor;
    WidgetRef arrow =
        icon ? icon
             : make<CustomPaint>({.size = Size::square(iconSize),
                                  .painter = std::make_shared<FunctionPainter>([iconColor](Canvas& canvas, Size s) {
                                      // A triangle pointing down, in fractions of the icon's size:
                                      // at 24 its top edge runs from 7.2 to 16.8 and its tip is at
                                      // 12, 14.88.
                                      Path t;
                                      t.moveTo(s.width * 0.3, s.height * 0.42);
                                      t.lineTo(s.width * 0.7, s.height * 0.42);
                                      t.lineTo(s.width * 0.5, s.height * 0.62);
                                      t.close();
                                      canvas.drawPath(t, Paint{.color = iconColor});
                                  })});
    // The disabled colour is merged last, so that a colour in the caller's style does not hide
    // that the field is disabled.
    WidgetRef value = make<DefaultTextStyle>({
        .style = theme.textTheme.titleMedium.merge(style).merge(
            enabled ? std::nullopt : std::optional<TextStyle>(TextStyle{.color = theme.disabledColor})),
        .maxLines = 1,
        .child = shown ? shown : SizedBox::shrink(),
    });
    // Expanded needs a row that fills the width, so the row's size and the wrapping of the value
    // switch together.
    WidgetRef row =
        make<Row>({.mainAxisSize = isExpanded ? MainAxisSize::max : MainAxisSize::min,
                   .children = {isExpanded ? make<Expanded>({.child = value}) : value,
                                make<IconTheme>({.data = {.size = iconSize, .color = iconColor}, .child = arrow})}});
    // The 24 or 48 is only a minimum, so taller content can grow the field. The height factor of 1
    // keeps the Align as tall as the row.
    WidgetRef field = make<ConstrainedBox>({
        .constraints = BoxConstraints{0, kInfinity, isDense ? 24.0 : 48.0, kInfinity},
        .child = make<Align>({.heightFactor = 1.0, .alignment = Alignment::centerLeft(), .child = row}),
    });
    // An absent underline means the default grey line, while a given one is used as it is. It lies
    // over the field's bottom edge in the stack and so adds no height.
    WidgetRef line = underline ? *underline : make<Container>({.height = 1.0, .color = Color(0xFFBDBDBD)});
    return make<InkWell>({
        .onTap = std::move(onTap),
        .child = make<Stack>(
            {.children = {field, make<Positioned>({.left = 0.0, .right = 0.0, .bottom = 0.0, .child = line})}}),
    });
}

void showTextContextMenu(EditableTextState& field, Offset at) {
    BuildContext& context = field.context();
    const std::vector<TextEditAction> actions = field.contextMenuActions();
    if (actions.empty() || !Navigator::maybeOf(context)) return;
    const KitLocalizations labels = KitLocalizations::of(context);
    std::vector<MenuEntry> entries{};
    // Entries are added in the order of the actions, one for one, so the popped index can be used
    // directly on the actions. An action that is not cut, copy or paste gets the select-all label.
    for (TextEditAction a : actions) {
        const QString& label = a == TextEditAction::cut     ? labels.cutButtonLabel
                               : a == TextEditAction::copy  ? labels.copyButtonLabel
                               : a == TextEditAction::paste ? labels.pasteButtonLabel
                                                            : labels.selectAllButtonLabel;
        entries.push_back({.key = valueKey(int(a)), .height = 36, .child = make<Text>({.data = label})});
    }
    // A rectangle of no size at the pointer and no selected row put the menu's top left corner at
    // the pointer, unless the margins push it back.
    auto popped = showMenuAt(context, std::move(entries), {.anchor = Rect::fromLTWH(at.dx, at.dy, 0, 0)});
    whenPopped(popped, [actions, alive = field.liveness(), state = &field](const RouteResult& r) {
        const int* i = std::any_cast<int>(&r);
        // The field may be gone by the time the menu closes, so its liveness is checked before the
        // raw pointer is used. A dismissed menu holds no int, which makes the cast give null.
        if (!i || *i < 0 || size_t(*i) >= actions.size() || alive.expired()) return;
        state->performAction(actions[size_t(*i)]);
    });
}

} // namespace kit
