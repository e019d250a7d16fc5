#pragma once
// The note root: its top-level blocks, its identity and times, and the counters recomputed on every write.
#include "component/widget/NoteT/NoteBlock.h"

namespace kit {
class ScrollController;
}

class NoteTBlock final : public NoteBlock<NoteTBlock> {
public:
    NoteTBlock();

    std::optional<ComponentList> children;
    std::optional<std::int64_t> createTime;
    std::optional<std::int64_t> lastEditTime;
    std::optional<QString> uuid;
    std::optional<std::int64_t> wordsNumber;
    std::optional<std::int64_t> blockNumber;
    // Run-time state of the view, neither written nor copied.
    std::optional<bool> editMode;
    std::shared_ptr<kit::ScrollController> scrollState;

    static KeyTable<NoteTBlock> describe();
    // Recounts the note and gives a trimmed copy of plain JSON values.
    base::Value toJson() const override;
    kit::WidgetRef build() override;
    // A new view on every call: the note rebuilds with whatever holds it.
    kit::WidgetRef builder() override;
};
