/*
 * Binds a picture's source and width to document keys and builds its view, a NoteImageM inside the
 * common note block frame.
 */
#include "component/widget/NoteT/NoteImageT.h"

#include "component/middleWidget/NoteM/NoteBlockFrame.h"
#include "component/middleWidget/NoteM/NoteImageM.h"
#include "component/widget/NoteT/NoteCodecs.h"

using namespace Qt::Literals::StringLiterals;

NoteImageTBlock::NoteImageTBlock()
    : NoteBlock(u"图像块"_s, u"NoteImageT"_s, QString()) {}

KeyTable<NoteImageTBlock> NoteImageTBlock::describe() {
    return withOutline(KeyTable<NoteImageTBlock>()
                           .alias()
                           .prop(u"image"_s, &NoteImageTBlock::image)
                           .prop(u"imageUrl"_s, &NoteImageTBlock::imageUrl)
                           .prop<NoteDoubleCodec>(u"widthFactor"_s, &NoteImageTBlock::widthFactor));
}

kit::WidgetRef NoteImageTBlock::build() {
    // The view gets the block itself as well as the width. shared_from_this needs a shared_ptr to
    // own the block already, and throws std::bad_weak_ptr otherwise.
    return noteBlockFrame(
        *this, kit::make<NoteImageM>({.widthFactor = widthFactor,
                                      .block = std::static_pointer_cast<NoteImageTBlock>(shared_from_this())}));
}
