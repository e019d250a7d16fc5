#pragma once
// What the utilities show to the user: toasts, the loading indicator and the prompts of the result-code protocol.
// The default does nothing visible and answers every prompt as cancelled; the UI installs the real views and tests
// install a RecordingNormUi.
#include "base/Value.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class NormUi {
public:
    virtual ~NormUi() = default;

    // Shows a loading indicator and gives the ticket that closes it; every request closes only its own. A wait that
    // goes on for long offers `stopWaiting`, when given.
    virtual int showLoading(std::function<void()> stopWaiting) {
        (void)stopWaiting;
        return 0;
    }
    virtual void closeLoading(int ticket) { (void)ticket; }
    // A text toast on a background colour (ARGB) for the duration, its secrets masked: a failure's text can quote
    // what failed, and a toast is read over the user's shoulder.
    void toast(const QString& text, std::uint32_t background, int durationMs);

    // The choice dialog: one button per entry of `entries` (maps with "name", "color", "api", "method"). Completes
    // with the picked entry's index, or nothing when the dialog closes without a pick.
    virtual QCoro::Task<std::optional<int>> showChoiceDialog(QString message, base::Value entries);
    // The message box with its buttons; `disabledTime` holds per button the seconds it stays disabled. Completes
    // with the pressed button's label, or nothing when no box could be shown.
    virtual QCoro::Task<std::optional<QString>> showDialog(QString message, QStringList actions,
                                                           std::vector<int> disabledTime = {}, QString title = {});
    // The password dialog; completes with the entered text, empty when cancelled, nothing when none was shown.
    virtual QCoro::Task<std::optional<QString>> showPasswordDialog(QString title, int maxLength, bool allowCancel);
    // The six-digit PIN dialog; as showPasswordDialog.
    virtual QCoro::Task<std::optional<QString>> showPasswordNumDialog();

protected:
    // Shows a toast whose text is already masked.
    virtual void showToast(const QString& text, std::uint32_t background, int durationMs) {
        (void)text, (void)background, (void)durationMs;
    }
};

// Records every call and answers prompts from scripted queues; an empty queue answers as the default does.
class RecordingNormUi : public NormUi {
public:
    struct Call {
        QString kind; // "loading", "closeLoading", "toast", "choice", "dialog", "password", "pin"
        QString text;
        std::uint32_t color = 0;
        int number = 0;
        bool flag = false;
        base::Value data;
        QStringList actions;
        std::vector<int> disabledTime;
    };

    // Tickets count from 1; the calls carry them in `number`.
    int showLoading(std::function<void()> stopWaiting) override;
    void closeLoading(int ticket) override;
    void showToast(const QString& text, std::uint32_t background, int durationMs) override;
    QCoro::Task<std::optional<int>> showChoiceDialog(QString message, base::Value entries) override;
    QCoro::Task<std::optional<QString>> showDialog(QString message, QStringList actions, std::vector<int> disabledTime,
                                                   QString title) override;
    QCoro::Task<std::optional<QString>> showPasswordDialog(QString title, int maxLength, bool allowCancel) override;
    QCoro::Task<std::optional<QString>> showPasswordNumDialog() override;

    // The calls of one kind, in order.
    std::vector<Call> callsOf(const QString& kind) const;
    int countOf(const QString& kind) const { return static_cast<int>(callsOf(kind).size()); }

    std::vector<Call> calls;
    std::deque<std::optional<int>> choiceAnswers;
    std::deque<std::optional<QString>> dialogAnswers;
    // Answers of the password and PIN dialogs, shared in the order they open.
    std::deque<std::optional<QString>> passwordAnswers;
    // What each loading indicator offers to stop its wait, by ticket.
    std::map<int, std::function<void()>> stopWaiting;

private:
    int lastTicket_ = 0;
};

// The views: overlays of the toast service above every page. Where no toast layer is mounted it shows nothing and
// answers every prompt as not shown.
class ViewNormUi : public NormUi {
public:
    // A wait that has had no answer for this long says so and offers to stop it.
    static constexpr std::chrono::milliseconds kPatience{5000};
    int showLoading(std::function<void()> stopWaiting) override;
    void closeLoading(int ticket) override;
    void showToast(const QString& text, std::uint32_t background, int durationMs) override;
    QCoro::Task<std::optional<int>> showChoiceDialog(QString message, base::Value entries) override;
    QCoro::Task<std::optional<QString>> showDialog(QString message, QStringList actions, std::vector<int> disabledTime,
                                                   QString title) override;
    QCoro::Task<std::optional<QString>> showPasswordDialog(QString title, int maxLength, bool allowCancel) override;
    QCoro::Task<std::optional<QString>> showPasswordNumDialog() override;

private:
    int lastTicket_ = 0;
    // Closes each open indicator by its ticket.
    std::map<int, std::function<void()>> loading_;
};

// Puts the text on the clipboard and shows the toast "已复制".
void copyWithToast(const QString& text);

// The installed UI; a ViewNormUi unless replaced.
NormUi& normUi();

// Installs a UI for its lifetime and puts the previous one back afterwards.
class NormUiOverride {
public:
    explicit NormUiOverride(NormUi& ui);
    NormUiOverride(const NormUiOverride&) = delete;
    NormUiOverride& operator=(const NormUiOverride&) = delete;
    ~NormUiOverride();

private:
    NormUi* previous_;
};
