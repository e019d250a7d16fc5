/*
 * Binds a divider's thickness, fade flag and colour to document keys, and passes the three to a
 * NoteLineM inside the common note block frame.
 */
#include "component/widget/NoteT/NoteLineT.h"

#include "component/middleWidget/NoteM/NoteBlockFrame.h"
#include "component/middleWidget/NoteM/NoteLineM.h"
#include "component/widget/NoteT/NoteCodecs.h"

using namespace Qt::Literals::StringLiterals;

NoteLineTBlock::NoteLineTBlock()
    : NoteBlock(u"分割线块"_s, u"NoteLineT"_s, QString()) {}

KeyTable<NoteLineTBlock> NoteLineTBlock::describe() {
    // Through NoteDoubleCodec a script may clear the thickness with null, but a value that is not
    // a double throws.
    return withOutline(KeyTable<NoteLineTBlock>()
                           .alias()
                           .prop<NoteDoubleCodec>(u"thickness"_s, &NoteLineTBlock::thickness)
                           .prop(u"isFade"_s, &NoteLineTBlock::isFade)
                           .prop(u"colors"_s, &NoteLineTBlock::colors));
}

kit::WidgetRef NoteLineTBlock::build() {
    return noteBlockFrame(*this, kit::make<NoteLineM>({.thickness = thickness, .isFade = isFade, .colors = colors}));
}
