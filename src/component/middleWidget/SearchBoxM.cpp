/*
 * Shows a one-line search field with clear and check icons and reports its text to script
 * functions. Typing goes through changed, which writes the text to the component at once and
 * queues it for onChange; the queue hands it to deliver, which skips repeats. Enter, the check
 * icon and clearing call onSearch directly, outside the queue. On a rebuild the component's text
 * is copied back into the controller, so writeData must store what currentData returns, or typed
 * text would be replaced by the old one.
 */
#include "component/middleWidget/SearchBoxM.h"

#include "component/staticConst/Icons.h"
#include "engine/ComponentEvents.h"
#include "kit/focus/Focus.h"
#include "kit/material/TextField.h"
#include "kit/material/Theme.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "norm/Polling.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Starts the script function with the text as its single argument and does not wait for it to
// finish.
void searchBoxCall(const base::Ref<ScriptFunction>& fn, const QString& text) {
    const base::Value arg(text);
    invokeDetached(fn, scriptArgs(std::span<const base::Value>(&arg, 1)));
}

class SearchBoxState final : public kit::StateOf<SearchBoxM> {
public:
    void initState() override {
        controller_ = std::make_shared<kit::TextEditingController>(widget().props.data.value_or(QString()));
        hasText_ = !controller_->text().isEmpty();
        // The check icon depends on the focus, so gaining or losing it has to cause a rebuild.
        focusListener_ = focus_->addListener([this] {
            if (mounted()) setState();
        });
        // The queue's callback keeps its own share of the alive flag, which can therefore still be
        // read after this state is gone.
        poll_ = std::make_unique<Polling<QString>>([self = this, alive = alive_](QString text, std::int64_t) {
            return deliver(self, alive, std::move(text));
        });
    }

    void dispose() override {
        *alive_ = false;
        // The flag is already cleared here, so a delivery that starts from now on ends before it
        // touches the state.
        focus_->removeListener(focusListener_);
        poll_.reset();
    }

    kit::WidgetRef build(kit::BuildContext& context) override {
        const SearchBoxM::Props& p = widget().props;
        const QString data = (p.currentData ? p.currentData() : p.data).value_or(QString());
        // This is how a text set from outside the field reaches it. An equal text is left alone,
        // so a rebuild during typing does not reassign the field.
        if (data != controller_->text()) controller_->setText(data);

        const kit::Color ink = kit::Theme::of(context).textTheme.labelLarge.color.value_or(kit::Color(0xFF000000));
        // An alpha of 153 out of 255 is 60 percent.
        const kit::Color iconColor = ink.withAlpha(153);
        kit::WidgetList trailing;
        // The clear icon depends on the text alone and not on the focus, so it stays after the
        // user leaves the field.
        if (hasText_) trailing.push_back(iconTap(u"clear"_s, iconColor, [this] { clear(); }));
        // Enter in the field searches as the check does: shown only while the field has the focus, the check is the
        // pointer's way to it and no stop of its own (a stop that went when reached would lead Tab astray).
        if (focus_->hasFocus() && p.showDentifyIcon)
            trailing.push_back(kit::make<kit::GestureDetector>(
                {.behavior = kit::HitTestBehavior::opaque,
                 .excludeFromSemantics = true,
                 .onTap =
                     [this] {
                         // The function is looked up at the time of the tap, so a rebuild with new
                         // props takes effect; the local copy holds it during the call.
                         if (auto fn = widget().props.onSearch) searchBoxCall(fn, controller_->text());
                     },
                 .child = kit::make<kit::Padding>(
                     {.padding = kit::EdgeInsets::symmetric(4, 0), .child = icon(u"check"_s, iconColor)})}));

        kit::InputDecoration decoration{.hintText = p.hintText, .isCollapsed = true};
        decoration.border.kind = kit::InputBorderKind::none;
        kit::EditableText::Props editable{.focusNode = focus_,
                                          .readOnly = p.readOnly,
                                          .maxLines = 1,
                                          .onChanged = [this](const QString& text) { changed(text); },
                                          .onSubmitted =
                                              [this](const QString& text) {
                                                  if (auto fn = widget().props.onSearch) searchBoxCall(fn, text);
                                              },
                                          .keyboardType = kit::TextInputType::text()};
        // The icons sit in a box of fixed width 64, so the text field keeps its width when they
        // come and go.
        return kit::make<kit::Container>(
            {.padding = kit::EdgeInsets::symmetric(8, 6),
             .decoration =
                 kit::BoxDecoration{.color = ink.withOpacity(0.1), .borderRadius = kit::BorderRadius::circular(25)},
             .child = kit::make<kit::Row>(
                 {.children = {
                      icon(u"search"_s, iconColor),
                      kit::make<kit::Expanded>({.child = kit::make<kit::TextField>({.controller = controller_,
                                                                                    .decoration = std::move(decoration),
                                                                                    .editable = std::move(editable)})}),
                      kit::make<kit::SizedBox>(
                          {.width = 64,
                           .child = kit::make<kit::Align>(
                               {.alignment = kit::Alignment::centerRight(),
                                .child = kit::make<kit::Row>(
                                    {.mainAxisSize = kit::MainAxisSize::min, .children = std::move(trailing)})})})}})});
    }

private:
    static kit::WidgetRef icon(const QString& name, kit::Color color) {
        return kit::make<kit::Icon>({.icon = iconDataFromJson(base::Value(name)), .color = color});
    }
    static kit::WidgetRef iconTap(const QString& name, kit::Color color, std::function<void()> onTap) {
        return kit::make<kit::TapTarget>({.onActivate = std::move(onTap),
                                          .child = kit::make<kit::Padding>({.padding = kit::EdgeInsets::symmetric(4, 0),
                                                                            .child = icon(name, color)})});
    }

    void changed(const QString& text) {
        // The comparison is true just when the flag is out of date: for "a" with hasText_ false
        // both sides are false, and the view rebuilds. Further letters change nothing here and
        // cost no rebuild.
        if (text.isEmpty() == hasText_) setState([this, &text] { hasText_ = !text.isEmpty(); });
        const SearchBoxM::Props& p = widget().props;
        if (p.writeData) p.writeData(text);
        // Only the script report is throttled; the component already has the text from the line
        // above.
        if (p.onChange) poll_->add(text);
    }

    // Also with a read-only box: clearing is how the user drops a search.
    void clear() {
        // Field, flag and component are all emptied before onSearch runs, so a script that reads
        // the component's text finds it empty too.
        controller_->clear();
        setState([this] { hasText_ = false; });
        const SearchBoxM::Props& p = widget().props;
        if (p.writeData) p.writeData(QString());
        if (p.onSearch) searchBoxCall(p.onSearch, QString());
    }

    // The newest typed text, unless it is the one reported last; the function of the view shown now.
    static QCoro::Task<void> deliver(SearchBoxState* self, std::shared_ptr<bool> alive, QString text) {
        // The flag has to be tested first, because self may point to a destroyed state.
        // lastDelivered_ starts empty, so an empty text is not reported before some other text has
        // been.
        if (!*alive || text == self->lastDelivered_) co_return;
        self->lastDelivered_ = text;
        auto fn = self->widget().props.onChange;
        if (!fn) co_return;
        const base::Value arg(text);
        const ScriptArgs args = scriptArgs(std::span<const base::Value>(&arg, 1));
        // Nothing of self is used from here on, since the view may go while the script runs; the
        // function and its arguments are locals of the coroutine.
        co_await fn->invoke(args, nullptr);
    }

    std::shared_ptr<kit::TextEditingController> controller_;
    std::shared_ptr<kit::FocusNode> focus_ = std::make_shared<kit::FocusNode>();
    int focusListener_ = 0;
    bool hasText_ = false;
    QString lastDelivered_;
    std::unique_ptr<Polling<QString>> poll_;
    // Shared with the queue's callback and set to false in dispose; it tells a late delivery that
    // the state can no longer be used.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<kit::State> SearchBoxM::createState() const {
    return std::make_unique<SearchBoxState>();
}
