/*
 * Holds a divider's settings with their starting values; the fields stay optional, so a default
 * can be replaced by null.
 */
#pragma once
// A divider line.
#include "component/widget/NoteT/NoteBlock.h"

class NoteLineTBlock final : public NoteBlock<NoteLineTBlock> {
public:
    NoteLineTBlock();
    std::optional<double> thickness = 1.0;
    std::optional<bool> isFade = true;
    std::optional<kit::Color> colors = kit::Color{0xFF000000};
    static KeyTable<NoteLineTBlock> describe();
    kit::WidgetRef build() override;
};
