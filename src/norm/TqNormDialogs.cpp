#include "norm/NormUi.h"
#include "norm/PasswordInput.h"
#include "norm/PromptOverlay.h"
#include "norm/TqNorm.h"
#include "norm/WMessageBox.h"

#include "base/TextForm.h"
#include "kit/focus/Focus.h"
#include "kit/material/Buttons.h"
#include "kit/material/Dialogs.h"
#include "kit/material/Material.h"
#include "kit/material/TextField.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

#include <QtCore/QRegularExpression>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr Color kDialogBackdrop{0x61000000};
constexpr Color kDialogTitle{0xFF333333};
constexpr char32_t kDialogClear = 0xe14c;

void middleToast(const QString& text) {
    ToastService::instance().showText({.text = text, .align = Alignment::center()});
}

// The white panel of the prompts, 60 below the top.
WidgetRef promptPanel(std::optional<double> width, EdgeInsets padding, WidgetRef child) {
    return make<Material>(
        {.type = MaterialType::transparency,
         .child = make<ColoredBox>(
             {.color = kDialogBackdrop,
              .child = make<Column>(
                  {.children = {
                       make<SizedBox>({.height = 60}),
                       make<Container>({.width = width,
                                        .padding = padding,
                                        .decoration = BoxDecoration{.color = Colors::white,
                                                                    .border = Border::all(Colors::white, 1),
                                                                    .borderRadius = BorderRadius::circular(15)},
                                        .child = std::move(child)})}})})});
}

WidgetRef promptTitle(const QString& title) {
    return make<Text>({.data = title, .style = TextStyle{.color = kDialogTitle, .fontSize = 15}});
}

WidgetRef cancelButton(std::function<void()> onPressed) {
    return make<TextButton>(
        {.onPressed = std::move(onPressed),
         .child = make<Text>({.data = u"取消验证"_s, .style = TextStyle{.color = Color(0x8A000000), .fontSize = 13}})});
}

// A colour given as a number, or as a text in decimal or in hexadecimal after "0x".
std::optional<std::int64_t> colorNumber(const base::Value& v) {
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) return std::int64_t(v.toDouble());
    if (!v.isString()) return std::nullopt;
    const QString text = v.toString().trimmed();
    bool ok = false;
    const qlonglong n =
        text.startsWith(u"0x"_s, Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

WidgetRef choiceDialog(const QString& message, const base::Value& entries,
                       const prompt::Answer<std::optional<int>>& answer) {
    WidgetList buttons;
    if (const base::List* list = entries.asList()) {
        for (std::int64_t i = 0; i < list->size(); ++i) {
            const base::Value& entry = (*list)[i];
            const base::Value name = entry.get(u"name"_s);
            const auto color = colorNumber(entry.get(u"color"_s));
            // The first choice takes the focus, so that Enter picks it at once.
            buttons.push_back(make<ElevatedButton>(
                {.autofocus = buttons.empty(),
                 .onPressed = [answer, i] { answer(int(i)); },
                 .child = make<Text>(
                     {.data = name.isString() ? name.toString() : base::textForm(name),
                      .style = color ? std::optional<TextStyle>(TextStyle{.color = Color(TqNorm::hexColor(*color))})
                                     : std::nullopt})}));
        }
    }
    // With nothing to pick the dialog must still close.
    if (buttons.empty())
        buttons.push_back(make<TextButton>({.autofocus = true,
                                            .onPressed = [answer] { answer(std::nullopt); },
                                            .child = make<Text>({.data = u"关闭"_s})}));
    return make<Material>(
        {.type = MaterialType::transparency,
         .child = make<ColoredBox>(
             {.color = kDialogBackdrop,
              .child = make<Center>({.child = make<AlertDialog>({.content = make<Text>({.data = message}),
                                                                 .actions = std::move(buttons)})})})});
}

QCoro::Task<std::optional<int>> showChoices(const QString& message, const base::Value& entries) {
    std::function<WidgetRef(const prompt::Answer<std::optional<int>>&)> content =
        [message, entries](const prompt::Answer<std::optional<int>>& done) {
            return choiceDialog(message, entries, done);
        };
    // No cancel: only a pick (or the close button of an empty one) ends it.
    return prompt::show<std::optional<int>>(std::move(content), std::nullopt, false);
}

} // namespace

QCoro::Task<QString> TqNorm::showPasswordDialog(bool allowCancel, int pwdLengthMax, QString title) {
    auto controller = std::make_shared<TextEditingController>();
    auto focus = std::make_shared<FocusNode>();
    // Named, not temporaries in the co_await: GCC 12 destroys those twice.
    std::function<WidgetRef(const prompt::Answer<QString>&)> content = [=](const prompt::Answer<QString>& answer) {
        WidgetList buttons;
        if (allowCancel) buttons.push_back(cancelButton([answer] { answer(QString()); }));
        buttons.push_back(
            make<TextButton>({.onPressed =
                                  [answer, controller] {
                                      if (controller->text().isEmpty())
                                          middleToast(u"请先输入密码哦"_s);
                                      else
                                          answer(controller->text());
                                  },
                              .child = make<Text>({.data = u"确定"_s, .style = TextStyle{.color = Colors::blue}})}));
        WidgetRef field = make<TextField>(
            {.controller = controller,
             .decoration = {.suffixIcon =
                                make<IconButton>({.onPressed = [controller] { controller->clear(); },
                                                  .icon = make<Icon>({.icon = IconData::material(kDialogClear)})}),
                            .border = {.kind = InputBorderKind::outline}},
             .editable = {.focusNode = focus,
                          .obscureText = true,
                          .autofocus = true,
                          .inputFormatters = {filteringFormatter(QRegularExpression(u"[A-Za-z0-9]"_s), true),
                                              lengthLimitingFormatter(pwdLengthMax)},
                          .keyboardType = TextInputType::text(),
                          .autocorrect = false,
                          .enableSuggestions = false}});
        field = prompt::focusAfterBuild(focus, field);
        return promptPanel(400, EdgeInsets::all(20),
                           make<Column>({.mainAxisSize = MainAxisSize::min,
                                         .crossAxisAlignment = CrossAxisAlignment::start,
                                         .children = {promptTitle(title), make<SizedBox>({.height = 10}), field,
                                                      make<SizedBox>({.height = 10}),
                                                      make<Row>({.mainAxisAlignment = MainAxisAlignment::end,
                                                                 .children = std::move(buttons)})}}));
    };
    // The back key cancels it only where it has a cancel button.
    auto shown = prompt::show<QString>(std::move(content), QString(), allowCancel);
    co_return co_await std::move(shown);
}

QCoro::Task<QString> TqNorm::showPasswordNumDialog() {
    std::function<WidgetRef(const prompt::Answer<QString>&)> content = [](const prompt::Answer<QString>& answer) {
        return make<PasswordInput>({.onConfirm = [answer](const QString& text) { answer(text); },
                                    .onCancel = [answer] { answer(QString()); }});
    };
    auto shown = prompt::show<QString>(std::move(content), QString());
    co_return co_await std::move(shown);
}

QCoro::Task<base::Value> TqNorm::showNetDialog(base::Value answer) {
    const QString message = answer.get(u"message"_s).toString();
    const base::Value entries = answer.get(u"data"_s);
    auto shown = showChoices(message, entries);
    const std::optional<int> picked = co_await std::move(shown);
    if (!picked) co_return base::Value();
    const base::Value entry = entries.at(*picked);
    if (const base::Map* map = entry.asMap()) {
        auto copy = base::Value::map();
        for (const auto& e : map->entries())
            copy.asMap()->insert(e.key, e.value);
        co_return copy;
    }
    co_return entry;
}

QCoro::Task<QString> TqNorm::showDialog(std::optional<QString> message, std::optional<QStringList> action,
                                        std::optional<std::vector<int>> disabledTime, QString title) {
    const QStringList labels = action.value_or(QStringList{u"知道了"_s});
    std::function<WidgetRef(const prompt::Answer<QString>&)> content = [=](const prompt::Answer<QString>& answer) {
        return make<WMessageBox>({.title = title,
                                  .message = message.value_or(QString()),
                                  .disabledTime = disabledTime,
                                  .action = labels,
                                  .onPressed = [answer](const QString& label) { answer(label); }});
    };
    // Only its buttons close it, so that the back key cannot pass over a button that is still counting down.
    auto shown = prompt::show<QString>(std::move(content), QString(), false);
    co_return co_await std::move(shown);
}

int ViewNormUi::showLoading(std::function<void()> stopWaiting) {
    if (!ToastService::instance().hasLayer()) return 0;
    LoadingOptions options;
    if (stopWaiting) {
        options.patience = kPatience;
        options.overdue = [stop = std::move(stopWaiting)] {
            const TextStyle white{.color = Colors::white, .fontSize = 14};
            return make<Column>(
                {.mainAxisSize = MainAxisSize::min,
                 .children = {make<Text>({.data = u"平台尚未应答"_s, .style = white}), make<SizedBox>({.height = 8}),
                              make<OutlinedButton>({.style = ButtonLook{.foregroundColor = Colors::white,
                                                                        .side = BorderSide{.color = Colors::white}}
                                                                 .toStyle(),
                                                    .onPressed = stop,
                                                    .child = make<Text>({.data = u"停止等待"_s, .style = white})})}});
        };
    }
    loading_[++lastTicket_] = [handle = ToastService::instance().showLoading(std::move(options))] { handle.close(); };
    return lastTicket_;
}

void ViewNormUi::closeLoading(int ticket) {
    const auto it = loading_.find(ticket);
    if (it == loading_.end()) return;
    auto close = std::move(it->second);
    loading_.erase(it);
    close();
}

void ViewNormUi::showToast(const QString& text, std::uint32_t background, int durationMs) {
    if (text.isEmpty() || !ToastService::instance().hasLayer()) return;
    ToastService::instance().showText(
        {.text = text, .backgroundColor = Color(background), .duration = std::chrono::milliseconds(durationMs)});
}

QCoro::Task<std::optional<int>> ViewNormUi::showChoiceDialog(QString message, base::Value entries) {
    if (!ToastService::instance().hasLayer()) co_return std::nullopt;
    auto shown = showChoices(message, entries);
    co_return co_await std::move(shown);
}

QCoro::Task<std::optional<QString>> ViewNormUi::showDialog(QString message, QStringList actions,
                                                           std::vector<int> disabledTime, QString title) {
    if (!ToastService::instance().hasLayer()) co_return std::nullopt;
    std::optional<QStringList> labels;
    if (!actions.isEmpty()) labels = std::move(actions);
    std::optional<std::vector<int>> seconds;
    if (!disabledTime.empty()) seconds = std::move(disabledTime);
    if (title.isEmpty()) title = u"塔默生意"_s;
    auto shown = TqNorm::showDialog(std::move(message), std::move(labels), std::move(seconds), std::move(title));
    co_return co_await std::move(shown);
}

QCoro::Task<std::optional<QString>> ViewNormUi::showPasswordDialog(QString title, int maxLength, bool allowCancel) {
    if (!ToastService::instance().hasLayer()) co_return std::nullopt;
    auto shown = TqNorm::showPasswordDialog(allowCancel, maxLength, std::move(title));
    co_return co_await std::move(shown);
}

QCoro::Task<std::optional<QString>> ViewNormUi::showPasswordNumDialog() {
    if (!ToastService::instance().hasLayer()) co_return std::nullopt;
    auto shown = TqNorm::showPasswordNumDialog();
    co_return co_await std::move(shown);
}
