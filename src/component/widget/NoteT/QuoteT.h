#pragma once
// A quotation: its content blocks beside a bar.
#include "component/widget/NoteT/NoteBlock.h"

class QuoteTBlock final : public NoteBlock<QuoteTBlock> {
public:
    QuoteTBlock();
    std::optional<ComponentList> children;
    static KeyTable<QuoteTBlock> describe();
    static QString lastChildRefusal();
    kit::WidgetRef build() override;
};
