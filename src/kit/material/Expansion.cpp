/*
 * Makes content that opens and closes, as a single section, a list tile or a list of panels.
 * ExpandableSection does the moving: it compares the old and new `expanded` and animates its
 * child's height, and both the tile and the panel list put their bodies in it. ExpansionTile keeps
 * its own open state and flips it on a tap. ExpansionPanelList keeps none: a press is reported to
 * the caller, who must rebuild the list with a changed isExpanded before anything moves.
 */
#include "kit/material/Expansion.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/Localizations.h"
#include "kit/widgets/ImplicitAnimations.h"
#include "kit/widgets/SemanticsWidgets.h"

namespace kit {

namespace {

class ExpandableSectionState : public StateOf<ExpandableSection> {
public:
    void initState() override {
        // Starting at the end value means a section that is first built open appears at full
        // height, with no opening animation.
        controller_ =
            AnimationController::create(*context().scheduler(), {.duration = widget().props.duration,
                                                                 .value = widget().props.expanded ? 1.0 : 0.0});
        controller_->addListener([this] { setState(); });
    }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        controller_->setDuration(widget().props.duration);
        // A parent's rebuild also lands here, for instance on each tick of a tile's chevron, so
        // the animation is started only when `expanded` really changed. The new duration is set
        // before this test and so is kept either way.
        if (static_cast<const ExpandableSection&>(oldWidget).props.expanded == widget().props.expanded) return;
        if (widget().props.expanded)
            controller_->forward();
        else
            controller_->reverse();
    }
    // The controller's listener holds a bare `this`, so the controller must end with the state.
    void dispose() override { controller_->dispose(); }
    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        const double t = Curves::easeIn->transform(controller_->value());
        // The value alone is not enough: when opening starts it is still 0 while the controller
        // already ticks, and the child must be built by then. While closing, the child stays until
        // the run has ended.
        const bool closed = controller_->value() == 0 && !controller_->isTicking();
        // Leaving the child out of the tree drops any state it held, such as typed text or a
        // scroll position; maintainState takes the Offstage path below instead.
        if (closed && !p.maintainState) return SizedBox::shrink();
        // Align takes the fraction t of the child's height and ClipRect cuts off the rest: a child
        // 200 high at t = 0.25 shows 50 of it. The child is laid out at its full height
        // throughout, so its content does not reflow as it opens.
        return make<Offstage>({
            .offstage = closed,
            .child = make<ClipRect>(
                {.child = make<Align>(
                     {.heightFactor = t, .alignment = p.alignment, .child = p.child ? p.child : SizedBox::shrink()})}),
        });
    }

private:
    std::shared_ptr<AnimationController> controller_{};
};

// Two controllers run side by side here: turns_ for the chevron and the one inside
// ExpandableSection for the body. Both take 200 ms, the latter through its default duration, so a
// change to one needs the same change to the other to keep them in step.
class ExpansionTileState : public StateOf<ExpansionTile> {
public:
    void initState() override {
        // Read just once: changing initiallyExpanded on a later rebuild does not open or close the
        // tile.
        expanded_ = widget().props.initiallyExpanded;
        turns_ = AnimationController::create(
            *context().scheduler(), {.duration = std::chrono::milliseconds(200), .value = expanded_ ? 1.0 : 0.0});
        turns_->addListener([this] { setState(); });
    }
    void dispose() override { turns_->dispose(); }
    WidgetRef build(BuildContext& context) override {
        const ThemeData& theme = Theme::of(context);
        const auto& p = widget().props;
        // The colours follow expanded_ and so switch at once on a tap, while the chevron and the
        // height take their time. A text or fill colour left unset when closed is passed on as
        // unset.
        const Color icon = expanded_ ? p.iconColor.value_or(theme.colorScheme.primary)
                                     : p.collapsedIconColor.value_or(theme.unselectedWidgetColor);
        const std::optional<Color> text =
            expanded_ ? p.textColor.value_or(theme.colorScheme.primary) : p.collapsedTextColor;
        const std::optional<Color> fill = expanded_ ? p.backgroundColor : p.collapsedBackgroundColor;
        WidgetRef tile = make<ListTile>({
            .leading = p.leading,
            .title = p.title,
            .subtitle = p.subtitle,
            .trailing = p.trailing ? p.trailing : expandChevron(turns_->value() / 2, icon),
            .contentPadding = p.tilePadding,
            .iconColor = icon,
            .textColor = text,
            .onTap = [this] { toggle(); },
        });
        WidgetRef body = make<ExpandableSection>({
            .expanded = expanded_,
            .maintainState = p.maintainState,
            .child = make<Padding>({.padding = p.childrenPadding,
                                    .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                           .crossAxisAlignment = p.expandedCrossAxisAlignment,
                                                           .children = p.children})}),
        });
        return make<Container>({
            .color = fill,
            .child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = {tile, body}}),
        });
    }

private:
    // Relies on setState running its function before it returns, since the lines after it read the
    // new expanded_. The handler comes last and is given the new state: true when the tile has
    // just opened.
    void toggle() {
        setState([this] { expanded_ = !expanded_; });
        if (expanded_)
            turns_->forward();
        else
            turns_->reverse();
        if (widget().props.onExpansionChanged) widget().props.onExpansionChanged(expanded_);
    }
    bool expanded_ = false;
    std::shared_ptr<AnimationController> turns_{};
};

} // namespace

std::unique_ptr<State> ExpandableSection::createState() const {
    return std::make_unique<ExpandableSectionState>();
}

std::unique_ptr<State> ExpansionTile::createState() const {
    return std::make_unique<ExpansionTileState>();
}

// `turns` counts whole turns: 0 points down, 0.25 is a quarter turn, 0.5 points up and 1 is back
// to pointing down. Callers therefore pass at most 0.5. The stroke is always 10 wide and 5 high;
// `size` changes only the box it is centred in.
WidgetRef expandChevron(double turns, Color color, double size) {
    return make<CustomPaint>({
        .size = Size::square(size),
        .painter = std::make_shared<FunctionPainter>([turns, color](Canvas& canvas, Size s) {
            canvas.save();
            // Moving the origin to the centre first makes the chevron spin in place; rotating
            // first would swing it around the box's corner.
            canvas.translate(s.width / 2, s.height / 2);
            canvas.rotate(turns * 2 * M_PI);
            Path v;
            v.moveTo(-5, -2.5);
            v.lineTo(0, 2.5);
            v.lineTo(5, -2.5);
            canvas.drawPath(v, Paint{.color = color, .style = PaintingStyle::stroke, .strokeWidth = 2});
            canvas.restore();
        }),
    });
}

WidgetRef ExpansionPanelList::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    // The drawn chevron says aloud what a press on it does.
    const KitLocalizations texts = KitLocalizations::of(context);
    WidgetList column{};
    for (size_t i = 0; i < props.children.size(); ++i) {
        const ExpansionPanel& panel = props.children[i];
        const int index = int(i);
        // Stays empty without an expansionCallback, which leaves the button and the header with no
        // action.
        std::function<void()> toggle{};
        // Passes on the state from before the press: a tap on the closed third panel calls f(2,
        // false), and the caller then sets that panel's isExpanded to true. The values are copied
        // because the press comes long after this build.
        if (props.expansionCallback)
            toggle = [f = props.expansionCallback, index, open = panel.isExpanded] { f(index, open); };
        // Dividers go between panels only, so three panels get two.
        if (i > 0)
            column.push_back(make<Divider>({.height = 1, .color = props.dividerColor.value_or(theme.dividerColor)}));
        WidgetRef header = panel.headerBuilder ? panel.headerBuilder(context, panel.isExpanded) : SizedBox::shrink();
        // When the whole header can be tapped, the button gets no handler of its own and the
        // InkWell around the row takes the press. The chevron jumps between its two positions, as
        // this widget has no controller to turn it.
        WidgetRef button = make<IconButton>({
            .key = valueKey(QStringLiteral("expand-") + QString::number(i)),
            .onPressed = panel.canTapOnHeader ? std::function<void()>{} : toggle,
            .icon = make<Semantics>(
                {.properties = {.label = panel.isExpanded ? texts.expandedIconTapHint : texts.collapsedIconTapHint},
                 .child = expandChevron(panel.isExpanded ? 0.5 : 0, theme.unselectedWidgetColor)}),
        });
        // The header's padding and the body's height share animationDuration, so they grow and
        // shrink over the same time. The least height of 48 applies inside the padding.
        WidgetRef row = make<AnimatedPadding>({
            .padding = panel.isExpanded ? props.expandedHeaderPadding : EdgeInsets::zero(),
            .duration = props.animationDuration,
            .child = make<ConstrainedBox>({
                .constraints = BoxConstraints{0, kInfinity, 48, kInfinity},
                .child = make<Row>({.children = {make<Expanded>({.child = header}), button}}),
            }),
        });
        if (panel.canTapOnHeader) row = make<InkWell>({.onTap = toggle, .child = row});
        // maintainState is left at false, so a closed panel's body is taken out of the tree once
        // its closing has run.
        column.push_back(make<Container>({
            .color = panel.backgroundColor,
            .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                   .crossAxisAlignment = CrossAxisAlignment::stretch,
                                   .children = {row, make<ExpandableSection>({.expanded = panel.isExpanded,
                                                                              .duration = props.animationDuration,
                                                                              .child = panel.body})}}),
        }));
    }
    return make<Material>({
        .type = MaterialType::card,
        .elevation = props.elevation,
        .shape = ShapeBorder::rounded(BorderRadius::circular(4)),
        .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                               .crossAxisAlignment = CrossAxisAlignment::stretch,
                               .children = std::move(column)}),
    });
}

} // namespace kit
