#pragma once
// The frame every note block shows in: press selection, the drop target of block drag and drop, the expand toggle
// and the indented column of the block's sub-blocks.
#include "engine/Component.h"
#include "kit/widgets/Framework.h"

class AppT;
class NoteBlockBase;

// The note editor's application, made without pages at first use.
AppT* noteAppNoteEdit();

kit::WidgetRef noteBlockFrame(NoteBlockBase& block, kit::WidgetRef content);
// The builder() views of a block's content blocks; the design placeholder where there are none.
std::vector<kit::WidgetRef> noteChildViews(Component& block, const std::optional<ComponentList>& children);
// Makes the component the only selection of its application.
void noteComponentSelect(Component* component);
// Selects a block after a press; a rich-text block also takes the keyboard focus, any other drops it.
void noteBlockSelect(Component* block);
// What a dragged block shows under the pointer: the frame of a copy of it, made through the block's JSON.
kit::WidgetRef noteBlockDragPreview(Component& block, double width);
// Moves the dragged block above or below the drop target; false when there is no target.
bool noteBlockDrop();

struct NoteFrameStatics {
    // Microseconds since the epoch of the last press a block recorded.
    static std::int64_t lastPointerDownTime;
    static constexpr std::int64_t kPressIntervalUs = 200'000;
    static constexpr double kTapSlop = 3;
};
