/*
 * Keeps the text controller, the focus node and the clear button's visibility of one search box
 * between rebuilds. Typing and the clear button both end in onEdited, which reads the text from
 * the controller, updates the button and then calls either onChanged or onCleared of the current
 * props. Submitting goes straight to onSubmitted.
 */
#include "host/widgets/WSearcherBoxEx.h"

#include "kit/material/SearchPill.h"
#include "kit/material/TextField.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

class WSearcherBoxExState : public StateOf<WSearcherBoxEx> {
public:
    void initState() override {
        controller_ = widget().props.controller ? widget().props.controller : std::make_shared<TextEditingController>();
    }
    // A new controller replaces the old one, but an unset one changes nothing, so a caller that
    // stops passing its controller does not lose the text.
    void didUpdateWidget(const StatefulWidget&) override {
        if (widget().props.controller && widget().props.controller != controller_)
            controller_ = widget().props.controller;
    }

    WidgetRef build(BuildContext& context) override {
        const auto& p = widget().props;
        // Set on each build because the focus node outlives the widget, whose inert flag may have
        // changed.
        focus_->canRequestFocus = !p.inert;
        const WidgetRef field =
            make<TextField>({.key = WSearcherBoxEx::fieldKey(),
                             .controller = controller_,
                             .decoration = searchPillDecoration(p.hintText),
                             // The hint's size, so that the field fits a toolbar inside the box's margin and inset.
                             .editable = EditableText::Props{.focusNode = focus_,
                                                             .style = TextStyle{.fontSize = 14},
                                                             .readOnly = p.inert,
                                                             .autofocus = p.autofocus && !p.inert,
                                                             .onChanged = [this](const QString&) { onEdited(); },
                                                             .onSubmitted =
                                                                 [this](const QString& text) {
                                                                     // Props are read at the time of the call, not
                                                                     // captured in build, so the callback of the latest
                                                                     // widget runs.
                                                                     if (widget().props.onSubmitted)
                                                                         widget().props.onSubmitted(text);
                                                                 },
                                                             .showCursor = !p.inert}});
        // When hidden, the button keeps its place with opacity 0 and gets no action, so the
        // field's width does not jump as text comes and goes.
        const WidgetRef clear = make<TapTarget>(
            {.key = WSearcherBoxEx::clearKey(),
             .onActivate = showClear_ ? std::function<void()>([this] { clearText(); }) : std::function<void()>(),
             .indicatorRadius = BorderRadius::circular(12),
             .child = make<Opacity>(
                 {.opacity = showClear_ ? 1.0 : 0.0, .child = searchPillIcon(context, search_pill::clearGlyph)})});
        return searchPill(context,
                          {searchPillIcon(context, search_pill::searchGlyph), make<Expanded>({.child = field}), clear});
    }

private:
    // The value is set first because onEdited reads the controller; focus then returns to the
    // field so that typing can go on.
    void clearText() {
        controller_->setValue(TextEditingValue{.text = {}, .selection = TextSelection::collapsed(0)});
        onEdited();
        focus_->requestFocus();
    }
    void onEdited() {
        const QString text = controller_->text();
        const bool hasText = !text.isEmpty();
        // Rebuilds only when the text becomes empty or stops being so: going from "a" to "ab"
        // makes no setState here.
        if (hasText != showClear_) setState([this, hasText] { showClear_ = hasText; });
        const auto& p = widget().props;
        if (hasText) {
            if (p.onChanged) p.onChanged(text);
        } else if (p.onCleared) {
            p.onCleared();
        }
    }

    // A controller of the caller stays with the caller; one made here goes with this state.
    std::shared_ptr<TextEditingController> controller_;
    std::shared_ptr<FocusNode> focus_ = std::make_shared<FocusNode>();
    bool showClear_ = false;
};

} // namespace

std::unique_ptr<State> WSearcherBoxEx::createState() const {
    return std::make_unique<WSearcherBoxExState>();
}

KeyRef WSearcherBoxEx::fieldKey() {
    return valueKey(u"searcherBoxField"_s);
}

KeyRef WSearcherBoxEx::clearKey() {
    return valueKey(u"searcherBoxClear"_s);
}
