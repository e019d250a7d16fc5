/*
 * Describes a to-do block of a note, with content blocks and a check flag, and builds it inside
 * the common block frame.
 */
#include "component/widget/NoteT/NoteCheckBoxT.h"

#include "component/middleWidget/NoteM/NoteBlockFrame.h"
#include "component/middleWidget/NoteM/NoteCheckBoxM.h"

using namespace Qt::Literals::StringLiterals;

NoteCheckBoxTBlock::NoteCheckBoxTBlock()
    : NoteBlock(u"待办块"_s, u"NoteCheckBoxT"_s, note_keys::children) {}

// withOutline() wraps the finished table so that the sub-block key comes last, after check.
KeyTable<NoteCheckBoxTBlock> NoteCheckBoxTBlock::describe() {
    return withOutline(
        KeyTable<NoteCheckBoxTBlock>()
            .alias()
            .listSlot(note_keys::children, &NoteCheckBoxTBlock::children, key_flag::standard | key_flag::emptyAsNull)
            .prop(u"check"_s, &NoteCheckBoxTBlock::check));
}

// The text must stay non-empty: an empty one would switch off both the refusal and the
// self-removal.
QString NoteCheckBoxTBlock::lastChildRefusal() {
    return u"待办块存在层级子块，不允许进行本项操作"_s;
}

// An unset check is shown as not checked.
kit::WidgetRef NoteCheckBoxTBlock::build() {
    return noteBlockFrame(*this, kit::make<NoteCheckBoxM>({.children = noteChildViews(*this, children),
                                                           .block = weak_from_this(),
                                                           .check = check.value_or(false)}));
}
