/*
 * Wraps a child in a drop target and that in turn in a draggable, so each instance can play either
 * part. A drag begins in `started`, which fills the shared model; the state under the pointer then
 * handles `willAccept`, followed by `accept` or `leave`. In those methods `widget()` is the
 * target, while `model->widget` is the view being dragged. The tips bar belongs to the dragged
 * one, so the target changes its text and colour through the notifiers found there.
 */
#include "norm/DragWidget.h"

#include "norm/LineFrame.h"

#include "kit/material/Material.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/DragAndDrop.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

// One object serves the whole program, so it describes a single drag at a time, and its contents
// stay after a drag until the next one starts.
DragData& dragModel() {
    static DragData model;
    return model;
}

// The notifiers belong to the widget and not to its state, so a rebuild with a new widget brings
// new ones. The bar starts red, the colour for a drop that would not be accepted.
DragWidget::DragWidget(Props p)
    : PropsWidget(std::move(p))
    , tipsNotifier(std::make_shared<TipsNotifier>(u"请拖动至有效区域。"_s))
    , colorNotifier(std::make_shared<ValueNotifier<Color>>(Colors::red)) {}

namespace {

// The model carried by every drag; a drop target takes nothing else.
DragData* carriedModel(const std::any& data) {
    // The pointer form of `any_cast` gives null for another type instead of throwing, so foreign
    // drags are simply refused. The type must match exactly the `DragData*` that `build` puts in.
    auto* model = std::any_cast<DragData*>(&data);
    return model ? *model : nullptr;
}

class DragWidgetState : public StateOf<DragWidget> {
public:
    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        WidgetRef target =
            make<DragTarget>({.builder = [child = p.child](BuildContext&, const std::vector<std::any>&,
                                                           const std::vector<std::any>&) { return child; },
                              .onWillAccept = [this](const std::any& data) { return willAccept(data); },
                              .onAccept = [this](const std::any& data) { accept(data); },
                              .onLeave = [this](const std::any& data) { leave(data); }});
        return make<Draggable>({.child = target,
                                .feedback = feedback(),
                                .data = std::any(&dragModel()),
                                .dragAnchor = DragAnchor::pointer,
                                // A move takes the dragged view out of its place: the drag goes on without it.
                                .outlivesRemoval = true,
                                .onDragStarted = [this] { started(); },
                                .onDraggableCanceled =
                                    [cancel = p.onDragCancel](Offset, Offset) {
                                        if (cancel) cancel();
                                    }});
    }

private:
    // An owning pointer to the current widget. The model holds it so that the callbacks and
    // notifiers of the dragged view outlive a rebuild or removal during the drag.
    std::shared_ptr<const DragWidget> self() const {
        return std::static_pointer_cast<const DragWidget>(static_cast<Element&>(context()).widgetRef());
    }

    WidgetRef feedback() const {
        const DragWidget& w = widget();
        // Two nested listeners, the outer for the colour and the inner for the text, so a change
        // of either redraws the bar.
        WidgetRef tips = make<ValueListenableBuilder<Color>>(
            {.valueListenable = w.colorNotifier,
             .builder = [tips = w.tipsNotifier](BuildContext&, const Color& color, const WidgetRef&) {
                 return make<ValueListenableBuilder<QString>>(
                     {.valueListenable = tips,
                      .builder = [color](BuildContext&, const QString& text, const WidgetRef&) {
                          return make<Container>(
                              {.color = color,
                               .child = make<Text>({.data = text, .style = TextStyle{.color = Colors::white}})});
                      }});
             }});
        return make<Material>(
            {.type = MaterialType::transparency,
             .child = make<Container>(
                 {.padding = EdgeInsets::only(0, 20),
                  .alignment = Alignment::topLeft(),
                  .child = make<LineFrame>(
                      {.child = make<Column>(
                           {.mainAxisSize = MainAxisSize::min,
                            .crossAxisAlignment = CrossAxisAlignment::start,
                            .children = {tips, make<ConstrainedBox>({.constraints = BoxConstraints(0, 300, 0, 700),
                                                                     .child = make<Opacity>(
                                                                         {.opacity = 0.8, .child = w.props.child})})}}),
                       .color = Colors::blue})})});
    }

    void started() {
        DragData& model = dragModel();
        // Operands of the previous drag have to go first: `accept` decides by whether `target` has
        // a value, and a stale one would pass. The callback runs last, to find the model ready for
        // it to fill.
        model.dragged.reset();
        model.target.reset();
        model.widget = self();
        widget().colorNotifier->setValue(Colors::red);
        if (widget().props.onDragStart) widget().props.onDragStart(model, *widget().tipsNotifier);
    }

    bool willAccept(const std::any& data) {
        DragData* model = carriedModel(data);
        if (!model || !model->widget) return false;
        // A copy of the pointer, so the dragged widget stays alive even if a callback changes the
        // model.
        const auto dragged = model->widget;
        TipsNotifier& tips = *dragged->tipsNotifier;
        // The target is asked first, and the dragged view only if the target agrees. A missing
        // callback counts as a refusal on either side.
        const bool entered = widget().props.onTargetEnter && widget().props.onTargetEnter(*model, tips);
        if (entered && dragged->props.onDragGoTarget && dragged->props.onDragGoTarget(*model, tips)) {
            dragged->colorNotifier->setValue(Colors::blue);
            return true;
        }
        dragged->colorNotifier->setValue(Colors::red);
        return false;
    }

    void accept(const std::any& data) {
        DragData* model = carriedModel(data);
        if (!model || !model->widget) return;
        const auto dragged = model->widget;
        TipsNotifier& tips = *dragged->tipsNotifier;
        // This class only clears `target`; a callback has to fill it for the drop to count.
        // Without a value the drop ends like a departure followed by a cancelled drag, even though
        // `willAccept` had agreed.
        if (model->target.has_value()) {
            setState();
            if (dragged->props.onDragAccept) dragged->props.onDragAccept(*model, tips);
            return;
        }
        if (widget().props.onTargetLeave) widget().props.onTargetLeave(*model, tips);
        if (dragged->props.onDragCancel) dragged->props.onDragCancel();
        dragged->colorNotifier->setValue(Colors::red);
        setState();
    }

    void leave(const std::any& data) {
        DragData* model = carriedModel(data);
        if (!model || !model->widget) return;
        const auto dragged = model->widget;
        TipsNotifier& tips = *dragged->tipsNotifier;
        setState();
        // The target hears of it before the dragged view. `target` is not reset here, so a
        // callback that filled it on entry should clear it on leaving, or the value still
        // satisfies the test in `accept`.
        if (widget().props.onTargetLeave) widget().props.onTargetLeave(*model, tips);
        if (dragged->props.onDragLeave) dragged->props.onDragLeave(*model, tips);
        dragged->colorNotifier->setValue(Colors::red);
    }
};

} // namespace

std::unique_ptr<State> DragWidget::createState() const {
    return std::make_unique<DragWidgetState>();
}
