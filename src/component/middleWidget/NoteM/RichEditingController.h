#pragma once
// The controller of a rich-text block: the kit's editing controller over the block's span list, the input
// formatter that keeps the spans in step with every edit, and the numbered edit history it records.
#include "component/middleWidget/NoteM/RichData.h"
#include "kit/text/TextEditing.h"
#include "kit/text/TextSpan.h"

#include <map>
#include <memory>

class Component;
class RichEditingController;

class RichHistory {
public:
    virtual ~RichHistory() = default;
};

// One change: `start`..`end` of the text before it became `data`; the inverse puts `rollbackData` in place of
// `rollbackStart`..`rollbackEnd` of the text after it.
class RichHistoryText final : public RichHistory {
public:
    int version = 0;
    int start = 0;
    int end = 0;
    QString data;
    int cursorIndex = 0;
    int rollbackStart = 0;
    int rollbackEnd = 0;
    QString rollbackData;
    // Kept for the newest entries only; older ones drop it to bound the history's memory.
    QString oldText;
    // The entry recorded after a load: the floor that undo does not pass.
    bool initial = false;

    base::Value toJson() const;
};

class RichInputFormatter : public std::enable_shared_from_this<RichInputFormatter> {
public:
    // The history keeps at most this many entries, and the whole text only in the newest few.
    static constexpr std::size_t kMaxVersions = 1000;
    static constexpr int kVersionsWithText = 50;

    std::map<int, RichHistoryText> versions;
    std::weak_ptr<RichEditingController> controller;
    int lastVersion = 0;
    int composeFrom = 0;
    int composeTo = 0;
    QString composeReplacedText;
    int composingStart = 0;
    int composingEnd = 0;

    // Returns the new value unchanged: only the spans and the history follow it.
    kit::TextEditingValue formatEditUpdate(const kit::TextEditingValue& oldValue,
                                           const kit::TextEditingValue& newValue);
    // The formatter as the kit's editable text takes it; it does nothing once this formatter is gone.
    kit::TextInputFormatter inputFormatter();

    int addVersion(int start, int end, const QString& data, int rollbackStart, int rollbackEnd,
                   const QString& rollbackData, bool reBuild = true, bool initial = false);
    void rebuild(int start, int end, const QString& data);
    bool nextStyleMatches(int index, int spanEnd, int start, int end) const;
    void clearVersion();

    // The controller calls this when it puts other spans in place: the ends found so far no longer hold.
    void forgetSpanEnds() { spanEnds_.clear(); }
    // Off, every rebuild walks from the first span, as the known ends must not change what it does.
    bool skipKnownSpans = true;

    bool canUndo() const;
    bool canRedo() const;
    // Step back through the entry at lastVersion, or forward through the next one; false when there is none.
    bool undo();
    bool redo();

private:
    std::vector<RichDataText>* spans() const;
    // Where the edit rules left the spans out of step with the text, the differing middle is replaced.
    void reconcile(const QString& text);
    void refreshToolBar() const;
    void applyStep(int start, int end, const QString& data, int caret);
    std::size_t untouchedSpans(const std::vector<RichDataText>& spans, int start);

    // The ends of the leading spans that a rebuild passes without merging or dropping any: none is empty and no
    // two neighbours share a style. It lets a rebuild start at the span an edit reaches, not at the first.
    std::vector<int> spanEnds_;
};

class RichEditingController final : public kit::TextEditingController,
                                    public std::enable_shared_from_this<RichEditingController> {
public:
    // Made through create(), which loads `data` and starts listening.
    RichEditingController(std::shared_ptr<RichInputFormatter> formatter, Component* richField);
    static std::shared_ptr<RichEditingController> create(std::shared_ptr<RichInputFormatter> formatter,
                                                         Component* richField, const base::Value& data);

    std::weak_ptr<Component> richField;
    RichData richData;
    std::shared_ptr<RichInputFormatter> formatter;

    int cursorIndex() const { return selection().extentOffset; }
    // Raises ComponentTypeError for data that is not a list of span maps.
    void initData(const base::Value& data);
    kit::InlineSpan getPreviewTextSpan();

private:
    void changed();
};
