/*
 * Builds the dialog card, the alert and simple dialogs that fill it, and the call that shows a
 * dialog as a route. AlertDialog and SimpleDialog lay out a column and hand it to Dialog, which
 * adds the margins, the least width and the raised Material. An alert's actions sit inside
 * FocusFirstAction, which waits until a frame is done and then looks for an action to focus.
 * showDialog wraps the caller's builder in the theme found at the time of the call and leaves the
 * route itself to showGeneralDialog.
 */
#include "kit/material/Dialogs.h"

#include "kit/focus/Focus.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

// The row of a dialog's actions: once the dialog is built, its first action that can be pressed takes the focus,
// unless something in the dialog took it already, so that Enter answers at once and Tab starts from there.
struct FocusFirstActionProps {
    KeyRef key{};
    WidgetRef child{};
};
class FocusFirstAction : public PropsWidget<StatefulWidget, FocusFirstActionProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};
class FocusFirstActionState : public StateOf<FocusFirstAction> {
public:
    void initState() override {
        // Only what the actions hold: the row itself is no stop.
        row_->canRequestFocus = false;
        row_->skipTraversal = true;
        // The search waits for the end of the frame because the actions below this row are not
        // built yet while initState runs. Without a scheduler no action is focused from here.
        if (Scheduler* scheduler = context().scheduler())
            scheduler->addPostFrameCallback([this, alive = std::weak_ptr<FocusNode>(row_)](Duration) {
                // The callback can run after the row has gone, so the weak pointer is tested
                // before mounted(), which reads this object.
                if (!alive.expired() && mounted()) focusFirst();
            });
    }
    WidgetRef build(BuildContext&) override { return make<Focus>({.focusNode = row_, .child = widget().props.child}); }

private:
    // Takes the first match in the manager's own order of nodes and stops there. Nodes outside the
    // row, such as a field in the dialog's content, are passed over, and so are those that refuse
    // focus or are skipped by Tab. If none match, the focus stays where it is.
    void focusFirst() {
        FocusManager* manager = row_->manager();
        if (!manager) return;
        for (FocusNode* node : manager->nodes())
            if (node != row_.get() && node->isInside(*row_) && node->canRequestFocus && !node->skipTraversal) {
                node->autofocus();
                return;
            }
    }

    // Marks which part of the focus tree holds the actions, for the isInside test in focusFirst.
    // It is created once with the state, so rebuilds hand Focus the same node.
    std::shared_ptr<FocusNode> row_ = std::make_shared<FocusNode>();
};
std::unique_ptr<State> FocusFirstAction::createState() const {
    return std::make_unique<FocusFirstActionState>();
}

} // namespace

// The inset padding lies outside the Center, so it keeps the card off the screen edges even when
// the card is large. The card asks for a width of at least 280 and has no upper limit of its own;
// a missing child becomes an empty box.
WidgetRef Dialog::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    return make<Padding>({
        .padding = props.insetPadding,
        .child = make<Center>({
            .child = make<ConstrainedBox>({
                .constraints = BoxConstraints{280, kInfinity, 0, kInfinity},
                .child = make<Material>({
                    .elevation = props.elevation.value_or(24),
                    .color = props.backgroundColor.value_or(theme.dialogBackgroundColor),
                    .shape = props.shape.value_or(ShapeBorder::rounded(BorderRadius::circular(4))),
                    .clipBehavior = props.clipBehavior,
                    .child = props.child ? props.child : SizedBox::shrink(),
                }),
            }),
        }),
    });
}

WidgetRef AlertDialog::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    WidgetList column{};
    // The default bottom padding is 0 when content follows, since contentPadding by default brings
    // its own 20 on top. A title without content gets the 20 itself, so the gap below it is the
    // same.
    if (props.title)
        column.push_back(make<Padding>({
            .padding = props.titlePadding.value_or(EdgeInsets::fromLTRB(24, 24, 24, props.content ? 0 : 20)),
            .child = make<DefaultTextStyle>(
                {.style = theme.textTheme.titleLarge.merge(props.titleTextStyle), .child = props.title}),
        }));
    // Flexible lets the content give up height when space is short, while the title and the
    // actions keep theirs.
    if (props.content)
        column.push_back(make<Flexible>(
            {.child = make<Padding>({
                 .padding = props.contentPadding,
                 .child = make<DefaultTextStyle>(
                     {.style = theme.textTheme.bodyLarge.merge(props.contentTextStyle), .child = props.content}),
             })}));
    if (!props.actions.empty()) {
        WidgetList row{};
        for (const WidgetRef& a : props.actions) {
            // A gap goes before each action but the first: three actions make a row of five
            // children, with no gap at either end.
            if (!row.empty()) row.push_back(make<SizedBox>({.width = props.buttonPadding}));
            row.push_back(a);
        }
        // The fixed 8 on all sides is added to actionsPadding, so leaving that at its default
        // still keeps the buttons off the card's edge.
        column.push_back(make<Padding>({
            .padding = props.actionsPadding + EdgeInsets::all(8),
            .child = make<FocusFirstAction>(
                {.child = make<Row>({.mainAxisAlignment = MainAxisAlignment::end, .children = std::move(row)})}),
        }));
    }
    // IntrinsicWidth gives the stretched column a width taken from its content; without it,
    // stretching would pull the card out to the full width on offer.
    return make<Dialog>({
        .backgroundColor = props.backgroundColor,
        .elevation = props.elevation,
        .insetPadding = props.insetPadding,
        .clipBehavior = props.clipBehavior,
        .shape = props.shape,
        .child = make<IntrinsicWidth>({.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                              .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                              .children = std::move(column)})}),
    });
}

WidgetRef SimpleDialog::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    WidgetList column{};
    if (props.title)
        column.push_back(make<Padding>(
            {.padding = props.titlePadding,
             .child = make<DefaultTextStyle>(
                 {.style = theme.textTheme.titleLarge.merge(props.titleTextStyle), .child = props.title})}));
    // The options are added even when the list is empty, so the content padding, by default 12
    // above and 16 below, still takes up room.
    column.push_back(make<Padding>({.padding = props.contentPadding,
                                    .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                           .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                           .children = props.children})}));
    // Dialog's own inset padding and clip defaults apply here, as SimpleDialog has no such props.
    // Its least width of 280 is five of the 56-wide steps.
    return make<Dialog>({
        .backgroundColor = props.backgroundColor,
        .elevation = props.elevation,
        .shape = props.shape,
        .child = make<IntrinsicWidth>({.stepWidth = 56.0,
                                       .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                              .crossAxisAlignment = CrossAxisAlignment::stretch,
                                                              .children = std::move(column)})}),
    });
}

// A press only calls onPressed; closing the dialog, and choosing the result it is popped with, is
// up to that handler.
WidgetRef SimpleDialogOption::build(BuildContext& context) const {
    return make<InkWell>({
        .onTap = props.onPressed,
        .child =
            make<Padding>({.padding = props.padding,
                           .child = make<DefaultTextStyle>({.style = Theme::of(context).textTheme.titleMedium,
                                                            .child = props.child ? props.child : SizedBox::shrink()})}),
    });
}

// The builder in the options must be set, because the page calls it without a check.
base::Completer<RouteResult> showDialog(BuildContext& context, ShowDialogOptions options) {
    // A copy, not a reference: the page is built later and in the navigator's part of the tree,
    // where a theme set around the caller may not be in reach.
    const ThemeData theme = Theme::of(context);
    WidgetBuilder builder = std::move(options.builder);
    return showGeneralDialog(context, {
                                          .pageBuilder =
                                              [theme, builder](BuildContext& c, const AnimationRef<double>&) {
                                                  return make<Theme>({.data = theme, .child = builder(c)});
                                              },
                                          .barrierDismissible = options.barrierDismissible,
                                          .barrierLabel = options.barrierLabel,
                                          .barrierColor = options.barrierColor,
                                          .transitionDuration = std::chrono::milliseconds(150),
                                          .useRootNavigator = options.useRootNavigator,
                                          .routeSettings = std::move(options.routeSettings),
                                      });
}

} // namespace kit
