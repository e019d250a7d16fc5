#pragma once
// A to-do item: its content blocks after a check box.
#include "component/widget/NoteT/NoteBlock.h"

class NoteCheckBoxTBlock final : public NoteBlock<NoteCheckBoxTBlock> {
public:
    NoteCheckBoxTBlock();
    std::optional<ComponentList> children;
    std::optional<bool> check = false;
    static KeyTable<NoteCheckBoxTBlock> describe();
    static QString lastChildRefusal();
    kit::WidgetRef build() override;
};
