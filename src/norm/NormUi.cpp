#include "norm/NormUi.h"

#include "norm/SecretMask.h"
#include "platform/Services.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Returns a reference to the pointer itself, so an override can replace it. `fallback` is declared
// first because `ui` takes its address.
NormUi*& installedUi() {
    static ViewNormUi fallback;
    static NormUi* ui = &fallback;
    return ui;
}

RecordingNormUi::Call callOf(const char* kind, QString text = {}) {
    RecordingNormUi::Call call;
    call.kind = QString::fromLatin1(kind);
    call.text = std::move(text);
    return call;
}

// An empty queue and a queued nullopt both read as no answer, but only the latter uses up an
// entry.
template <typename T> std::optional<T> takeAnswer(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}
} // namespace

QCoro::Task<std::optional<int>> NormUi::showChoiceDialog(QString, base::Value) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NormUi::showDialog(QString, QStringList, std::vector<int>, QString) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NormUi::showPasswordDialog(QString, int, bool) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NormUi::showPasswordNumDialog() {
    co_return std::nullopt;
}

// Not virtual, so implementations override showToast() and cannot bypass the mask; callers should
// come through here.
void NormUi::toast(const QString& text, std::uint32_t background, int durationMs) {
    showToast(secretMask::maskText(text), background, durationMs);
}

int RecordingNormUi::showLoading(std::function<void()> stop) {
    auto call = callOf("loading");
    call.number = ++lastTicket_;
    // Noted before `stop` is moved into the map below. A wait without a stop function gets no
    // entry there.
    call.flag = bool(stop);
    calls.push_back(call);
    if (stop) stopWaiting[lastTicket_] = std::move(stop);
    return lastTicket_;
}

// Only logs the ticket; the matching stop function stays in `stopWaiting`, so a test can still
// call it after closing.
void RecordingNormUi::closeLoading(int ticket) {
    auto call = callOf("closeLoading");
    call.number = ticket;
    calls.push_back(call);
}

void RecordingNormUi::showToast(const QString& text, std::uint32_t background, int durationMs) {
    auto call = callOf("toast", text);
    call.color = background;
    call.number = durationMs;
    calls.push_back(call);
}

QCoro::Task<std::optional<int>> RecordingNormUi::showChoiceDialog(QString message, base::Value entries) {
    auto call = callOf("choice", message);
    call.data = entries;
    calls.push_back(call);
    co_return takeAnswer(choiceAnswers);
}

QCoro::Task<std::optional<QString>> RecordingNormUi::showDialog(QString message, QStringList actions,
                                                                std::vector<int> disabledTime, QString title) {
    auto call = callOf("dialog", message);
    call.data = title;
    call.actions = actions;
    call.disabledTime = disabledTime;
    calls.push_back(call);
    co_return takeAnswer(dialogAnswers);
}

QCoro::Task<std::optional<QString>> RecordingNormUi::showPasswordDialog(QString title, int maxLength,
                                                                        bool allowCancel) {
    auto call = callOf("password", title);
    call.number = maxLength;
    call.flag = allowCancel;
    calls.push_back(call);
    co_return takeAnswer(passwordAnswers);
}

// Draws from the same queue as showPasswordDialog(), so a script must list the answers in the
// order the prompts open.
QCoro::Task<std::optional<QString>> RecordingNormUi::showPasswordNumDialog() {
    calls.push_back(callOf("pin"));
    co_return takeAnswer(passwordAnswers);
}

std::vector<RecordingNormUi::Call> RecordingNormUi::callsOf(const QString& kind) const {
    std::vector<Call> out;
    for (const auto& call : calls)
        if (call.kind == kind) out.push_back(call);
    return out;
}

void copyWithToast(const QString& text) {
    if (auto clipboard = platform::services().clipboard) clipboard->setText(text);
    normUi().toast(u"已复制"_s, 0x8A000000, 2000);
}

NormUi& normUi() {
    return *installedUi();
}

// Saves the current pointer before replacing it. Overrides must end in the reverse order of their
// creation, and `ui` must outlive this object, since only a raw pointer is kept.
NormUiOverride::NormUiOverride(NormUi& ui)
    : previous_(installedUi()) {
    installedUi() = &ui;
}

NormUiOverride::~NormUiOverride() {
    installedUi() = previous_;
}
