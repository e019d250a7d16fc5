/*
 * Describes the root of a note, writes it out and builds its view. The view receives the views of
 * the top-level blocks and a shared pointer to the note itself, so the note must already be owned
 * by a shared_ptr.
 */
#include "component/widget/NoteT/NoteT.h"

#include "component/middleWidget/NoteM/NoteBlockFrame.h"
#include "component/middleWidget/NoteM/NoteM.h"
#include "component/widget/NoteT/NoteCodecs.h"
#include "engine/ComponentTree.h"
#include "engine/ConfigData.h"

using namespace Qt::Literals::StringLiterals;

NoteTBlock::NoteTBlock()
    : NoteBlock(u"笔记"_s, u"NoteT"_s, note_keys::children) {}

KeyTable<NoteTBlock> NoteTBlock::describe() {
    const unsigned listFlags = key_flag::standard | key_flag::emptyAsNull;
    return withOutline(KeyTable<NoteTBlock>()
                           .alias()
                           .listSlot(note_keys::children, &NoteTBlock::children, listFlags)
                           .prop<NoteIntCodec>(u"createTime"_s, &NoteTBlock::createTime)
                           .prop<NoteIntCodec>(u"lastEditTime"_s, &NoteTBlock::lastEditTime)
                           .prop(u"uuid"_s, &NoteTBlock::uuid)
                           .prop<NoteIntCodec>(u"wordsNumber"_s, &NoteTBlock::wordsNumber)
                           .prop<NoteIntCodec>(u"blockNumber"_s, &NoteTBlock::blockNumber));
}

base::Value NoteTBlock::toJson() const {
    // The counters are zeroed before Descriptor::toJson runs, so that a recount does not start
    // from the last write's totals. This const method therefore changes the note: do not call it
    // on a const object or from two threads at once.
    auto& self = const_cast<NoteTBlock&>(*this);
    self.wordsNumber = 0;
    self.blockNumber = 0;
    return ConfigDataDynamic::toJson(appTrim(Descriptor::toJson()));
}

kit::WidgetRef NoteTBlock::build() {
    return noteBlockFrame(*this, kit::make<NoteM>({.children = noteChildViews(*this, children),
                                                   .note = std::static_pointer_cast<NoteTBlock>(shared_from_this())}));
}

kit::WidgetRef NoteTBlock::builder() {
    return note_detail::blockView(*this, blockKey);
}
