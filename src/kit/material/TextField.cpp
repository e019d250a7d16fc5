/*
 * Builds a text field from its text, focus and decoration. A change of text or focus rebuilds the
 * state and starts the label's animation, whose ticks rebuild it again. Each build picks colours
 * and parts, puts them in a child list, and describes that list in a DecoratorLayout. The widget
 * hands both to a render object, which finds its children by position, so the order and flags set
 * in build must match what performLayout and the baseline lookup expect. A collapsed field skips
 * the decorator and is only the input row.
 */
#include "kit/material/TextField.h"

#include "kit/animation/AnimationController.h"
#include "kit/material/Menus.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

// Where the decorator's parts go. Children come in paint order: the border box, the prefix icon, the field,
// the suffix icon, the label, the helper line; `has*` tells which of the optional ones are there.
struct DecoratorLayout {
    bool hasPrefixIcon = false;
    bool hasSuffixIcon = false;
    bool hasLabel = false;
    bool hasHelper = false;
    EdgeInsets insets{};   // content padding plus border widths
    double labelSpace = 0; // height of the floating label's line above the box
    double floating = 0;   // 0: the label rests in the field, 1: it floats above
    double alignY = 0;     // the field in a taller row, -1 top to 1 bottom
    bool expands = false;  // the field fills the height the decorator is given
    // Compares all fields, so one added here also takes part in setLayout's check for changes.
    bool operator==(const DecoratorLayout&) const = default;
};

// Applied only when there is a helper line, between it and the bottom of the box.
constexpr double kHelperGap = 4;
// Separates the decoration's outer icon from the box; the prefix and suffix icons inside the box
// do not use it.
constexpr double kIconGap = 16;

class RenderInputDecorator : public RenderBoxWithChildren {
public:
    // A rebuild that changes only colours brings an equal layout and asks for no new layout here.
    // During the label's animation `floating` differs from tick to tick, so the label moves.
    void setLayout(DecoratorLayout l) {
        if (l == layout_) return;
        layout_ = l;
        markNeedsLayout();
    }

    void performLayout() override {
        const auto& c = constraints_;
        const DecoratorLayout& l = layout_;
        // The index moves past an optional child only when its flag is set. A flag that disagrees
        // with the child list would shift the parts after it into the wrong roles.
        size_t i = 0;
        RenderBox* box = child(i++);
        RenderBox* prefix = l.hasPrefixIcon ? child(i++) : nullptr;
        RenderBox* field = child(i++);
        RenderBox* suffix = l.hasSuffixIcon ? child(i++) : nullptr;
        RenderBox* label = l.hasLabel ? child(i++) : nullptr;
        RenderBox* helper = l.hasHelper ? child(i++) : nullptr;
        if (!box || !field) {
            setSize(c.smallest());
            return;
        }
        const BoxConstraints loose = c.loosen();
        // Ignores a null child, and sizeOf gives it a zero size, so absent icons need no special
        // case in the sums and placements below.
        auto place = [](RenderBox* r, double x, double y) {
            if (auto* pd = r ? r->parentDataAs<BoxParentData>() : nullptr) pd->offset = {x, y};
        };
        auto sizeOf = [](RenderBox* r) { return r ? r->size() : Size{}; };
        // The icons are laid out before the field because their widths decide how much is left for
        // it.
        if (prefix) prefix->layout(BoxConstraints::loose({loose.maxWidth, loose.maxHeight}), true);
        if (suffix) suffix->layout(BoxConstraints::loose({loose.maxWidth, loose.maxHeight}), true);
        const double sides = l.insets.horizontal() + sizeOf(prefix).width + sizeOf(suffix).width;
        // With no bound on the width, the field gets 200 beyond the icons and insets unless the
        // minimum is larger: sides of 24 and a minimum of 0 give 224.
        const double width = std::isfinite(c.maxWidth) ? c.maxWidth : std::max(c.minWidth, sides + 200);
        // Sides wider than the decorator leave the field a width of 0, not a negative one.
        const double fieldWidth = std::max(0.0, width - sides);
        // The height left for the field. The helper is laid out later, so its height is asked for
        // in advance: 200 high, less 16 of label space, 34 of insets and 4 + 16 for the helper,
        // leaves 130.
        const double room = c.maxHeight - l.labelSpace - l.insets.vertical() -
                            (helper ? kHelperGap + helper->getMinIntrinsicHeight(width) : 0);
        const double fill = l.expands && std::isfinite(room) ? std::max(0.0, room) : 0;
        // An expanding field with room gets exactly that height. Otherwise, an unbounded height
        // included, it has no height limit and takes what its text needs.
        field->layout(BoxConstraints(fieldWidth, fieldWidth, fill, l.expands && fill > 0 ? fill : kInfinity), true);
        const double row = std::max({sizeOf(prefix).height, field->size().height, sizeOf(suffix).height});
        const double boxTop = l.labelSpace;
        const double rowTop = boxTop + l.insets.top;
        const double boxHeight = l.insets.vertical() + row;
        // The box is the first child, so that it paints beneath the rest, but its layout waits
        // until the row's height is known.
        box->layout(BoxConstraints::tight({width, boxHeight}));
        place(box, 0, boxTop);
        const double fieldLeft = l.insets.left + sizeOf(prefix).width;
        place(prefix, l.insets.left, rowTop + (row - sizeOf(prefix).height) / 2);
        // Maps alignY from -1..1 to a share of the spare height: a field 20 high in a row of 48
        // sits 0, 14 or 28 below the row's top for -1, 0 and 1.
        place(field, fieldLeft, rowTop + (row - field->size().height) * (l.alignY + 1) / 2);
        place(suffix, width - l.insets.right - sizeOf(suffix).width, rowTop + (row - sizeOf(suffix).height) / 2);
        if (label) {
            label->layout(BoxConstraints::loose({fieldWidth, kInfinity}), true);
            // The resting position centres the label on the row; `floating` moves it in a straight
            // line to y = 0, the top of the decorator. With a rest of 30, half way is 15.
            const double rest = rowTop + (row - label->size().height) / 2;
            place(label, fieldLeft, rest + (0 - rest) * l.floating);
        }
        double height = boxTop + boxHeight;
        if (helper) {
            helper->layout(BoxConstraints(width, width, 0, kInfinity), true);
            place(helper, 0, height + kHelperGap);
            height += kHelperGap + helper->size().height;
        }
        setSize(c.constrain({width, height}));
    }

    void paint(PaintingContext& context, Offset offset) override { defaultPaint(context, offset); }

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override {
        return defaultHitTestChildren(result, position);
    }
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override {
        // The box is child 0, so the field is 1, or 2 after a prefix icon. This must follow the
        // order used in performLayout.
        RenderBox* field = child(layout_.hasPrefixIcon ? 2 : 1);
        if (!field) return std::nullopt;
        const auto b = field->getDistanceToBaseline(baseline);
        return b ? std::optional<double>(*b + childOffset(field).dy) : std::nullopt;
    }

private:
    // Null past the end, which lets callers test for a missing child instead of checking the
    // count.
    RenderBox* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    DecoratorLayout layout_{};
};

class InputDecorator : public MultiChildRenderObjectWidget {
public:
    InputDecorator(DecoratorLayout l, WidgetList children)
        : MultiChildRenderObjectWidget(nullptr)
        , layout(l)
        , children_(std::move(children)) {}
    const DecoratorLayout layout{};
    const WidgetList& childWidgets() const override { return children_; }
    // The only route by which a layout reaches the render object. The cast relies on
    // makeRenderObject creating that same type.
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        static_cast<RenderInputDecorator&>(r).setLayout(layout);
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderInputDecorator>(); }

private:
    WidgetList children_{};
};

class TextFieldState : public StateOf<TextField> {
public:
    static constexpr Duration kFloatDuration = std::chrono::milliseconds(150);

    void initState() override {
        // A field without a caller's controller makes its own, so the rest of the class can use
        // controller_ without a null check.
        controller_ = widget().props.controller ? widget().props.controller : std::make_shared<TextEditingController>();
        // The hint, affixes and counter depend on the text, so each notification rebuilds as well
        // as checking the label.
        listenerId_ = controller_->addListener([this] {
            setState();
            floatLabel();
        });
        if (Scheduler* s = context().scheduler()) {
            // Starts at the end that suits the initial text, so a prefilled field shows its label
            // already floating instead of animating it. With no scheduler floating_ stays null and
            // the label jumps between its two places.
            floating_ = AnimationController::create(*s, {.duration = kFloatDuration, .value = labelFloats() ? 1 : 0});
            floatListener_ = floating_->addListener([this] { setState(); });
        }
        // Only a disabled field touches the flag here; an enabled one leaves the node as its owner
        // set it.
        if (!widget().props.enabled) focusNode()->canRequestFocus = false;
    }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        const bool enabled = widget().props.enabled;
        // Acts only on a change of `enabled`, so other rebuilds do not overwrite the node's
        // canRequestFocus.
        if (static_cast<const TextField&>(oldWidget).props.enabled == enabled) return;
        // A disabled field takes no focus, by Tab or otherwise, and gives up the focus it has.
        const std::shared_ptr<FocusNode> node = focusNode();
        node->canRequestFocus = enabled;
        if (!enabled) node->unfocus();
    }
    void dispose() override {
        // The listeners capture `this`, and a caller's controller may outlive the state, so they
        // must be removed here.
        controller_->removeListener(listenerId_);
        if (floating_) {
            floating_->removeListener(floatListener_);
            floating_->dispose();
        }
    }

    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        const InputDecoration& d = p.decoration;
        // Works on a copy of the caller's editable props, in which the state's controller and
        // focus node are then set.
        EditableText::Props ep = p.editable;
        ep.controller = controller_;
        ep.focusNode = focusNode();
        ep.readOnly = ep.readOnly || !p.enabled;
        // Appended after the caller's own formatters.
        if (p.maxLength) ep.inputFormatters.push_back(lengthLimitingFormatter(*p.maxLength, p.maxLengthEnforcement));
        if (!ep.onContextMenu && ep.enableInteractiveSelection) ep.onContextMenu = showTextContextMenu;
        // `outer` copies the caller's handler before the member is replaced, so it still runs.
        // focused_ is set before floatLabel, which reads it through labelFloats.
        ep.onFocusChange = [this, outer = ep.onFocusChange](bool f) {
            setState([this, f] { focused_ = f; });
            floatLabel();
            if (outer) outer(f);
        };
        const bool error = d.errorText.has_value();
        // Colours the border and the icons. Being disabled wins over an error, and an error over
        // focus.
        const Color accent = !p.enabled ? d.disabledColor
                             : error    ? d.errorColor
                             : focused_ ? d.focusedColor
                                        : d.enabledColor;
        if (!p.enabled) ep.style = ep.style.merge(TextStyle{.color = d.hintColor});
        const TextStyle& style = ep.style;
        const double fontSize = style.effectiveFontSize();
        const bool label = d.labelText && !d.isCollapsed;
        const double t = floating_ ? floating_->value() : (labelFloats() ? 1 : 0);

        // The hint shows in an empty field, once a label (if any) has floated out of its way.
        WidgetList field{make<IgnorePointer>({.ignoring = !p.enabled, .child = make<EditableText>(std::move(ep))})};
        // Testing focused_ as well as `t` hides the hint as soon as focus leaves, while `t` is
        // still 1 and the label is about to come back down.
        if (d.hintText && controller_->text().isEmpty() && (!label || (focused_ && t >= 1))) {
            // The hint stands where the text will: across the whole field when the text is not aligned to the start.
            const TextAlign align = p.editable.textAlign;
            WidgetRef hint = make<Text>({.data = *d.hintText,
                                         .style = style.merge(TextStyle{.color = d.hintColor}).merge(d.hintStyle),
                                         .textAlign = align,
                                         .maxLines = 1});
            if (align != TextAlign::start && align != TextAlign::left)
                hint = make<SizedBox>({.width = kInfinity, .child = std::move(hint)});
            // The hint lies above the editable text in the stack, so it must let pointers through.
            field.push_back(make<IgnorePointer>({.child = std::move(hint)}));
        }
        // A prefix or suffix widget wins over its text; either shows once the field holds text or the focus, as a
        // label does when it floats, keeping its place meanwhile.
        const TextStyle affixStyle = style.merge(TextStyle{.color = d.hintColor});
        const double affixOpacity = focused_ || !controller_->text().isEmpty() ? 1 : 0;
        // Gives null when there is neither a widget nor a non-empty text, and the row then has no
        // such child.
        auto affix = [&](const WidgetRef& w, const std::optional<QString>& text) -> WidgetRef {
            WidgetRef shown = w;
            if (!shown && text && !text->isEmpty())
                shown = make<Text>({.data = *text, .style = affixStyle, .maxLines = 1});
            return shown ? make<Opacity>({.opacity = affixOpacity, .child = shown}) : WidgetRef{};
        };
        WidgetList row;
        if (WidgetRef before = affix(d.prefix, d.prefixText)) row.push_back(before);
        row.push_back(make<Expanded>({.child = make<Stack>({.children = field})}));
        if (WidgetRef after = affix(d.suffix, d.suffixText)) row.push_back(after);
        WidgetRef input = make<Row>({.crossAxisAlignment = CrossAxisAlignment::center, .children = row});
        // Returns before the border, padding, icons, helper line, counter and tap detector are
        // added.
        if (d.isCollapsed) return input;

        // A caller's contentPadding replaces these defaults outright, so isDense then has no
        // effect on the padding.
        const EdgeInsets padding = d.contentPadding.value_or(d.border.kind == InputBorderKind::outline
                                                                 ? EdgeInsets::symmetric(12, d.isDense ? 8 : 16)
                                                                 : EdgeInsets::symmetric(0, d.isDense ? 8 : 12));
        const double line = focused_ && d.border.kind != InputBorderKind::none ? d.border.focusedWidth : d.border.width;
        BoxDecoration box{};
        if (d.filled) box.color = d.fillColor;
        const BorderSide side{accent, line, BorderStyle::solid};
        EdgeInsets insets = padding;
        if (d.border.kind == InputBorderKind::outline) {
            box.border = Border::fromBorderSide(side);
            box.borderRadius = BorderRadius::circular(d.border.radius);
            // Uses the unfocused width even while the focused line is drawn, so gaining focus does
            // not move the text: with widths 1 and 2 the insets grow by 1 in both states. The
            // underline below does the same.
            insets = insets + EdgeInsets::all(d.border.width);
        } else if (d.border.kind == InputBorderKind::underline) {
            box.border = Border{.bottom = side};
            if (d.filled)
                box.borderRadius =
                    BorderRadius::only(Radius::circular(d.border.radius), Radius::circular(d.border.radius),
                                       Radius::zero(), Radius::zero());
            insets = insets + EdgeInsets::only(0, 0, 0, d.border.width);
        }
        // The flags must match the children pushed below; labelSpace and hasHelper are filled in
        // as those parts are added.
        DecoratorLayout layout{.hasPrefixIcon = bool(d.prefixIcon),
                               .hasSuffixIcon = bool(d.suffixIcon),
                               .hasLabel = label,
                               .insets = insets,
                               .floating = t,
                               .alignY = p.textAlignVertical.y,
                               .expands = p.editable.expands};
        WidgetList children{make<DecoratedBox>({.decoration = box})};
        if (d.prefixIcon) children.push_back(iconTheme(d.prefixIcon, accent));
        children.push_back(input);
        if (d.suffixIcon) children.push_back(iconTheme(d.suffixIcon, accent));
        if (label) {
            // The label shrinks to three quarters as it floats.
            const double size = fontSize * (1 - 0.25 * t);
            // Chosen apart from `accent`: a label with neither error nor focus takes the hint's
            // colour.
            const Color colour = error ? d.errorColor : focused_ ? d.focusedColor : d.hintColor;
            // The animated size is merged last, so it overrides one in labelStyle. A 16 point text
            // gives 16 at rest, 14 half way and 12 when floating.
            const TextStyle labelStyle = style.merge(d.labelStyle).merge(TextStyle{.color = colour, .fontSize = size});
            // Measured at the final floating size, not the current one, so the space above the box
            // stays constant while the label moves.
            TextPainter floated(
                {.text = TextSpan{.text = *d.labelText, .style = style.merge(TextStyle{.fontSize = fontSize * 0.75})}});
            layout.labelSpace = floated.preferredLineHeight();
            children.push_back(make<IgnorePointer>(
                {.child = make<Text>(
                     {.data = *d.labelText, .style = labelStyle, .overflow = TextOverflow::ellipsis, .maxLines = 1})}));
        }
        // An error takes the place of the helper text; the two are not shown together.
        const std::optional<QString> below = error ? d.errorText : d.helperText;
        std::optional<QString> counter = d.counterText;
        // A counterText from the caller, even an empty one, replaces the count; otherwise three
        // characters of a limit of ten read 3/10.
        if (!counter && p.maxLength)
            counter = QString::number(characterCount(controller_->text())) + u'/' + QString::number(*p.maxLength);
        if (below || counter) {
            const TextStyle small = TextStyle{.color = error ? d.errorColor : d.hintColor, .fontSize = 12}.merge(
                error ? d.errorStyle : d.helperStyle);
            // The first text is there even when empty: expanded, it pushes a lone counter to the
            // far end.
            WidgetList texts{
                make<Expanded>({.child = make<Text>({.data = below.value_or(QString()), .style = small})})};
            if (counter) texts.push_back(make<Text>({.data = *counter, .style = small}));
            layout.hasHelper = true;
            children.push_back(make<Row>({.children = texts}));
        }
        // Must come after the label and helper steps, since the widget keeps its own copy of the
        // layout.
        WidgetRef decorated = std::make_shared<const InputDecorator>(layout, std::move(children));
        // A tap anywhere on the field, its label and padding included, focuses it: not only one on its text line.
        // (The detector stays while the field is disabled, so that the field keeps its state.)
        decorated = make<GestureDetector>({.behavior = HitTestBehavior::opaque,
                                           .onTap =
                                               [node = focusNode(), enabled = p.enabled] {
                                                   if (enabled) node->requestFocus();
                                               },
                                           .child = std::move(decorated)});
        // The outer icon stands beside the tap detector, not within it, so this detector does not
        // focus the field for a tap on the icon.
        if (!d.icon) return decorated;
        return make<Row>({.crossAxisAlignment = CrossAxisAlignment::center,
                          .children = {iconTheme(d.icon, accent), make<SizedBox>({.width = kIconGap}),
                                       make<Expanded>({.child = std::move(decorated)})}});
    }

private:
    // The caller's node wins. Otherwise one is made on first use and kept, so rebuilds hand the
    // editable text the same node.
    std::shared_ptr<FocusNode> focusNode() {
        if (widget().props.editable.focusNode) return widget().props.editable.focusNode;
        if (!ownNode_) ownNode_ = std::make_shared<FocusNode>();
        return ownNode_;
    }
    // The single rule for where the label belongs, shared by the animation's start value, its
    // target and the fallback without animation.
    bool labelFloats() const { return focused_ || !controller_->text().isEmpty(); }
    void floatLabel() {
        if (!floating_) return;
        const double target = labelFloats() ? 1 : 0;
        // Starts no run when the label already stands at its target, as on further typing after it
        // has floated.
        if (floating_->value() != target) floating_->animateTo(target);
    }
    static WidgetRef iconTheme(WidgetRef icon, Color colour) {
        return make<IconTheme>({.data = IconThemeData{.color = colour}, .child = std::move(icon)});
    }

    std::shared_ptr<TextEditingController> controller_{};
    std::shared_ptr<AnimationController> floating_{};
    std::shared_ptr<FocusNode> ownNode_{};
    int listenerId_ = 0;
    int floatListener_ = 0;
    bool focused_ = false;
};

} // namespace

std::unique_ptr<State> TextField::createState() const {
    return std::make_unique<TextFieldState>();
}

} // namespace kit
