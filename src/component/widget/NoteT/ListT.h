#pragma once
// A list item: its content blocks after a bullet.
#include "component/widget/NoteT/NoteBlock.h"

class ListTBlock final : public NoteBlock<ListTBlock> {
public:
    ListTBlock();
    std::optional<ComponentList> children;
    static KeyTable<ListTBlock> describe();
    static QString lastChildRefusal();
    kit::WidgetRef build() override;
};
