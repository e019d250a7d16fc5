#pragma once
// The paragraph block of a note: its styled text lives in the block's controller and formatter.
#include "component/widget/NoteT/NoteBlock.h"
#include "kit/text/TextStyle.h"

class RichEditingController;
class RichInputFormatter;
namespace kit {
class FocusNode;
}

class RichFieldTBlock final : public NoteBlock<RichFieldTBlock> {
public:
    RichFieldTBlock();
    ~RichFieldTBlock() override;

    std::optional<kit::TextAlign> textAlign;
    std::shared_ptr<RichEditingController> controller;
    std::shared_ptr<RichInputFormatter> formatter;
    std::shared_ptr<kit::FocusNode> focusNode;
    std::optional<bool> readOnly = false;
    std::optional<bool> enabled;
    // The span list last given when made, read or set; the current spans live in the controller.
    base::Value data;

    static KeyTable<RichFieldTBlock> describe();
    // Loads `data` into the controller (the copy that fromJson with clone makes).
    void afterConstruct();

    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    base::Value toJson() const override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    ExtendedMethodList getExtendedMethodList() override;
    kit::WidgetRef build() override;

    std::optional<int> countedTextLength() const;
    // The script methods.
    void select(int start = 0, int end = -1);
    void requestFocus();
    base::Value getOffset() const;
    // The controller's current spans as span maps.
    base::Value currentSpans() const;
};
