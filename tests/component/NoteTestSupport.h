/*
 * Builds span JSON, runs edits against a controller under a hand-driven clock and captures toasts.
 * type, key and inputMethod let the kit's rules change a copy of the controller's value, with the
 * formatter installed in those rules, and then set it. edit() skips the rules and hands the
 * formatter a value made by the caller. The span and history accessors then show the state behind
 * the text.
 */
#pragma once
// Shared pieces of the note tests: a rich-text controller driven by the kit's editing rules, as the editor drives
// it, and a toast recorder.
#include "component/middleWidget/NoteM/RichEditingController.h"
#include "engine/VarnToast.h"

#include "base/Clock.h"
#include "base/Json.h"

#include <gtest/gtest.h>

namespace note_test {

inline base::Value json(const char* text) {
    return base::jsonDecode(QByteArrayView(text));
}
inline QString encoded(const base::Value& v) {
    return base::jsonEncode(v);
}

// One span map per (text, bold) pair, the bold ones bold.
inline base::Value spans(std::initializer_list<std::pair<const char16_t*, bool>> parts) {
    auto list = base::Ref<base::List>(new base::List);
    for (const auto& [text, bold] : parts) {
        RichDataText span;
        span.data = QString::fromUtf16(text);
        // Just text and bold are set; the other style fields are written as null and read back as
        // defaults.
        span.bold = bold;
        list->append(span.toJson());
    }
    return base::Value(list);
}

class RichEditor {
public:
    explicit RichEditor(const base::Value& data = {}) {
        formatter = std::make_shared<RichInputFormatter>();
        controller = RichEditingController::create(formatter, nullptr, data);
        // The load leaves its first history entry waiting on the clock; last() needs it to have
        // run.
        clock.runPending();
        rules.multiline = true;
        rules.formatters = {formatter->inputFormatter()};
    }
    void caret(int at) { controller->setSelection(kit::TextSelection::collapsed(at)); }
    void select(int from, int to) { controller->setSelection({from, to}); }
    void type(const QString& text) {
        apply([&](kit::TextEditingValue& v) { return rules.insertText(v, text); });
    }
    void key(int qtKey, int modifiers = 0) {
        apply([&](kit::TextEditingValue& v) {
            return rules.handleKey(v, {kit::KeyEventType::down, qtKey, modifiers, {}, {}}).changed;
        });
    }
    void inputMethod(const QString& commit, const QString& preedit) {
        apply([&](kit::TextEditingValue& v) { return rules.applyInputMethod(v, commit, preedit); });
    }
    // What the editor would set: the value after the formatter has seen the edit.
    void edit(const kit::TextEditingValue& next) {
        controller->setValue(formatter->formatEditUpdate(controller->value(), next));
    }
    QStringList spanTexts() const {
        QStringList out;
        for (const auto& s : controller->richData.parseData.data)
            out << s.text();
        return out;
    }
    std::vector<bool> spanBold() const {
        std::vector<bool> out;
        for (const auto& s : controller->richData.parseData.data)
            out.push_back(s.bold.value_or(false));
        return out;
    }
    // After an undo this is not the newest entry in the map but the one lastVersion points at.
    // at() throws when it is absent.
    const RichHistoryText& last() const { return formatter->versions.at(formatter->lastVersion); }

    base::ManualClock clock;
    // Members are built in this order and destroyed in reverse, so the clock is overridden before
    // the controller exists and until it is gone.
    base::ClockOverride clockOverride{clock};
    std::shared_ptr<RichInputFormatter> formatter;
    std::shared_ptr<RichEditingController> controller;
    kit::TextEditingRules rules;

private:
    template <typename F> void apply(F change) {
        kit::TextEditingValue v = controller->value();
        // When the rules report no change, the controller's value is not set at all.
        if (change(v)) controller->setValue(v);
    }
};

class ToastRecorder {
public:
    ToastRecorder() {
        // The sink holds this, so the recorder must not move while it is installed. The destructor
        // puts the earlier sink back.
        previous_ = VarnToast::setSink([this](const ToastRequest& r) { toasts.push_back(r); });
    }
    ~ToastRecorder() { VarnToast::setSink(previous_); }
    std::vector<ToastRequest> toasts;

private:
    VarnToast::Sink previous_;
};

} // namespace note_test
