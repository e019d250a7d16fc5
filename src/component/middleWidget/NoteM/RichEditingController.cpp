/*
 * Keeps a block's styled spans and a numbered edit history in step with the text being edited. The
 * formatter compares the old and new editing values, works out which range was replaced by what,
 * records it as a version and applies it to the spans, then repairs any difference in length. Undo
 * and redo replay a recorded range on both the spans and the controller's text. The controller
 * owns the formatter, which points back weakly, so create must link the two before edits can reach
 * the spans.
 */
#include "component/middleWidget/NoteM/RichEditingController.h"

#include "component/middleWidget/NoteM/ToolBar.h"
#include "engine/AppT.h"
#include "engine/EditingEnvironmentType.h"

#include "base/Clock.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

int richClampOffset(int offset, int length) {
    return std::clamp(offset, 0, length);
}

// An absent range, marked by -1, fails here, while an empty range inside the text, such as 3..3,
// passes.
bool richComposingValid(const kit::TextRange& r, int length) {
    return r.start >= 0 && r.end >= 0 && r.start <= r.end && r.end <= length;
}

QString richTextBetween(const QString& text, int from, int to) {
    from = richClampOffset(from, static_cast<int>(text.size()));
    to = richClampOffset(to, static_cast<int>(text.size()));
    return to > from ? text.mid(from, to - from) : QString();
}

// The span's style, taken through a text style so that unset fields get their defaults.
RichDataText richRestyled(const RichDataText& span, const QString& text) {
    // Once a span has been restyled, its explicit defaults let it merge with a neighbour of
    // default style, which an unset field would prevent.
    return RichDataText::fromTextStyle(span.getTextStyle(), text);
}

} // namespace

Value RichHistoryText::toJson() const {
    return Value::map({{u"version"_s, version},
                       {u"start"_s, start},
                       {u"end"_s, end},
                       {u"data"_s, data},
                       {u"rollbackStart"_s, rollbackStart},
                       {u"rollbackEnd"_s, rollbackEnd},
                       {u"rollbackData"_s, rollbackData},
                       {u"cursorIndex"_s, cursorIndex},
                       {u"oldText"_s, oldText}});
}

// The lock ends on return, so the pointer holds only as long as something else keeps the
// controller alive.
std::vector<RichDataText>* RichInputFormatter::spans() const {
    auto c = controller.lock();
    return c ? &c->richData.parseData.data : nullptr;
}

// The callback holds the formatter weakly, so keeping the callback does not keep the formatter
// alive. The formatter must be owned by a shared_ptr, or the lock fails and edits pass through
// unrecorded.
kit::TextInputFormatter RichInputFormatter::inputFormatter() {
    std::weak_ptr<RichInputFormatter> weak = weak_from_this();
    return [weak](const kit::TextEditingValue& oldValue, const kit::TextEditingValue& newValue) {
        auto self = weak.lock();
        return self ? self->formatEditUpdate(oldValue, newValue) : newValue;
    };
}

// Chooses by the composing ranges. With none on either side, the edit is recorded at once. A range
// that appears starts a composition, one that changes only updates the spans, and one that
// vanishes records the whole composition as a single version, so undo does not step through each
// pre-edit state.
kit::TextEditingValue RichInputFormatter::formatEditUpdate(const kit::TextEditingValue& oldValue,
                                                           const kit::TextEditingValue& newValue) {
    const int oldLength = static_cast<int>(oldValue.text.size());
    const int newLength = static_cast<int>(newValue.text.size());
    const kit::TextRange& oc = oldValue.composing;
    const kit::TextRange& nc = newValue.composing;
    if (!richComposingValid(oc, oldLength) && !richComposingValid(nc, newLength)) {
        // Selections outside the text (none at all is -1) count as the nearest end.
        const int s = richClampOffset(newValue.selection.start(), newLength);
        const int a = richClampOffset(oldValue.selection.start(), oldLength);
        const int b = richClampOffset(oldValue.selection.end(), oldLength);
        // Typing "c" after "ab" gives s 3, a 2, b 2: range 2..2 becomes "c". Backspace at the end
        // of "abc" gives s 2, a 3, b 3: range 2..3 becomes nothing. There a is not below the new
        // length, so the anchor falls back to s and nothing counts as inserted.
        const int from = std::min(s, a);
        const int anchor = a < newLength ? a : s;
        // Deleting forward leaves the caret in place, so only the length shows it. In "abc" with
        // the caret at 1, the range must grow from 1..1 to 1..2 to take in the "b".
        const bool forwardDelete = oldValue.selection == newValue.selection && oldLength == newLength + 1;
        const int to = std::min(forwardDelete ? b + 1 : b, oldLength);
        const QString inserted = richTextBetween(newValue.text, std::min(anchor, s), s);
        addVersion(from, to, inserted, from, from + static_cast<int>(inserted.size()),
                   richTextBetween(oldValue.text, from, to));
    } else if (oc.start < oc.end && nc.start == nc.end) {
        // The composition was committed: its text runs from the old composing start to the caret.
        // The spans already hold the last pre-edit text, so the version is recorded without a
        // rebuild, and reconcile handles a commit of another length.
        if (nc.start == -1 && nc.end == -1) {
            composingStart = oc.start;
            composingEnd = newValue.selection.baseOffset;
            addVersion(composeFrom, composeTo, richTextBetween(newValue.text, composingStart, composingEnd),
                       composingStart, composingEnd, composeReplacedText, false);
        } else {
            // The composing range collapsed inside the text: the version says that the selection
            // the composition replaced became nothing, and keeps its text for undo.
            addVersion(composeFrom, composeTo, QString(), composeFrom, composeFrom, composeReplacedText, true);
        }
    } else if (oc.start == oc.end && nc.start < nc.end) {
        // Remembers the selection being replaced, in offsets of the text before the composition,
        // as later updates show only pre-edit text. Composing over 1..3 of "abcd" keeps 1, 3 and
        // "bc" until the version is recorded.
        composeFrom = oldValue.selection.start();
        composeTo = oldValue.selection.end();
        composeReplacedText = richTextBetween(oldValue.text, composeFrom, composeTo);
        composingStart = nc.start;
        composingEnd = nc.end;
        rebuild(composeFrom, composeTo, nc.start == -1 ? QString() : richTextBetween(newValue.text, nc.start, nc.end));
    } else {
        // The spans still hold the previous pre-edit text at the old composing range, so that
        // range is what gets replaced: "n" at 2..3 becomes "ni".
        composingStart = nc.start;
        composingEnd = nc.end;
        rebuild(oc.start, oc.end, nc.start == -1 ? QString() : richTextBetween(newValue.text, nc.start, nc.end));
    }
    reconcile(newValue.text);
    return newValue;
}

void RichInputFormatter::reconcile(const QString& text) {
    auto* list = spans();
    if (!list) return;
    if (list->empty()) {
        // A block loaded without spans still keeps what is typed into it.
        if (!text.isEmpty()) list->push_back(richRestyled(RichDataText(), text));
        return;
    }
    int total = 0;
    for (const auto& span : *list)
        total += span.length();
    const int length = static_cast<int>(text.size());
    // Only lengths are compared, which keeps the usual case cheap; getPreviewTextSpan later copies
    // differing text of equal length into the spans.
    if (total == length) return;
    // An input method whose commit differs from its last pre-edit text: the lengths disagree.
    QString current;
    current.reserve(total);
    for (const auto& span : *list)
        current += span.text();
    int prefix = 0;
    const int shorter = std::min(total, length);
    while (prefix < shorter && current[prefix] == text[prefix])
        ++prefix;
    // The suffix may not overlap the prefix. For "aa" becoming "aaa" the prefix is 2 and the
    // suffix must stay 0, giving an insertion at 2; a suffix of 2 would put the range's end before
    // its start. For "abni" becoming "ab你", 2..4 is replaced.
    int suffix = 0;
    while (suffix < shorter - prefix && current[total - 1 - suffix] == text[length - 1 - suffix])
        ++suffix;
    rebuild(prefix, total - suffix, text.mid(prefix, length - suffix - prefix));
}

// Records one change under the next number and returns the caret position after it. Pass reBuild
// as false when the spans already contain the data, as after a load or a commit.
int RichInputFormatter::addVersion(int start, int end, const QString& data, int rollbackStart, int rollbackEnd,
                                   const QString& rollbackData, bool reBuild, bool initial) {
    ++lastVersion;
    RichHistoryText entry;
    entry.version = lastVersion;
    entry.start = start;
    entry.end = end;
    entry.data = data;
    entry.cursorIndex = rollbackEnd;
    entry.rollbackStart = rollbackStart;
    entry.rollbackEnd = rollbackEnd;
    entry.rollbackData = rollbackData;
    entry.initial = initial;
    if (auto c = controller.lock()) entry.oldText = c->text();
    // After an undo the number may be taken. With versions 1 to 5 and two undos, the new change
    // overwrites 4 and the erase below drops 5.
    versions.insert_or_assign(lastVersion, std::move(entry));
    // Entries above lastVersion were stepped back over: the new change replaces them.
    versions.erase(versions.upper_bound(lastVersion), versions.end());
    // Numbers rise by one, so clearing one entry per call is enough: adding version 60 clears the
    // text of 10, and 11 to 60 keep theirs.
    if (auto old = versions.find(lastVersion - kVersionsWithText); old != versions.end()) old->second.oldText.clear();
    // The oldest entries go first, the initial one among them; undo then stops because canUndo
    // finds no entry under the number.
    while (versions.size() > kMaxVersions)
        versions.erase(versions.begin());
    if (reBuild) rebuild(start, end, data);
    refreshToolBar();
    return rollbackEnd;
}

// For start not above end, this holds only for an insertion exactly at spanEnd with an empty span
// next. rebuild then passes on, so the typed text takes the empty span's style.
bool RichInputFormatter::nextStyleMatches(int index, int spanEnd, int start, int end) const {
    const auto* list = spans();
    if (!list || index < 0 || index >= static_cast<int>(list->size())) return false;
    return (*list)[static_cast<std::size_t>(index)].text().isEmpty() && start >= spanEnd && spanEnd >= end;
}

// Replaces start..end in one walk, with d and h as the offsets where the current span begins and
// ends. An edit within one span changes it in place; a wider one collects a new list. With
// differently styled "abc", "def", "ghi", replacing 2..7 by "X" gives "abX", drops "def" and keeps
// "hi".
void RichInputFormatter::rebuild(int start, int end, const QString& data) {
    auto* list = spans();
    if (!list) return;
    auto& spans = *list;
    std::vector<RichDataText> building;
    bool begun = false;
    // Copies the spans before the first affected one, once only; later calls must not overwrite
    // what has been collected.
    auto begin = [&](std::size_t i) {
        if (begun) return;
        begun = true;
        building.assign(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(i));
    };
    std::size_t i = skipKnownSpans && start <= end ? untouchedSpans(spans, start) : 0;
    int d = i > 0 ? spanEnds_[i - 1] : 0;
    // From span i on the walk may merge, drop or change spans: their ends are found again when next needed.
    spanEnds_.resize(i);
    while (i < spans.size()) {
        // Merging comes before the length is taken, so that h covers the joined text.
        if (i + 1 < spans.size() && spans[i].tryMerge(spans[i + 1]))
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(i + 1));
        const RichDataText& span = spans[i];
        const int length = span.length();
        const int h = d + length;
        // Empty spans are dropped, except a sole one, which keeps the block's style, and one right
        // at an insertion point, which may be about to receive the text.
        if (length == 0 && spans.size() > 1 && !(start == end && start == d)) {
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // At a border between two spans the left one is reached first, so inserted text continues
        // the style before it unless an empty span follows.
        if (start >= d && end <= h) {
            if (!nextStyleMatches(static_cast<int>(i) + 1, h, start, end)) {
                QString text = span.text();
                text.replace(start - d, end - start, data);
                spans[i] = richRestyled(span, text);
                return;
            }
        } else if (d <= start && start < h && end > h) {
            begin(i);
            building.push_back(richRestyled(span, span.text().left(start - d) + data));
        } else if (start < d) {
            if (end > h) {
                begin(i);
                spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(i));
                d += length;
                continue;
            }
            if (end >= d) {
                begin(i);
                const QString rest = span.text().mid(end - d);
                if (!rest.isEmpty()) building.push_back(richRestyled(span, rest));
                building.insert(building.end(),
                                std::make_move_iterator(spans.begin() + static_cast<std::ptrdiff_t>(i + 1)),
                                std::make_move_iterator(spans.end()));
                spans = std::move(building);
                return;
            }
        }
        d += length;
        ++i;
    }
}

// The number of leading spans the walk in rebuild would pass without a change for an edit from `start`: those
// that end before it, as far as they neither merge with the next nor are empty.
std::size_t RichInputFormatter::untouchedSpans(const std::vector<RichDataText>& spans, int start) {
    if (spanEnds_.size() > spans.size()) spanEnds_.clear();
    // Ends are found only as far as this edit needs. For differently styled spans of lengths 3, 4
    // and 5 and start 7, the ends 3 and 7 are known and the walk begins at the second span, since
    // an insertion at 7 belongs to it.
    while (spanEnds_.size() < spans.size() && (spanEnds_.empty() || spanEnds_.back() < start)) {
        const std::size_t k = spanEnds_.size();
        const RichDataText& span = spans[k];
        if (span.length() == 0 || (k > 0 && spans[k - 1].sameStyle(span))) break;
        spanEnds_.push_back((k > 0 ? spanEnds_.back() : 0) + span.length());
    }
    if (spanEnds_.empty()) return 0;
    // The last known span may still merge with the one after it: the walk starts there at the latest.
    const auto reached = std::lower_bound(spanEnds_.begin(), spanEnds_.end(), start);
    return std::min(static_cast<std::size_t>(reached - spanEnds_.begin()), spanEnds_.size() - 1);
}

// Leaves lastVersion alone, so numbering continues after a reload, and nothing can be undone until
// an entry is added.
void RichInputFormatter::clearVersion() {
    versions.clear();
}

void RichInputFormatter::refreshToolBar() const {
    ToolBar::refreshTextStyleToolBar();
}

// Checking the controller here matters to applyStep, which uses it without a test of its own.
bool RichInputFormatter::canUndo() const {
    const auto it = versions.find(lastVersion);
    return it != versions.end() && !it->second.initial && !controller.expired();
}

// A higher number exists only after an undo, because addVersion erases everything above the
// version it adds.
bool RichInputFormatter::canRedo() const {
    return versions.contains(lastVersion + 1) && !controller.expired();
}

bool RichInputFormatter::undo() {
    if (!canUndo()) return false;
    const RichHistoryText& entry = versions.at(lastVersion);
    applyStep(entry.rollbackStart, entry.rollbackEnd, entry.rollbackData,
              entry.rollbackStart + static_cast<int>(entry.rollbackData.size()));
    // The entry stays in the map, where redo finds it at lastVersion + 1.
    --lastVersion;
    refreshToolBar();
    return true;
}

bool RichInputFormatter::redo() {
    if (!canRedo()) return false;
    const RichHistoryText& entry = versions.at(lastVersion + 1);
    applyStep(entry.start, entry.end, entry.data, entry.cursorIndex);
    ++lastVersion;
    refreshToolBar();
    return true;
}

// The controller must be alive; undo and redo make sure of it. The same clamped range goes to the
// spans and the text, or their offsets would drift apart.
void RichInputFormatter::applyStep(int start, int end, const QString& data, int caret) {
    auto c = controller.lock();
    const int length = c->textLength();
    start = richClampOffset(start, length);
    end = richClampOffset(end, length);
    rebuild(start, end, data);
    // A run of steps costs what each step changes: the controller puts the whole text together when it is read.
    c->replace({start, end}, data, kit::TextSelection::collapsed(caret));
}

RichEditingController::RichEditingController(std::shared_ptr<RichInputFormatter> formatter, Component* richField)
    : kit::TextEditingController(QString())
    , richField(richField ? richField->weak_from_this() : std::weak_ptr<Component>())
    , formatter(std::move(formatter)) {}

// Loading happens here and not in the constructor, because the weak links need the finished
// shared_ptr. The listener is added after the load, so loading does not trigger changed, and it
// holds the controller weakly, since a strong reference stored in the controller's own listener
// would keep it alive forever.
std::shared_ptr<RichEditingController> RichEditingController::create(std::shared_ptr<RichInputFormatter> formatter,
                                                                     Component* richField, const Value& data) {
    auto controller = std::make_shared<RichEditingController>(std::move(formatter), richField);
    controller->formatter->controller = controller;
    controller->initData(data);
    std::weak_ptr<RichEditingController> weak = controller;
    controller->addListener([weak] {
        if (auto c = weak.lock()) c->changed();
    });
    return controller;
}

void RichEditingController::initData(const Value& data) {
    if (data.isNull()) {
        // The one span of an empty block leaves its style unset until text is typed.
        richData.parseData = RichDataParse{{RichDataText()}};
        richData.parseData.data.front().data = QString();
    } else {
        // Parsing may throw, and does so before the spans, text or history are touched.
        richData.parseData = RichDataParse::fromJson(data);
    }
    // A new text without a selection, as a freshly loaded block has none.
    setValue({.text = richData.parseData.plainText(),
              .selection = kit::TextSelection::collapsed(-1),
              .composing = kit::TextRange::empty()});
    // Old versions and span ends hold offsets into the former text, so both must go with it.
    formatter->clearVersion();
    formatter->forgetSpanEnds();
    std::weak_ptr<RichInputFormatter> weak = formatter;
    // The undo floor is added later, from the text as it is then, and not at all if the formatter
    // or controller has gone.
    base::currentClock().post([weak] {
        auto f = weak.lock();
        auto c = f ? f->controller.lock() : nullptr;
        if (!c) return;
        const QString t = c->text();
        f->addVersion(0, 0, t, 0, 0, t, false, true);
    });
}

// Also writes to the spans: each takes its slice of the text by its present length. With a text of
// 4 and spans of 3 and 3, the second is cut to one character, and the cached ends are dropped
// because lengths may have changed.
kit::InlineSpan RichEditingController::getPreviewTextSpan() {
    const QString& all = text();
    const int length = static_cast<int>(all.size());
    kit::TextSpan root;
    int o = 0;
    for (auto& span : richData.parseData.data) {
        if (span.type == u"text"_s) {
            // The controller's text is authoritative; the spans lend it their styles and lengths.
            const QString part = richTextBetween(all, o, o + span.length());
            if (part != span.text()) {
                span.data = part;
                formatter->forgetSpanEnds();
            }
        }
        root.children.emplace_back(kit::TextSpan{.text = span.text(), .style = span.getTextStyle()});
        o = std::min(o + span.length(), length);
    }
    return root;
}

// An offset of -1 means no selection, as after a load. The toolbar follows only the first selected
// component, and the test of first keeps two expired pointers from counting as a match.
void RichEditingController::changed() {
    AppT* app = app_note_edit();
    if (!app || app->selectComponent.empty() || cursorIndex() == -1) return;
    auto first = app->selectComponent.front().lock();
    if (first && first == richField.lock()) ToolBar::refreshTextStyleToolBar();
}
