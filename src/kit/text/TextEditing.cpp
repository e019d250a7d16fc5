/*
 * Turns keys, clipboard actions and input method events into new text values, and holds the text
 * that is being edited. The rules work on a value passed by reference: each edit builds a
 * candidate, which commit runs through the formatters before it replaces the old value. The
 * controller keeps the current value and tells its listeners about changes; edits made through
 * replace() gather in a list of pieces, so that a long text is not copied for every keystroke, and
 * assemble() joins them again. Offsets count UTF-16 units throughout, and normalizing keeps them
 * inside the text and out of surrogate pairs.
 */
#include "kit/text/TextEditing.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace kit {

namespace {

// Clamps first, then steps back off the middle of a surrogate pair. In a text of "a", one emoji of
// two units and "b", offset 2 becomes 1 and offset 9 becomes 4.
int snapOffset(const QString& t, int o) {
    o = std::clamp(o, 0, int(t.size()));
    if (o > 0 && o < t.size() && t.at(o - 1).isHighSurrogate() && t.at(o).isLowSurrogate()) --o;
    return o;
}

// Moves by what a reader sees as one character: from 0 over "e" and a combining accent the result
// is 2. With no boundary left the finder gives -1, which becomes the end of the text going forward
// and 0 going back.
int stepGrapheme(const QString& t, int o, bool forward) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, t);
    f.setPosition(o);
    const qsizetype n = forward ? f.toNextBoundary() : f.toPreviousBoundary();
    return n < 0 ? (forward ? int(t.size()) : 0) : int(n);
}

// The start of the word before `o`, or the end of the word after it, skipping spaces.
int stepWord(const QString& t, int o, bool forward) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, t);
    f.setPosition(o);
    while (true) {
        const qsizetype n = forward ? f.toNextBoundary() : f.toPreviousBoundary();
        if (n < 0) return forward ? int(t.size()) : 0;
        // The finder stops at both edges of a word, so the wrong kind of edge is passed over. In
        // "foo bar", forward from 3 skips the start at 4 and returns 7; back from 4 skips the end
        // at 3 and returns 0.
        const auto reasons = f.boundaryReasons();
        if (forward ? reasons.testFlag(QTextBoundaryFinder::EndOfItem)
                    : reasons.testFlag(QTextBoundaryFinder::StartOfItem))
            return int(n);
        // The edge of the text ends the search even where no word lies, as with trailing spaces.
        if (n == 0 || n == t.size()) return int(n);
    }
}

// The part of `next` that an edit put in place of part of `previous`, as [start, end) of `next`: what lies
// around it is the same in both. It ends at the caret where it can, and never splits a surrogate pair.
std::pair<int, int> insertedRange(const QString& previous, const QString& next, int caret) {
    const int shorter = int(std::min(previous.size(), next.size()));
    int after = 0;
    // The common tail may not reach back past the caret, which settles repeated letters: when "aa"
    // becomes "aaa", a caret at 3 gives [2, 3) and a caret at 1 gives [0, 1). A negative caret
    // sets no such bound.
    const int afterCaret = caret >= 0 ? int(next.size()) - std::min(caret, int(next.size())) : shorter;
    while (after < std::min(shorter, afterCaret) &&
           previous.at(previous.size() - 1 - after) == next.at(next.size() - 1 - after))
        ++after;
    int before = 0;
    // What the tail has matched is taken off the limit; otherwise the two could overlap in the
    // shorter text and the range would come out reversed.
    while (before < shorter - after && previous.at(before) == next.at(before))
        ++before;
    int end = int(next.size()) - after;
    // The range grows outward at a split pair: the start steps back over the high half, the end
    // moves on past the low half.
    return {snapOffset(next, before), end > 0 && end < next.size() && next.at(end).isLowSurrogate() ? end + 1 : end};
}

int lineEdge(const QString& t, int o, bool forward) {
    if (forward) {
        const qsizetype n = t.indexOf(QLatin1Char('\n'), o);
        return n < 0 ? int(t.size()) : int(n);
    }
    // At offset 0 the search is skipped, because lastIndexOf takes a start of -1 as the last
    // character. Not found is -1, so the sum gives 0, the start of the first line.
    const qsizetype p = o > 0 ? t.lastIndexOf(QLatin1Char('\n'), o - 1) : -1;
    return int(p + 1);
}

} // namespace

TextEditingValue TextEditingValue::normalized() const {
    TextEditingValue v = *this;
    // An invalid selection is left as it is, since clamping it would make a real caret out of
    // none.
    if (v.selection.isValid()) {
        v.selection.baseOffset = snapOffset(text, v.selection.baseOffset);
        v.selection.extentOffset = snapOffset(text, v.selection.extentOffset);
    }
    if (v.composing.isValid()) {
        v.composing.start = snapOffset(text, v.composing.start);
        v.composing.end = snapOffset(text, v.composing.end);
        if (v.composing.isCollapsed()) v.composing = TextRange::empty();
    }
    return v;
}

// Takes the range in either order and puts the caret after the replacement: "hello" with 1 to 3
// replaced by "XY" gives "hXYlo" and a caret at 3. The old composing range is not carried over.
TextEditingValue TextEditingValue::replaced(TextRange range, const QString& replacement) const {
    const int s = snapOffset(text, std::min(range.start, range.end));
    const int e = snapOffset(text, std::max(range.start, range.end));
    TextEditingValue v;
    v.text = text.left(s) + replacement + text.mid(e);
    v.selection = TextSelection::collapsed(s + int(replacement.size()));
    return v;
}

TextEditingController::TextEditingController(QString text) {
    value_.text = std::move(text);
    // -1 means there is no caret yet; the editing rules then work at the end of the text.
    value_.selection = TextSelection::collapsed(-1);
}

void TextEditingController::setValue(TextEditingValue v) {
    settle();
    v = v.normalized();
    // Affinity is compared on its own, because a caret that goes from the end of one wrapped line
    // to the start of the next keeps its offset and still has to be redrawn.
    if (v == value_ && v.selection.affinity == value_.selection.affinity) return;
    value_ = std::move(v);
    notifyListeners();
}

void TextEditingController::setText(const QString& text) {
    setValue({text, TextSelection::collapsed(int(text.size())), TextRange::empty()});
}

void TextEditingController::setSelection(TextSelection s) {
    TextEditingValue v = value();
    v.selection = s;
    setValue(v);
}

void TextEditingController::clearComposing() {
    TextEditingValue v = value();
    v.composing = TextRange::empty();
    setValue(v);
}

// Replaces a range without building the whole text. While pieces are active the text is the pieces
// in order, each a stretch of either the untouched value_.text or the insertion buffer. Replacing
// 1 to 3 of "hello" with "XY" leaves "h" and "lo" from the old text, with "XY" from the buffer
// between them.
void TextEditingController::replace(TextRange range, QStringView replacement, TextSelection selection) {
    const qsizetype length = textLength();
    const qsizetype s = std::clamp<qsizetype>(std::min(range.start, range.end), 0, length);
    const qsizetype e = std::clamp<qsizetype>(std::max(range.start, range.end), 0, length);
    // Putting back what is already there is no edit of the text, so the pieces stay as they are
    // and just the selection and composing range are looked at.
    bool same = e - s == replacement.size();
    for (qsizetype i = 0; same && i < replacement.size(); ++i)
        same = charAt(s + i) == replacement[i];
    if (!pieces_.active) {
        if (same) {
            // Only the selection may change: setValue compares the rest without copying the text.
            TextEditingValue v = value_;
            v.selection = selection;
            v.composing = TextRange::empty();
            return setValue(std::move(v));
        }
        pieces_.active = true;
        pieces_.length = length;
        // An empty text gets no piece: split() relies on pieces having a length.
        if (length > 0) pieces_.list.push_back({0, length, false});
    }
    if (!same) {
        // The start is split first: a cut at the end, which lies at or after it, adds pieces
        // behind `first` and so leaves that index valid.
        const std::size_t first = pieces_.split(s);
        const std::size_t last = pieces_.split(e);
        pieces_.list.erase(pieces_.list.begin() + std::ptrdiff_t(first), pieces_.list.begin() + std::ptrdiff_t(last));
        if (!replacement.isEmpty()) {
            // The piece has to take its start from the buffer's size before the append below.
            // Removed insertions stay in the buffer until assemble() drops it, so earlier starts
            // remain good.
            const Pieces::Piece piece{pieces_.inserted.size(), replacement.size(), true};
            pieces_.inserted.append(replacement);
            // Text typed or restored after the last insertion lengthens its piece.
            if (first > 0 && pieces_.list[first - 1].inserted &&
                pieces_.list[first - 1].from + pieces_.list[first - 1].length == piece.from)
                pieces_.list[first - 1].length += piece.length;
            else
                pieces_.list.insert(pieces_.list.begin() + std::ptrdiff_t(first), piece);
        }
        pieces_.length += replacement.size() - (e - s);
    }
    // Snapping comes after the edit, since the selection is given in offsets of the new text.
    if (selection.isValid()) {
        selection.baseOffset = snap(selection.baseOffset);
        selection.extentOffset = snap(selection.extentOffset);
    }
    // A composing range that is about to end counts as a change, so listeners hear of it even when
    // text and selection stay the same.
    if (same && selection == value_.selection && selection.affinity == value_.selection.affinity &&
        !value_.composing.isValid())
        return;
    value_.selection = selection;
    value_.composing = TextRange::empty();
    // split() and charAt() walk the list from its start, so its length is bounded. Listeners are
    // told last, when text and selection agree.
    if (pieces_.list.size() > Pieces::kMax) assemble();
    notifyListeners();
}

// Returns the index of the piece that starts at `at`, cutting one in two if needed; at the end of
// the text that is the size of the list. A single piece of length 5 split at 2 becomes lengths 2
// and 3, and the result is 1.
std::size_t TextEditingController::Pieces::split(qsizetype at) {
    qsizetype o = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (o == at) return i;
        Piece& p = list[i];
        if (at < o + p.length) {
            const qsizetype head = at - o;
            // The tail is built and the head shortened before the insert, which may move the
            // list's storage and leave `p` dangling.
            const Piece tail{p.from + head, p.length - head, p.inserted};
            p.length = head;
            list.insert(list.begin() + std::ptrdiff_t(i + 1), tail);
            return i + 1;
        }
        o += p.length;
    }
    return list.size();
}

// Reads through the pieces, so comparing and snapping need no joined text. With pieces active, an
// offset past the end gives a null character.
QChar TextEditingController::charAt(qsizetype at) const {
    if (!pieces_.active) return value_.text.at(at);
    for (const auto& p : pieces_.list) {
        if (at < p.length) return (p.inserted ? pieces_.inserted : value_.text).at(p.from + at);
        at -= p.length;
    }
    return {};
}

// As the value's own normalizing does: clamped into the text, off the middle of a surrogate pair.
int TextEditingController::snap(int offset) const {
    const int length = textLength();
    offset = std::clamp(offset, 0, length);
    if (offset > 0 && offset < length && charAt(offset - 1).isHighSurrogate() && charAt(offset).isLowSurrogate())
        --offset;
    return offset;
}

// The pieces point into value_.text, so the joined text is built apart and moved in after the
// loop. Clearing the pieces then makes value_.text the whole truth again.
void TextEditingController::assemble() const {
    QString text;
    text.reserve(pieces_.length);
    for (const auto& p : pieces_.list)
        text.append(QStringView(p.inserted ? pieces_.inserted : value_.text).sliced(p.from, p.length));
    value_.text = std::move(text);
    pieces_ = Pieces();
}

// Counts characters as a reader sees them, not UTF-16 units: "e" with a combining accent is one.
int characterCount(const QString& text) {
    int n = 0;
    for (int o = 0; o < text.size(); o = stepGrapheme(text, o, true))
        ++n;
    return n;
}

TextInputFormatter lengthLimitingFormatter(int maxLength, MaxLengthEnforcement enforcement) {
    return [maxLength, enforcement](const TextEditingValue& oldValue, const TextEditingValue& newValue) {
        if (enforcement == MaxLengthEnforcement::none) return newValue;
        // A negative maximum means no limit. Below it, a composition may run over unless the limit
        // is strict; it is cut when a value without a composing range arrives.
        if (maxLength < 0 || characterCount(newValue.text) <= maxLength) return newValue;
        const bool strict = enforcement == MaxLengthEnforcement::enforced;
        if (newValue.composing.isValid() && !strict) return newValue;
        // A full field refuses more text, composed or not when the limit is strict; typing over a selection
        // replaces what fits of it below.
        if (characterCount(oldValue.text) >= maxLength && oldValue.text.size() <= newValue.text.size() &&
            oldValue.selection.isCollapsed() && (strict || !oldValue.composing.isValid())) {
            // A commit still ends the composition of what fits.
            TextEditingValue kept = oldValue;
            if (!newValue.composing.isValid()) kept.composing = TextRange::empty();
            return kept;
        }
        // Only what the edit put in is cut, so that the text after a paste or a commit in the middle stays.
        const QString& t = newValue.text;
        auto [from, to] = insertedRange(oldValue.text, t, newValue.selection.extentOffset);
        // Room is what the untouched text leaves. With a limit of 5, pasting "XYZ" into "abcd"
        // after "b" gives "abXYZcd": the inserted range is 2 to 5, four characters lie around it,
        // and room is 1, so the result is "abXcd".
        int room = maxLength - characterCount(t.left(from) + t.mid(to));
        if (room < 0) {
            // Text that was already too long before the edit is cut at its end.
            from = 0;
            to = int(t.size());
            room = maxLength;
        }
        int cut = from;
        // Cuts by whole graphemes, so an accent or a joined emoji is not torn from its base; the
        // minimum keeps a cluster from reaching into the text after the insertion.
        for (int i = 0; i < room && cut < to; ++i)
            cut = std::min(stepGrapheme(t, cut, true), to);
        // Offsets before the cut stay, those in the removed part fall to the cut, and later ones
        // move back by its length. In the example above (cut 3, to 5), the caret goes from 5 to 3
        // and the end from 7 to 5.
        auto moved = [cut, to](int o) { return o <= cut ? o : o <= to ? cut : o - (to - cut); };
        TextRange composing = TextRange::empty();
        if (strict && newValue.composing.isValid())
            composing = {moved(newValue.composing.start), moved(newValue.composing.end)};
        TextEditingValue v{
            t.left(cut) + t.mid(to),
            {moved(newValue.selection.baseOffset), moved(newValue.selection.extentOffset), newValue.selection.affinity},
            composing};
        return v.normalized();
    };
}

// With `allow` the matches are kept and the text between them is dropped; without it the matches
// give way to the replacement and the rest is kept.
TextInputFormatter filteringFormatter(const QRegularExpression& pattern, bool allow, const QString& replacement) {
    return [pattern, allow, replacement](const TextEditingValue&, const TextEditingValue& newValue) {
        // Rebuilds the text piece by piece, moving every offset with the piece it sits in.
        const QString& t = newValue.text;
        QString out;
        // Gives the new offset for every old one, with an extra entry for the end of the text.
        // Keeping the digits of "1a2" gives "12" and maps 0, 1, 2, 3 to 0, 1, 1, 2, so a caret at
        // the end goes from 3 to 2.
        std::vector<int> map(size_t(t.size()) + 1, 0);
        int at = 0;
        auto keep = [&](int from, int to) {
            for (int i = from; i < to; ++i)
                map[size_t(i)] = int(out.size()) + (i - from);
            out += t.mid(from, to - from);
        };
        auto drop = [&](int from, int to, const QString& with) {
            for (int i = from; i < to; ++i)
                map[size_t(i)] = int(out.size());
            out += with;
        };
        for (auto it = pattern.globalMatch(t); it.hasNext();) {
            const auto m = it.next();
            // A pattern such as "a*" also matches nothing between characters; such matches hold no
            // text to keep or drop.
            if (m.capturedLength() == 0) continue;
            const int s = int(m.capturedStart()), e = int(m.capturedEnd());
            if (allow) {
                drop(at, s, replacement);
                keep(s, e);
            } else {
                keep(at, s);
                drop(s, e, replacement);
            }
            at = e;
        }
        if (allow)
            drop(at, int(t.size()), {});
        else
            keep(at, int(t.size()));
        map[size_t(t.size())] = int(out.size());
        // A negative offset stays negative, so a missing selection does not turn into a caret at
        // 0.
        auto moved = [&](int o) { return o < 0 ? o : map[size_t(std::clamp(o, 0, int(t.size())))]; };
        TextEditingValue v{
            out,
            {moved(newValue.selection.baseOffset), moved(newValue.selection.extentOffset), newValue.selection.affinity},
            newValue.composing.isValid() ? TextRange{moved(newValue.composing.start), moved(newValue.composing.end)}
                                         : TextRange::empty()};
        return v.normalized();
    };
}

TextInputFormatter digitsOnlyFormatter() {
    // Takes the ASCII digits 0 to 9; digits of other scripts are dropped.
    return filteringFormatter(QRegularExpression(QStringLiteral("[0-9]+")), true);
}

// Every formatter sees the value from before the edit and the result of the formatter ahead of it,
// so their order matters. `value` is written just when the outcome differs, and the return says
// whether it did; a formatter can refuse an edit by returning the old value.
bool TextEditingRules::commit(TextEditingValue& value, TextEditingValue next) const {
    next = next.normalized();
    for (const auto& f : formatters)
        next = f(value, next).normalized();
    if (next == value) return false;
    value = std::move(next);
    return true;
}

// The first flag of the result is true for every action here, even one that had nothing to do,
// which sets it apart from the empty result for an unused key. The second says whether the value
// changed.
EditResult TextEditingRules::perform(TextEditingValue& value, TextEditAction action) const {
    const TextSelection sel = value.selection;
    const QString& t = value.text;
    const QString selected = sel.isValid() ? t.mid(sel.start(), sel.end() - sel.start()) : QString();
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (action) {
    case TextEditAction::selectAll: {
        TextEditingValue next = value;
        next.selection = {0, int(t.size())};
        const bool changed = !(next == value);
        value = next;
        return {true, changed, false};
    }
    case TextEditAction::copy:
        if (!obscureText && !selected.isEmpty()) clipboard->setText(selected);
        return {true, false, false};
    case TextEditAction::cut:
        // Hidden text must not reach the clipboard, and cutting it without a copy would lose it,
        // so neither happens.
        if (obscureText || readOnly || selected.isEmpty()) return {true, false, false};
        clipboard->setText(selected);
        return {true, commit(value, value.replaced({sel.start(), sel.end()}, {})), false};
    case TextEditAction::paste:
        if (readOnly) return {true, false, false};
        return {true, insertText(value, clipboard->text()), false};
    }
    return {};
}

std::vector<TextEditAction> TextEditingRules::availableActions(const TextEditingValue& value) const {
    // Hidden text offers nothing: no menu tells what lies under the dots.
    if (obscureText) return {};
    std::vector<TextEditAction> actions{};
    const bool hasSelection = value.selection.isValid() && !value.selection.isCollapsed();
    if (hasSelection && !readOnly) actions.push_back(TextEditAction::cut);
    if (hasSelection) actions.push_back(TextEditAction::copy);
    if (!readOnly && !QGuiApplication::clipboard()->text().isEmpty()) actions.push_back(TextEditAction::paste);
    // Selecting all is offered unless the selection spans the whole text already.
    if (!value.text.isEmpty() && !(value.selection.start() == 0 && value.selection.end() == int(value.text.size())))
        actions.push_back(TextEditAction::selectAll);
    return actions;
}

bool TextEditingRules::insertText(TextEditingValue& value, const QString& text) const {
    if (readOnly) return false;
    QString typed = text;
    // Line ends from other systems become one line break, or one space in a single line.
    typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The pairs were joined first, so "a\r\nb" yields one space here and not two.
    if (!multiline) typed.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Typed text replaces the composition if there is one, else the selection, else it goes to the
    // end of the text.
    const TextRange range = value.composing.isValid()   ? value.composing
                            : value.selection.isValid() ? TextRange{value.selection.start(), value.selection.end()}
                                                        : TextRange{int(value.text.size()), int(value.text.size())};
    return commit(value, value.replaced(range, typed));
}

// Each event replaces the previous composition as a whole. With "ab" and a caret at 2, the preedit
// "ni" gives "abni" with 2 to 4 composing; a following commit of "N" without preedit replaces that
// range and gives "abN".
bool TextEditingRules::applyInputMethod(TextEditingValue& value, const QString& commitText, const QString& preedit,
                                        int replacementStart, int replacementLength) const {
    if (readOnly) return false;
    TextEditingValue next = value;
    TextRange range = next.composing.isValid()   ? next.composing
                      : next.selection.isValid() ? TextRange{next.selection.start(), next.selection.end()}
                                                 : TextRange{int(next.text.size()), int(next.text.size())};
    if (replacementLength > 0 || replacementStart != 0) {
        // Relative to the caret, as input methods give it.
        const int s = range.start + replacementStart;
        // The range is widened, not moved, so composed or selected text is still replaced. With a
        // caret at 5, a start of -2 and a length of 2 give 3 to 5.
        range = {std::min(range.start, s), std::max(range.end, s + replacementLength)};
    }
    next = next.replaced(range, commitText);
    // The preedit becomes part of the text, placed after what was committed, so layout and
    // formatters see it; the composing range marks it for the next event to replace.
    if (!preedit.isEmpty()) {
        const int at = next.selection.extentOffset;
        next.text.insert(at, preedit);
        next.composing = {at, at + int(preedit.size())};
        next.selection = TextSelection::collapsed(at + int(preedit.size()));
    }
    return commit(value, next);
}

EditResult TextEditingRules::handleKey(TextEditingValue& value, const KeyEvent& event) const {
    if (event.type == KeyEventType::up) return {};
    const QString& t = value.text;
    const bool shift = event.modifiers & Qt::ShiftModifier;
    const bool word = event.modifiers & (Qt::ControlModifier | Qt::AltModifier);
    const bool control = event.modifiers & Qt::ControlModifier;
    // Windows reports AltGr as Ctrl+Alt: a key that gives a character with both types it.
    const bool altGr = control && (event.modifiers & Qt::AltModifier) && !event.text.isEmpty() &&
                       QChar::isPrint(event.text.toUcs4().value(0));
    TextSelection sel = value.selection.isValid() ? value.selection : TextSelection::collapsed(int(t.size()));
    const bool vertical = event.key == Qt::Key_Up || event.key == Qt::Key_Down;
    // Any key other than Up and Down forgets the remembered column, so the next vertical move
    // starts from where the caret then is.
    if (verticalX && !vertical) verticalX->reset();
    // With Shift the base stays and the extent moves. A move also ends the composing range, whose
    // text stays as typed.
    auto moveTo = [&](int extent, bool keepWhenCollapsing, TextAffinity affinity = TextAffinity::downstream) {
        TextEditingValue next = value;
        if (shift)
            next.selection = {sel.baseOffset, extent, affinity};
        else if (!sel.isCollapsed() && keepWhenCollapsing)
            next.selection = TextSelection::collapsed(extent > sel.extentOffset ? sel.end() : sel.start());
        else
            next.selection = {extent, extent, affinity};
        next.composing = TextRange::empty();
        const bool changed = !(next == value);
        value = next.normalized();
        return EditResult{true, changed, false};
    };
    // Hidden text shows no words, so a word step goes to the end of the line.
    auto wordStep = [&](int o, bool forward) {
        if (obscureText) return forward ? lineEdge(t, o, true) : lineEdge(t, o, false);
        return stepWord(t, o, forward);
    };
    // A selection is removed as it is, whichever key was pressed. From a bare caret the range runs
    // to the next step: Ctrl+Backspace at the end of "foo bar" removes 4 to 7 and leaves "foo ".
    auto remove = [&](bool forward) {
        if (readOnly) return EditResult{true, false, false};
        TextRange r{sel.start(), sel.end()};
        if (sel.isCollapsed()) {
            const int o = sel.extentOffset;
            const int other = word ? wordStep(o, forward) : stepGrapheme(t, o, forward);
            r = {std::min(o, other), std::max(o, other)};
        }
        return EditResult{true, commit(value, value.replaced(r, {})), false};
    };
    const TextPosition caret{sel.extentOffset, sel.affinity};

    switch (event.key) {
    case Qt::Key_Left:
        return moveTo(word ? wordStep(sel.extentOffset, false) : stepGrapheme(t, sel.extentOffset, false), !word);
    case Qt::Key_Right:
        return moveTo(word ? wordStep(sel.extentOffset, true) : stepGrapheme(t, sel.extentOffset, true), !word);
    case Qt::Key_Home:
        if (control) return moveTo(0, false);
        // With a layout the line is the wrapped one on screen, and the caret's affinity tells
        // which of two lines it belongs to; without one, lines end at line breaks.
        if (layout) return moveTo(layout->getLineBoundary(caret).first, false);
        return moveTo(lineEdge(t, sel.extentOffset, false), false);
    case Qt::Key_End:
        if (control) return moveTo(int(t.size()), false);
        // Upstream keeps the caret at the end of a wrapped line rather than the start of the next.
        if (layout) return moveTo(layout->getLineBoundary(caret).second, false, TextAffinity::upstream);
        return moveTo(lineEdge(t, sel.extentOffset, true), false);
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int lines = event.key == Qt::Key_Up ? -1 : 1;
        if (!multiline) return moveTo(lines < 0 ? 0 : int(t.size()), false);
        if (!layout) return {};
        std::optional<double> kept;
        std::optional<double>& x = verticalX ? *verticalX : kept;
        if (!x) x = layout->getOffsetForCaret(caret).dx;
        const TextPosition to = layout->getPositionOnLine(caret, lines, *x);
        return moveTo(to.offset, false, to.affinity);
    }
    case Qt::Key_Backspace:
        return remove(false);
    case Qt::Key_Delete:
        // Shift+Delete, Ctrl+Insert and Shift+Insert: cut, copy and paste as on Windows and X11.
        if (shift && !control) return perform(value, TextEditAction::cut);
        return remove(true);
    case Qt::Key_Insert:
        if (control && !shift) return perform(value, TextEditAction::copy);
        if (shift && !control) return perform(value, TextEditAction::paste);
        return {};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter, or Enter in a single line, adds no text and sets the third flag for the
        // caller to act on.
        if (multiline && !(event.modifiers & Qt::ControlModifier))
            return {true, insertText(value, QStringLiteral("\n")), false};
        return {true, false, true};
    default:
        break;
    }
    if (control && !altGr) {
        std::optional<TextEditAction> action{};
        switch (event.key) {
        case Qt::Key_A:
            action = TextEditAction::selectAll;
            break;
        case Qt::Key_C:
            action = TextEditAction::copy;
            break;
        case Qt::Key_X:
            action = TextEditAction::cut;
            break;
        case Qt::Key_V:
            action = TextEditAction::paste;
            break;
        default:
            // Other Ctrl combinations come back unused, so they are not typed as text and the
            // caller can still act on them.
            return {};
        }
        return perform(value, *action);
    }
    // Judges the first whole code point, so an emoji of two units counts. Keys whose text is a
    // control character, such as Escape, are left unused.
    if (!event.text.isEmpty() && QChar::isPrint(event.text.toUcs4().value(0)))
        return {true, insertText(value, event.text), false};
    return {};
}

} // namespace kit
