/*
 * Describes a list block of a note and builds its content inside the common block frame.
 */
#include "component/widget/NoteT/ListT.h"

#include "component/middleWidget/NoteM/ListM.h"
#include "component/middleWidget/NoteM/NoteBlockFrame.h"

using namespace Qt::Literals::StringLiterals;

ListTBlock::ListTBlock()
    : NoteBlock(u"列表块"_s, u"ListT"_s, note_keys::children) {}

KeyTable<ListTBlock> ListTBlock::describe() {
    return withOutline(KeyTable<ListTBlock>().alias().listSlot(note_keys::children, &ListTBlock::children,
                                                               key_flag::standard | key_flag::emptyAsNull));
}

// A non-empty text turns on both removal rules in NoteBlock: refusing the last child and
// self-removal when empty.
QString ListTBlock::lastChildRefusal() {
    return u"列表块存在层级子块，不允许进行本项操作"_s;
}

kit::WidgetRef ListTBlock::build() {
    return noteBlockFrame(*this, kit::make<ListM>({.children = noteChildViews(*this, children)}));
}
