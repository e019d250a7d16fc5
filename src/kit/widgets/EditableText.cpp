#include "kit/widgets/EditableText.h"

#include "kit/scheduler/Scheduler.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/MediaQuery.h"

namespace kit {

namespace {

class EditableBox : public LeafRenderObjectWidget {
public:
    explicit EditableBox(RenderEditable::Config c)
        : config(std::move(c)) {}
    const RenderEditable::Config config{};
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        static_cast<RenderEditable&>(r).setConfig(config);
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderEditable>(); }
};

} // namespace

std::unique_ptr<State> EditableText::createState() const {
    return std::make_unique<EditableTextState>();
}

void EditableTextState::initState() {
    listen();
    if (widget().props.autofocus) requestFocus();
}

void EditableTextState::didUpdateWidget(const StatefulWidget&) {
    listen();
}

void EditableTextState::dispose() {
    if (listening_) listening_->removeListener(listenerId_);
    listening_ = nullptr;
    if (auto* s = context().scheduler(); s && blinkCallback_) s->cancelFrameCallback(blinkCallback_);
    if (auto* in = input()) in->detach(this);
}

void EditableTextState::listen() {
    TextEditingController* c = widget().props.controller.get();
    if (c == listening_) return;
    if (listening_) listening_->removeListener(listenerId_);
    listening_ = c;
    if (c) listenerId_ = c->addListener([this] { setState(); });
}

TextInput* EditableTextState::input() const {
    return mounted() ? TextInput::of(context().owner()) : nullptr;
}

void EditableTextState::requestFocus() {
    if (focused_) return;
    TextInput* in = input();
    if (!in) return;
    if (auto* other = dynamic_cast<EditableTextState*>(in->client())) other->unfocus();
    in->attach(this);
    focused_ = true;
    if (!controller().selection().isValid())
        controller().setSelection(TextSelection::collapsed(int(controller().text().size())));
    restartBlink();
    setState();
    if (widget().props.onFocusChange) widget().props.onFocusChange(true);
}

void EditableTextState::unfocus() {
    if (!focused_) return;
    focused_ = false;
    caretOn_ = false;
    if (auto* in = input()) in->detach(this);
    controller().clearComposing();
    setState();
    if (widget().props.onFocusChange) widget().props.onFocusChange(false);
}

void EditableTextState::restartBlink() {
    Scheduler* s = context().scheduler();
    if (!s) return;
    blinkStart_ = s->time().now();
    caretOn_ = true;
    scheduleBlink();
}

void EditableTextState::scheduleBlink() {
    Scheduler* s = context().scheduler();
    if (!s || blinkCallback_) return;
    blinkCallback_ = s->scheduleFrameCallback([this](Duration now) {
        blinkCallback_ = 0;
        if (!focused_ || !mounted()) return;
        const bool on = ((now - blinkStart_) / kBlinkHalfPeriod) % 2 == 0;
        if (on != caretOn_) setState([this, on] { caretOn_ = on; });
        scheduleBlink();
    });
}

TextEditingRules EditableTextState::rules() const {
    const auto& p = widget().props;
    return {.multiline = !p.maxLines || *p.maxLines > 1,
            .readOnly = p.readOnly,
            .obscureText = p.obscureText,
            .formatters = p.inputFormatters};
}

void EditableTextState::apply(TextEditingValue next) {
    const QString before = controller().text();
    controller().setValue(std::move(next));
    restartBlink();
    if (controller().text() != before && widget().props.onChanged) widget().props.onChanged(controller().text());
}

bool EditableTextState::handleTextKey(const KeyEvent& event) {
    if (!focused_) return false;
    TextEditingValue v = controller().value();
    const EditResult r = rules().handleKey(v, event);
    if (r.changed) apply(v);
    if (r.submitted) {
        const auto& p = widget().props;
        if (p.onEditingComplete) p.onEditingComplete();
        if (p.onSubmitted) p.onSubmitted(controller().text());
    }
    return r.handled;
}

void EditableTextState::handleInputMethod(const QString& commit, const QString& preedit, int replacementStart,
                                          int replacementLength) {
    TextEditingValue v = controller().value();
    if (rules().applyInputMethod(v, commit, preedit, replacementStart, replacementLength)) apply(v);
}

WidgetRef EditableTextState::build(BuildContext& context) {
    const auto& p = widget().props;
    const auto media = MediaQuery::maybeOf(context);
    RenderEditable::Config config{.value = controller().value(),
                                  .style = p.style,
                                  .obscureText = p.obscureText,
                                  .obscuringCharacter = p.obscuringCharacter,
                                  .maxLines = p.maxLines,
                                  .minLines = p.minLines,
                                  .textAlign = p.textAlign,
                                  .textDirection = p.textDirection.value_or(Directionality::of(context)),
                                  .textScaleFactor = media ? media->textScaleFactor : 1.0,
                                  .showCaret = focused_ && caretOn_,
                                  .cursorColor = p.cursorColor,
                                  .selectionColor = p.selectionColor};
    return make<Listener>(
        {.behavior = HitTestBehavior::opaque,
         .onPointerUp =
             [this](const PointerEvent& e) {
                 requestFocus();
                 auto* listener = dynamic_cast<RenderBoxWithChild*>(this->context().findRenderObject());
                 if (auto* box = listener ? dynamic_cast<RenderEditable*>(listener->child()) : nullptr)
                     controller().setSelection(TextSelection::collapsed(box->positionAt(e.localPosition).offset));
                 restartBlink();
                 if (widget().props.onTap) widget().props.onTap();
             },
         .child = std::make_shared<const EditableBox>(config)});
}

} // namespace kit
