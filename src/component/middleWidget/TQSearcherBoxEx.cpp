/*
 * Draws the search pill and turns its actions into messages to the enclosing holder. Finished
 * editing and a text answer from the camera script both send onSearcherOpen with the text; the
 * clear icon sends onSearcherClose. The controller holds the text, and hasText_ mirrors whether
 * there is some, which decides if the clear icon is shown. A bound onTap script runs on a tap in
 * the field and replaces the clear and camera actions.
 */
#include "component/middleWidget/TQSearcherBoxEx.h"

#include "base/Uncaught.h"
#include "component/middleWidget/TQDataResourceView.h"
#include "engine/ComponentEvents.h"
#include "kit/material/SearchPill.h"
#include "kit/material/TextField.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

class SearcherBoxState final : public kit::StateOf<TQSearcherBoxEx> {
public:
    void initState() override {
        // The widget's text is read only here, at the start; a rebuild with another text leaves
        // the controller as the user left it. The offsets of -1 put no caret into the text.
        controller_->setValue({.text = widget().props.text, .selection = {-1, -1}});
        hasText_ = !widget().props.text.isEmpty();
    }
    // The flag is shared with any askCamera still waiting, so it outlives this state and tells
    // that coroutine to stop.
    void dispose() override { alive_->gone = true; }

    kit::WidgetRef build(kit::BuildContext& context) override {
        const TQSearcherBoxEx::Props& p = widget().props;
        // Kept for send(), which looks for the holder from callbacks that run after build and
        // receive no context.
        context_ = &context;
        auto icon = [&context](char32_t glyph, kit::KeyRef key, std::function<void()> onTap) {
            return kit::make<kit::TapTarget>({.key = std::move(key),
                                              .onActivate = std::move(onTap),
                                              .indicatorRadius = kit::BorderRadius::circular(12),
                                              .child = kit::searchPillIcon(context, glyph)});
        };
        std::function<void()> onTapText;
        if (p.onTap) onTapText = [fn = p.onTap] { invokeDetached(fn, scriptArgs()); };
        kit::WidgetList row{
            kit::searchPillIcon(context, kit::search_pill::searchGlyph),
            kit::make<kit::Expanded>(
                {.child = kit::make<kit::TextField>(
                     {.key = TQSearcherBoxEx::fieldKey(),
                      .controller = controller_,
                      .decoration = kit::searchPillDecoration(p.hintText),
                      .editable = kit::EditableText::Props{.style = kit::TextStyle{.fontSize = 14},
                                                           .readOnly = p.readOnly,
                                                           .onChanged = [this](const QString&) { edited(); },
                                                           .onEditingComplete = [this] { searched(); },
                                                           .onTap = onTapText}})})};
        if (hasText_)
            row.push_back(icon(kit::search_pill::clearGlyph, TQSearcherBoxEx::clearKey(), [this] { clearTapped(); }));
        if (p.onCamera)
            row.push_back(
                icon(kit::search_pill::cameraGlyph, TQSearcherBoxEx::cameraKey(), [this] { cameraTapped(); }));
        return kit::searchPill(context, std::move(row));
    }

private:
    struct Alive {
        bool gone = false;
    };

    void refreshFlag() {
        const bool hasText = !controller_->text().isEmpty();
        // Rebuilds only when the text changes between empty and not empty: typing "ab" into an
        // empty box calls setState once, at the "a".
        if (hasText != hasText_) setState([this, hasText] { hasText_ = hasText; });
    }
    void edited() { refreshFlag(); }

    // Where no holder encloses the box, its error goes to the log and nothing is sent; what the action changed
    // before stays.
    void send(DataResourceEventData message) {
        base::guardCallback(u"TQSearcherBoxEx",
                            [&] { TQDataResourceView::of(*context_).sendMessage(std::move(message)); });
    }

    // Sends whatever the field holds, an empty text included, and leaves it in the field.
    void searched() { send({DataResourceEvent::onSearcherOpen, Value(controller_->text())}); }

    void clearTapped() {
        if (const auto& onTap = widget().props.onTap) return invokeDetached(onTap, scriptArgs());
        // The flag is set directly along with the text, and the message goes last, so a listener
        // that reacts to it meets a box already cleared. That message carries just the default
        // value.
        controller_->setValue({.text = QString(), .selection = {0, 0}});
        setState([this] { hasText_ = false; });
        send({DataResourceEvent::onSearcherClose});
    }

    void cameraTapped() {
        if (const auto& onTap = widget().props.onTap) return invokeDetached(onTap, scriptArgs());
        TqNorm::spawn(askCamera(widget().props.onCamera, alive_, this));
    }

    // Static, with the script and the flag passed by value, so the coroutine's frame owns what it
    // needs across the wait. self is a plain pointer and may be used only while alive->gone is
    // false.
    static QCoro::Task<void> askCamera(base::Ref<ScriptFunction> onCamera, std::shared_ptr<Alive> alive,
                                       SearcherBoxState* self) {
        QCoro::Task<Value> asked = onCamera->invoke(scriptArgs(), nullptr);
        const Value result = co_await std::move(asked);
        // The box may have been disposed during the wait, so this check has to come before the
        // first use of self.
        if (alive->gone) co_return;
        // Any answer but a string changes no text and sends nothing. An empty string does count:
        // it empties the field and is sent with onSearcherOpen.
        if (result.isString()) {
            self->controller_->setValue({.text = result.toString(), .selection = {-1, -1}});
            self->send({DataResourceEvent::onSearcherOpen, result});
        }
        self->refreshFlag();
    }

    std::shared_ptr<kit::TextEditingController> controller_ = std::make_shared<kit::TextEditingController>();
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
    kit::BuildContext* context_ = nullptr;
    bool hasText_ = false;
};

} // namespace

std::unique_ptr<kit::State> TQSearcherBoxEx::createState() const {
    return std::make_unique<SearcherBoxState>();
}

kit::KeyRef TQSearcherBoxEx::fieldKey() {
    return kit::valueKey(u"goodsSearchField"_s);
}

kit::KeyRef TQSearcherBoxEx::clearKey() {
    return kit::valueKey(u"goodsSearchClear"_s);
}

kit::KeyRef TQSearcherBoxEx::cameraKey() {
    return kit::valueKey(u"goodsSearchCamera"_s);
}
