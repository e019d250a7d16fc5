/*
 * Builds the two views of a rich-text block: a preview that paints given spans over the default
 * text style, and an editor wired to the block's own controller, focus node and formatter. Text,
 * completion and focus changes leave the editor as named events run on the block. Key events reach
 * a Focus wrapped around the editor, which turns the undo and redo shortcuts into calls on the
 * formatter. The callbacks hold the block and the formatter weakly and do nothing once these have
 * gone.
 */
#include "component/middleWidget/NoteM/RichFieldM.h"

#include "component/middleWidget/NoteM/RichEditingController.h"
#include "component/middleWidget/NoteM/TextController.h"
#include "component/widget/NoteT/RichFieldT.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Text.h"

#include <QtCore/QDebug>

using namespace Qt::Literals::StringLiterals;

kit::WidgetRef RichFieldPreview::build(kit::BuildContext&) const {
    const kit::TextStyle& base = TextController::defaultTextStyle();
    return kit::make<kit::RichText>({.text = kit::TextSpan{.style = base, .children = {props.text}},
                                     .textAlign = props.textAlign.value_or(kit::TextAlign::start)});
}

namespace {

// Script errors end here: an event of the block must not take the editor down.
QCoro::Task<void> richRunEvent(std::shared_ptr<Component> block, QString event, base::Value argument) {
    // Block, event and argument came in by value, so the coroutine frame owns them: the block
    // stays alive across the co_await even if its editor goes meanwhile. The editor's callbacks do
    // not await the task, so the log is where a std::exception shows up.
    try {
        co_await block->run(std::move(event), std::move(argument));
    } catch (const std::exception& e) {
        qWarning().noquote() << e.what();
    }
}

// Returns true for a shortcut whatever undo() or redo() answers, so the key counts as handled even
// when the history did not move. Ctrl+Shift+Z fails the first test because shift is held and
// reaches redo. Key releases are refused, or one press and release would step twice.
bool richHistoryKey(RichInputFormatter& formatter, const kit::KeyEvent& e) {
    if (e.type == kit::KeyEventType::up || !(e.modifiers & Qt::ControlModifier)) return false;
    const bool shift = e.modifiers & Qt::ShiftModifier;
    if (e.key == Qt::Key_Z && !shift) return formatter.undo() || true;
    if (e.key == Qt::Key_Y || (e.key == Qt::Key_Z && shift)) return formatter.redo() || true;
    return false;
}

} // namespace

kit::WidgetRef RichFieldM::build(kit::BuildContext&) const {
    auto& block = *props.block;
    std::weak_ptr<RichFieldTBlock> weak = props.block;
    std::weak_ptr<RichInputFormatter> formatter = block.formatter;
    // An unset readOnly counts as false, and enabled locks the text only when it equals false.
    const bool readOnly = block.readOnly.value_or(false) || block.enabled == false;
    auto editor = kit::make<kit::EditableText>({.controller = block.controller,
                                                .focusNode = block.focusNode,
                                                .style = TextController::defaultTextStyle(),
                                                .textAlign = block.textAlign.value_or(kit::TextAlign::start),
                                                .readOnly = readOnly,
                                                .maxLines = std::nullopt,
                                                .inputFormatters = {block.formatter->inputFormatter()},
                                                .onChanged =
                                                    [weak](const QString& text) {
                                                        if (auto b = weak.lock()) richRunEvent(b, u"onChanged"_s, text);
                                                    },
                                                .onEditingComplete =
                                                    [weak] {
                                                        if (auto b = weak.lock())
                                                            richRunEvent(b, u"onEditingComplete"_s, NoValue::blank());
                                                    },
                                                .onFocusChange =
                                                    [weak](bool focused) {
                                                        if (auto b = weak.lock())
                                                            richRunEvent(b, u"onFocusChanged"_s, focused);
                                                    }});
    // Undo and redo are edits too: a read-only block keeps its text.
    return kit::make<kit::Focus>({.onKeyEvent =
                                      [formatter, readOnly](const kit::KeyEvent& e) {
                                          // readOnly is the value captured by this build, so a
                                          // change in the block reaches the shortcuts with the
                                          // next build.
                                          auto f = formatter.lock();
                                          return f && !readOnly && richHistoryKey(*f, e);
                                      },
                                  .child = editor});
}
