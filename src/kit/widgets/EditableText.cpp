/*
 * Holds the editing state of a text field and joins its controller, its focus node, the view's
 * TextInput and the box that lays out the text. Keys, input method text and menu actions run
 * through the editing rules on a copy of the value, and apply() writes back a changed copy;
 * pointer input sets the selection directly. The controller's listener then requests a rebuild,
 * and build() packs value, caret and style into a new config for the box. Focus arrives through a
 * focus manager or, without one, by direct call, and either way ends in gainFocus() and
 * loseFocus().
 */
#include "kit/widgets/EditableText.h"

#include "kit/gestures/PointerSignal.h"
#include "kit/scheduler/Scheduler.h"
#include "kit/scroll/Scrollable.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/MediaQuery.h"

#include <QtGui/QGuiApplication>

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
    // node_ has to exist before requestFocus() below, which reads it at once.
    adoptNode();
    // Without a focus manager above, focus is the view's TextInput alone.
    if (widget().props.autofocus && !context().getInheritedWidgetOfExactType<FocusManagerScope>()) requestFocus();
}

void EditableTextState::didUpdateWidget(const StatefulWidget&) {
    listen();
    // A different node replaces the current one. When the new props carry no node, the one in use
    // stays, and the field does not lose its focus over the update.
    if (widget().props.focusNode && widget().props.focusNode != node_) adoptNode();
    // A node that no longer takes focus gives up the view's TextInput too; a focus manager handles its own nodes.
    if (focused_ && !node_->canRequestFocus && !node_->manager()) loseFocus();
}

void EditableTextState::dispose() {
    if (listening_) listening_->removeListener(listenerId_);
    listening_ = nullptr;
    // The pending frame callback captures this, as does the controller's listener, so both have to
    // be withdrawn before the state is destroyed.
    if (auto* s = context().scheduler(); s && blinkCallback_) s->cancelFrameCallback(blinkCallback_);
    if (auto* in = input()) in->detach(this);
}

void EditableTextState::adoptNode() {
    node_ = widget().props.focusNode ? widget().props.focusNode : std::make_shared<FocusNode>();
}

void EditableTextState::listen() {
    TextEditingController* c = widget().props.controller.get();
    // The controller is compared by address, so calling this on each update costs nothing while it
    // stays the same. A null controller only drops the old registration.
    if (c == listening_) return;
    if (listening_) listening_->removeListener(listenerId_);
    listening_ = c;
    if (c)
        listenerId_ = c->addListener([this] {
            setState();
            // The input method reads the caret of the new layout, so it hears after the frame.
            if (Scheduler* s = focused_ ? context().scheduler() : nullptr)
                s->addPostFrameCallback([this, alive = std::weak_ptr<bool>(alive_)](Duration) {
                    // Everything is checked again when the frame ends: by then the state may be
                    // gone or the focus lost.
                    if (auto* in = !alive.expired() && focused_ ? input() : nullptr) in->update();
                });
        });
}

TextInput* EditableTextState::input() const {
    return mounted() ? TextInput::of(context().owner()) : nullptr;
}

RenderEditable* EditableTextState::renderEditable() const {
    RenderObject* r = mounted() ? context().findRenderObject() : nullptr;
    // Down through the pointer listeners around it.
    while (auto* wrapper = dynamic_cast<RenderBoxWithChild*>(r))
        r = wrapper->child();
    // Null when the field is unmounted or the chain ends without an editable box. Callers have to
    // expect that.
    return dynamic_cast<RenderEditable*>(r);
}

// With a manager this only asks; gainFocus() follows when the Focus widget reports the change.
// Without one the field takes the focus itself.
void EditableTextState::requestFocus() {
    if (!node_->canRequestFocus) return;
    if (node_->manager())
        node_->requestFocus();
    else
        gainFocus();
}

void EditableTextState::unfocus() {
    if (node_->manager())
        node_->unfocus();
    else
        loseFocus();
}

void EditableTextState::gainFocus() {
    if (focused_) return;
    TextInput* in = input();
    if (!in && !node_->manager()) return;
    if (in) {
        // A field outside any focus manager has nobody else to tell it that it lost the focus. It
        // is told before this field attaches, since losing focus makes it detach from the same
        // TextInput.
        if (auto* other = dynamic_cast<EditableTextState*>(in->client()); other && !other->node_->manager())
            other->unfocus();
        in->attach(this);
    }
    focused_ = true;
    // A controller without a valid selection gets the caret at the end of its text: for "hello"
    // that is offset 5.
    if (!controller().selection().isValid())
        controller().setSelection(TextSelection::collapsed(int(controller().text().size())));
    restartBlink();
    setState();
    revealWithPadding();
    if (widget().props.onFocusChange) widget().props.onFocusChange(true);
}

void EditableTextState::loseFocus() {
    if (!focused_) return;
    // Cleared before anything else, so a nested call returns at the check above and the
    // controller's listener no longer schedules input method updates.
    focused_ = false;
    caretOn_ = false;
    dragging_ = false;
    // Without focus handleKey() ignores keys, so a Shift released elsewhere would go unseen and
    // the next click would still extend the selection.
    shiftDown_ = false;
    if (auto* in = input()) in->detach(this);
    controller().clearComposing();
    setState();
    if (widget().props.onFocusChange) widget().props.onFocusChange(false);
}

void EditableTextState::restartBlink() {
    Scheduler* s = context().scheduler();
    if (!s) return;
    // Moving the start of the cycle keeps the caret solid just after an edit or a click. A frame
    // callback already pending picks up the new start.
    blinkStart_ = s->time().now();
    caretOn_ = true;
    scheduleBlink();
}

void EditableTextState::scheduleBlink() {
    Scheduler* s = context().scheduler();
    // A nonzero blinkCallback_ means one is pending. Without this check each edit would add
    // another chain of callbacks.
    if (!s || blinkCallback_) return;
    blinkCallback_ = s->scheduleFrameCallback([this](Duration now) {
        blinkCallback_ = 0;
        // The chain ends here once focus is gone, since nothing schedules the next callback.
        if (!focused_ || !mounted()) return;
        // Counts whole half periods since the start and shows the caret on even ones: 0.5 gives 0
        // and on, 1.5 gives 1 and off, 2.5 gives 2 and on. The callback runs each frame, but a
        // rebuild is requested only when the phase flips.
        const bool on = ((now - blinkStart_) / kBlinkHalfPeriod) % 2 == 0;
        if (on != caretOn_) setState([this, on] { caretOn_ = on; });
        scheduleBlink();
    });
}

// Built anew for each use from the current props. The result borrows the box's text painter and
// the address of verticalX_, so it should not be kept beyond the call. The layout is null while
// there is no box.
TextEditingRules EditableTextState::rules() {
    const auto& p = widget().props;
    RenderEditable* box = renderEditable();
    return {.multiline = !p.maxLines || *p.maxLines > 1,
            .readOnly = p.readOnly,
            .obscureText = p.obscureText,
            .formatters = p.inputFormatters,
            .layout = box ? &box->textPainter() : nullptr,
            .verticalX = &verticalX_};
}

void EditableTextState::apply(TextEditingValue next) {
    const QString before = controller().text();
    controller().setValue(std::move(next));
    restartBlink();
    // The text is compared across the write, so moving the caret or the selection does not fire
    // onChanged. Changes the app makes on the controller itself do not pass through here and do
    // not fire it either.
    if (controller().text() != before && widget().props.onChanged) widget().props.onChanged(controller().text());
}

std::vector<TextEditAction> EditableTextState::contextMenuActions() {
    return rules().availableActions(controller().value());
}

void EditableTextState::performAction(TextEditAction action) {
    TextEditingValue value = controller().value();
    // The rules edit the local copy, and the controller is touched only when they report a change.
    if (rules().perform(value, action).changed) apply(value);
}

bool EditableTextState::handleTextKey(const KeyEvent& event) {
    // With a focus manager the keys come through the focus node.
    return !node_->manager() && handleKey(event);
}

bool EditableTextState::handleKey(const KeyEvent& event) {
    if (!focused_) return false;
    if (event.key == Qt::Key_Shift) {
        // Remembered for press(), which extends the selection while Shift is down. Returning false
        // leaves the key to other handlers.
        shiftDown_ = event.type != KeyEventType::up;
        return false;
    }
    TextEditingValue v = controller().value();
    const EditResult r = rules().handleKey(v, event);
    // Applied before submit(), so that onSubmitted reads the text including this key's edit.
    if (r.changed) apply(v);
    if (r.submitted) submit();
    return r.handled;
}

void EditableTextState::submit() {
    const auto props = widget().props; // a callback may rebuild this field with new props
    // A shared copy of the flag that can still be read if a callback destroys this state. It is
    // tested after each step that runs outside code.
    auto alive = alive_;
    if (props.onEditingComplete) props.onEditingComplete();
    if (*alive && props.textInputAction) {
        switch (*props.textInputAction) {
        case TextInputAction::next:
            // Moving to another field takes a focus manager; without one the action leaves the
            // focus where it is.
            if (node_->manager()) node_->manager()->nextFocus();
            break;
        case TextInputAction::previous:
            if (node_->manager()) node_->manager()->previousFocus();
            break;
        case TextInputAction::done:
        case TextInputAction::go:
        case TextInputAction::search:
        case TextInputAction::send:
            // Giving up the focus is only the default. An onEditingComplete callback takes over
            // that decision.
            if (!props.onEditingComplete) unfocus();
            break;
        default:
            break;
        }
    }
    // The text is read now, so a change made by onEditingComplete is included.
    if (*alive && props.onSubmitted) props.onSubmitted(controller().text());
}

void EditableTextState::revealWithPadding() {
    auto alive = alive_;
    Scheduler* scheduler = context().scheduler();
    if (!scheduler) return;
    // The box's size and position are right only after layout, so scrolling waits for the end of
    // the frame and checks again that the field is alive, focused and laid out.
    scheduler->addPostFrameCallback([this, alive](Duration) {
        if (!*alive || !focused_) return;
        RenderEditable* box = renderEditable();
        if (!box || !box->hasSize()) return;
        const EdgeInsets& pad = widget().props.scrollPadding;
        // The padding widens the box on each side: a box of 200 by 20 with 20 all round asks for
        // the area from (-20, -20) to (220, 40).
        const Rect area =
            Rect::fromLTRB(-pad.left, -pad.top, box->size().width + pad.right, box->size().height + pad.bottom);
        Scrollable::ensureVisible(context(), std::chrono::milliseconds(100), area);
    });
    // Requests a frame explicitly, since the callback above would otherwise wait for one caused by
    // something else.
    scheduler->scheduleFrame();
}

void EditableTextState::handleInputMethod(const QString& commit, const QString& preedit, int replacementStart,
                                          int replacementLength) {
    TextEditingValue v = controller().value();
    verticalX_.reset();
    if (rules().applyInputMethod(v, commit, preedit, replacementStart, replacementLength)) apply(v);
}

QVariant EditableTextState::inputMethodQuery(Qt::InputMethodQuery query) const {
    const auto& p = widget().props;
    const TextEditingValue& v = controller().value();
    // With no valid selection the input method is told of a caret at the end of the text, the same
    // place gainFocus() would put it.
    const TextSelection sel = v.selection.isValid() ? v.selection : TextSelection::collapsed(int(v.text.size()));
    switch (query) {
    case Qt::ImEnabled:
        return !p.readOnly;
    case Qt::ImEnterKeyType:
        switch (p.textInputAction.value_or(TextInputAction::unspecified)) {
        case TextInputAction::done:
            return Qt::EnterKeyDone;
        case TextInputAction::go:
            return Qt::EnterKeyGo;
        case TextInputAction::search:
            return Qt::EnterKeySearch;
        case TextInputAction::send:
            return Qt::EnterKeySend;
        case TextInputAction::next:
            return Qt::EnterKeyNext;
        case TextInputAction::previous:
            return Qt::EnterKeyPrevious;
        case TextInputAction::newline:
            return Qt::EnterKeyReturn;
        default:
            return Qt::EnterKeyDefault;
        }
    case Qt::ImHints: {
        Qt::InputMethodHints hints = Qt::ImhNone;
        if (p.obscureText) hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
        // Unset maxLines means no limit and so counts as multiline, matching rules().
        if (!p.maxLines || *p.maxLines > 1) hints |= Qt::ImhMultiLine;
        if (!p.autocorrect || !p.enableSuggestions) hints |= Qt::ImhNoPredictiveText;
        switch (p.keyboardType.index) {
        case TextInputType::number().index:
            hints |= Qt::ImhFormattedNumbersOnly;
            break;
        case TextInputType::phone().index:
            hints |= Qt::ImhDialableCharactersOnly;
            break;
        case TextInputType::datetime().index:
            hints |= Qt::ImhDate | Qt::ImhTime;
            break;
        case TextInputType::emailAddress().index:
            hints |= Qt::ImhEmailCharactersOnly;
            break;
        case TextInputType::url().index:
            hints |= Qt::ImhUrlCharactersOnly;
            break;
        case TextInputType::visiblePassword().index:
            hints |= Qt::ImhNoPredictiveText | Qt::ImhSensitiveData;
            break;
        default:
            break;
        }
        return int(hints);
    }
    case Qt::ImCursorRectangle: {
        RenderEditable* box = renderEditable();
        if (!box) return QRectF();
        const Rect caret = box->caretRect();
        // The caret is known in the box's own coordinates, while the answer is given in global
        // ones.
        const Offset topLeft = box->localToGlobal({caret.left, caret.top});
        return QRectF(topLeft.dx, topLeft.dy, caret.width(), caret.height());
    }
    case Qt::ImSurroundingText:
        // Hidden text is not passed on: this query and the one for the current selection answer
        // with an empty string, while the cursor and anchor offsets are still reported.
        return p.obscureText ? QString() : v.text;
    case Qt::ImCursorPosition:
        return sel.extentOffset;
    case Qt::ImAnchorPosition:
        return sel.baseOffset;
    case Qt::ImCurrentSelection:
        return p.obscureText ? QString() : v.text.mid(sel.start(), sel.end() - sel.start());
    case Qt::ImReadOnly:
        return p.readOnly;
    default:
        return {};
    }
}

int EditableTextState::countTap(const PointerEvent& e) {
    // Time and distance are measured from the previous press, not from the first, so a triple
    // click may take longer in total than one timeout.
    const bool again = lastTap_ && e.timeStamp - lastTap_->timeStamp <= kDoubleTapTimeout &&
                       (e.position - lastTap_->position).distance() <= kDoubleTapSlop;
    // A fourth press starts over.
    taps_ = again && taps_ < 3 ? taps_ + 1 : 1;
    lastTap_ = e;
    return taps_;
}

// Gives the text range of one unit under the pointer. It uses the box without a check, so callers
// have to make sure that there is one.
std::pair<int, int> EditableTextState::rangeAt(Offset local, SelectionUnit unit) const {
    RenderEditable* box = renderEditable();
    const QString& text = controller().text();
    if (unit == SelectionUnit::position) {
        const int at = box->positionAt(local).offset;
        return {at, at};
    }
    // Hidden text shows neither words nor lines.
    if (widget().props.obscureText) return {0, int(text.size())};
    // The character under the pointer, not the caret position nearest to it: a double click on the right half of
    // a word's last letter selects that word.
    const int at = box->textPainter().getCharacterAt(local + box->scrollOffset());
    if (unit == SelectionUnit::word) return box->textPainter().getWordBoundary(at);
    const qsizetype end = text.indexOf(QLatin1Char('\n'), at);
    // Lines are split at newline characters, not where text wraps. In "ab\ncd\nef" offset 4 finds
    // newlines at 2 and 5, giving 3 to 5, which is "cd". Offset 0 is handled apart because
    // lastIndexOf takes -1 to mean the last character.
    return {at > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1) : 0, end < 0 ? int(text.size()) : int(end)};
}

void EditableTextState::selectAt(Offset local, bool extend, SelectionUnit unit) {
    RenderEditable* box = renderEditable();
    if (!box) return;
    const TextSelection sel = controller().selection();
    TextEditingValue v = controller().value();
    if (unit != SelectionUnit::position) {
        const auto [start, end] = rangeAt(local, unit);
        v.selection = {start, end};
    } else {
        const TextPosition at = box->positionAt(local);
        // Extending keeps the base and moves only the other end: with the base at 2, a press at 7
        // gives 2 to 7 and one at 0 gives 2 to 0. Without a valid selection there is no base to
        // keep, and the caret is simply placed.
        v.selection = extend && sel.isValid() ? TextSelection{sel.baseOffset, at.offset, at.affinity}
                                              : TextSelection{at.offset, at.offset, at.affinity};
    }
    verticalX_.reset();
    // Written straight to the controller rather than through apply(), as the text stays the same
    // and onChanged has nothing to report.
    controller().setValue(v);
    restartBlink();
}

void EditableTextState::dragTo(Offset local) {
    RenderEditable* box = renderEditable();
    if (!box) return;
    if (dragUnit_ == SelectionUnit::position) return selectAt(local, true, SelectionUnit::position);
    // After a double or triple click the selection grows by whole words or lines, keeping the first one.
    const auto [start, end] = rangeAt(local, dragUnit_);
    const auto [first, last] = dragAnchor_;
    // In "hello world again" with "world" (6 to 11) clicked first, dragging to "again" selects 6
    // to 17. Dragging back to "hello" selects from 11 to 0, so the base moves to the far end and
    // "world" stays selected.
    controller().setSelection(start < first ? TextSelection{last, start} : TextSelection{first, std::max(end, last)});
    restartBlink();
}

void EditableTextState::press(const PointerEvent& e) {
    // Focus comes first, because gaining it may put the caret at the end of the text; the
    // selection made below then replaces that.
    requestFocus();
    const bool interactive = widget().props.enableInteractiveSelection;
    const bool extend = interactive && (shiftDown_ || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier));
    const int taps = countTap(e);
    // A press with Shift works by single positions however many taps were counted, and so does a
    // field without interactive selection.
    dragUnit_ = !interactive || extend ? SelectionUnit::position
                : taps == 2            ? SelectionUnit::word
                : taps == 3            ? SelectionUnit::line
                                       : SelectionUnit::position;
    selectAt(e.localPosition, extend, dragUnit_);
    const TextSelection sel = controller().selection();
    // Taken after selectAt(), so it holds the first word or line in ascending order, as dragTo()
    // needs it.
    dragAnchor_ = {sel.start(), sel.end()};
}

// A mouse places the caret at once and drags a selection; a touch places it only when its tap wins, so that a
// drag over the field scrolls what holds it instead.
void EditableTextState::pointerDown(const PointerEvent& e) {
    // Kept for tapped(), which must not repeat the press that a mouse has already made here.
    mousePress_ = e.kind == PointerDeviceKind::mouse;
    if (!mousePress_) return;
    if (e.buttons & kSecondaryButton) {
        requestFocus();
        // A right click inside the selection keeps it for the menu; elsewhere it moves the caret there first.
        const TextSelection sel = controller().value().selection;
        RenderEditable* box = renderEditable();
        if (box && widget().props.enableInteractiveSelection) {
            const int at = box->positionAt(e.localPosition).offset;
            // Both ends count as inside: with 3 to 7 selected, a right click at 3 or 7 keeps the
            // selection and one at 8 moves the caret.
            if (!sel.isValid() || at < sel.start() || at > sel.end())
                selectAt(e.localPosition, false, SelectionUnit::position);
        }
        if (widget().props.onContextMenu) widget().props.onContextMenu(*this, e.position);
        return;
    }
    press(e);
    dragging_ = widget().props.enableInteractiveSelection;
}

void EditableTextState::pointerMove(const PointerEvent& e) {
    if (dragging_) dragTo(e.localPosition);
}

void EditableTextState::pointerUp(const PointerEvent& e) {
    // The tap callback brings no position, so tapped() takes it from this event.
    lastUp_ = e;
    dragging_ = false;
}

void EditableTextState::tapped() {
    // A touch gets its focus and caret only now, from the place where the finger was lifted.
    if (!mousePress_ && lastUp_) press(*lastUp_);
    // A tappable span of read-only rich text (a link) takes the tap too.
    if (widget().props.readOnly && widget().props.textSpan && lastUp_)
        if (RenderEditable* box = renderEditable())
            if (auto onSpan = box->textPainter().tapHandlerAt(lastUp_->localPosition + box->scrollOffset())) onSpan();
    if (widget().props.onTap) widget().props.onTap();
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
                                  .showCaret = focused_ && caretOn_ && p.showCursor,
                                  .cursorColor = p.cursorColor,
                                  .cursorWidth = p.cursorWidth,
                                  .selectionColor = p.selectionColor,
                                  .cursorHeight = p.cursorHeight,
                                  .expands = p.expands,
                                  .span = p.textSpan};
    WidgetRef box =
        make<Listener>({.behavior = HitTestBehavior::opaque,
                        .onPointerDown = [this](const PointerEvent& e) { pointerDown(e); },
                        .onPointerMove = [this](const PointerEvent& e) { pointerMove(e); },
                        .onPointerUp = [this](const PointerEvent& e) { pointerUp(e); },
                        .onPointerSignal =
                            [this](const PointerEvent& e) {
                                // Lines past `maxLines` come up with the wheel as in a scroll view.
                                if (e.type != PointerEventType::scroll || pointerSignal::taken()) return;
                                // The wheel event is claimed only if the lines really scrolled.
                                // Otherwise it stays free for a scroll view around the field.
                                if (RenderEditable* box = renderEditable(); box && box->scrollLinesBy(e.scrollDelta.dy))
                                    pointerSignal::take();
                            },
                        .child = std::make_shared<const EditableBox>(config)});
    box = make<GestureDetector>(
        {.behavior = HitTestBehavior::opaque, .onTap = [this] { tapped(); }, .child = std::move(box)});
    box = make<MouseRegion>(
        {.cursor = p.mouseCursor.value_or(MouseCursor::system(Qt::IBeamCursor)), .child = std::move(box)});
    // This is the route taken with a focus manager: it delivers keys and focus changes here, while
    // handleTextKey() refuses keys for such a node so that none is handled twice.
    return make<Focus>({.focusNode = node_,
                        .autofocus = p.autofocus,
                        .onKeyEvent = [this](const KeyEvent& e) { return handleKey(e); },
                        .onFocusChange = [this](bool has) { has ? gainFocus() : loseFocus(); },
                        .child = std::move(box)});
}

} // namespace kit
