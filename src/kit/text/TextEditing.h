#pragma once

#include "kit/foundation/Listenable.h"
#include "kit/rendering/Events.h"
#include "kit/text/MaxLengthEnforcement.h"
#include "kit/text/TextPainter.h"

#include <QtCore/QRegularExpression>

namespace kit {

// A range of UTF-16 offsets; (-1, -1) is none.
struct TextRange {
    int start = -1;
    int end = -1;
    static constexpr TextRange empty() { return {-1, -1}; }
    constexpr bool isValid() const { return start >= 0 && end >= 0; }
    constexpr bool isCollapsed() const { return start == end; }
    bool operator==(const TextRange&) const = default;
};

struct TextSelection {
    int baseOffset = -1;
    int extentOffset = -1;
    TextAffinity affinity = TextAffinity::downstream;
    static constexpr TextSelection collapsed(int offset) { return {offset, offset}; }
    constexpr int start() const { return std::min(baseOffset, extentOffset); }
    constexpr int end() const { return std::max(baseOffset, extentOffset); }
    constexpr bool isValid() const { return baseOffset >= 0 && extentOffset >= 0; }
    constexpr bool isCollapsed() const { return baseOffset == extentOffset; }
    bool operator==(const TextSelection& o) const {
        return baseOffset == o.baseOffset && extentOffset == o.extentOffset;
    }
};

struct TextEditingValue {
    QString text{};
    TextSelection selection = TextSelection::collapsed(-1);
    TextRange composing{};
    bool operator==(const TextEditingValue&) const = default;

    // The value with `replacement` in place of `range`, the caret after it; offsets snap out of surrogate pairs.
    TextEditingValue replaced(TextRange range, const QString& replacement) const;
    // Offsets clamped into the text and moved off the middle of surrogate pairs.
    TextEditingValue normalized() const;
};

// Holds the value an editable text shows; listeners hear every change.
class TextEditingController : public ChangeNotifier {
public:
    explicit TextEditingController(QString text = {});
    const TextEditingValue& value() const {
        settle();
        return value_;
    }
    void setValue(TextEditingValue v);
    const QString& text() const {
        settle();
        return value_.text;
    }
    // The text's length, without putting together a text that replace left in pieces.
    int textLength() const { return int(pieces_.active ? pieces_.length : value_.text.size()); }
    // `replacement` in place of `range` (clamped to the text), the given selection and no composing range, as
    // setValue would make it. It costs what the replaced and inserted text cost, not the whole text: a run of
    // replacements is kept as pieces, and the text is put together once, when it is next read.
    void replace(TextRange range, QStringView replacement, TextSelection selection);
    // New text with the caret at its end and no composing range.
    void setText(const QString& text);
    const TextSelection& selection() const { return value_.selection; }
    void setSelection(TextSelection s);
    void clear() { setText({}); }
    void clearComposing();

private:
    // The text since the last read: runs of the old text and of the inserted text, in order.
    struct Pieces {
        struct Piece {
            qsizetype from = 0;
            qsizetype length = 0;
            bool inserted = false;
        };
        // Past this many the text is put together at once, so a long run of edits stays cheap to follow.
        static constexpr std::size_t kMax = 256;
        bool active = false;
        qsizetype length = 0;
        std::vector<Piece> list{};
        QString inserted{};
        // The index of the first piece that starts at `at`, splitting the one that holds it.
        std::size_t split(qsizetype at);
    };

    QChar charAt(qsizetype at) const;
    int snap(int offset) const;
    void settle() const {
        if (pieces_.active) assemble();
    }
    void assemble() const;

    mutable TextEditingValue value_{};
    mutable Pieces pieces_{};
};

// Gets the old and the proposed value and returns the one to keep.
using TextInputFormatter =
    std::function<TextEditingValue(const TextEditingValue& oldValue, const TextEditingValue& newValue)>;

// At most `maxLength` characters (grapheme clusters). With truncateAfterCompositionEnds text being composed may
// pass the limit until committed; enforced cuts composed text too; none lets any length through.
TextInputFormatter
lengthLimitingFormatter(int maxLength,
                        MaxLengthEnforcement enforcement = MaxLengthEnforcement::truncateAfterCompositionEnds);
// Keeps only the parts that match (allow) or replaces the parts that match (deny).
TextInputFormatter filteringFormatter(const QRegularExpression& pattern, bool allow, const QString& replacement = {});
TextInputFormatter digitsOnlyFormatter();
// Characters as a user counts them.
int characterCount(const QString& text);

// What a key did to the value beyond changing it.
struct EditResult {
    bool handled = false;
    bool changed = false;
    bool submitted = false;
};

// What a text field's context menu (and its shortcuts) can do.
enum class TextEditAction { cut, copy, paste, selectAll };

// The editing rules of a text field, apart from any view: keys, typed text and input method events in,
// a new value out. Moves step by grapheme clusters, so surrogate pairs never split.
class TextEditingRules {
public:
    bool multiline = false;
    bool readOnly = false;
    bool obscureText = false; // no copy or cut of hidden text
    std::vector<TextInputFormatter> formatters{};
    // The laid-out text, for Up/Down and Home/End by visual line; without it lines end at line breaks.
    const TextPainter* layout = nullptr;
    // The x that a run of Up/Down moves keeps; every other key clears it.
    std::optional<double>* verticalX = nullptr;

    EditResult handleKey(TextEditingValue& value, const KeyEvent& event) const;
    // Runs a clipboard or selection action; hidden text is never copied or cut, a read-only one never changes.
    EditResult perform(TextEditingValue& value, TextEditAction action) const;
    // The actions that would do something now, in menu order; none at all for hidden text.
    std::vector<TextEditAction> availableActions(const TextEditingValue& value) const;
    // Inserts typed or pasted text over the selection (and any composing text).
    bool insertText(TextEditingValue& value, const QString& text) const;
    // Pre-edit and commit from an input method: the commit replaces the composing text (or the selection),
    // then the new pre-edit text follows the caret as the composing range.
    bool applyInputMethod(TextEditingValue& value, const QString& commit, const QString& preedit,
                          int replacementStart = 0, int replacementLength = 0) const;

private:
    bool commit(TextEditingValue& value, TextEditingValue next) const;
};

} // namespace kit
