/*
 * Binds the list of a quotation's blocks to its document key and builds their views into a QuoteM
 * inside the note block frame.
 */
#include "component/widget/NoteT/QuoteT.h"

#include "component/middleWidget/NoteM/NoteBlockFrame.h"
#include "component/middleWidget/NoteM/QuoteM.h"

using namespace Qt::Literals::StringLiterals;

QuoteTBlock::QuoteTBlock()
    : NoteBlock(u"引言块"_s, u"QuoteT"_s, note_keys::children) {}

KeyTable<QuoteTBlock> QuoteTBlock::describe() {
    return withOutline(KeyTable<QuoteTBlock>().alias().listSlot(note_keys::children, &QuoteTBlock::children,
                                                                key_flag::standard | key_flag::emptyAsNull));
}

QString QuoteTBlock::lastChildRefusal() {
    // The text says that the quotation has nested child blocks and the operation is not allowed.
    return u"引言块存在层级子块，不允许进行本项操作"_s;
}

kit::WidgetRef QuoteTBlock::build() {
    return noteBlockFrame(*this, kit::make<QuoteM>({.children = noteChildViews(*this, children)}));
}
