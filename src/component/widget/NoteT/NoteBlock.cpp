/*
 * Carries out the note block rules that do not depend on the concrete kind: finding the note,
 * storing sub-blocks, counting and removal. The template in the header calls into these functions.
 * For a removal, canChildBeRemoved() asks refuseLastChild() beforehand, and childRemoved() runs
 * removeWhenEmpty() afterwards.
 */
#include "component/widget/NoteT/NoteBlock.h"

#include "component/widget/NoteT/NoteT.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentView.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

NoteBlockBase* asNoteBlock(Component* component) {
    return dynamic_cast<NoteBlockBase*>(component);
}

NoteTBlock* enclosingNote(Component* component) {
    while (component) {
        if (auto* note = dynamic_cast<NoteTBlock*>(component)) return note;
        component = component->parent.lock().get();
    }
    return nullptr;
}

namespace note_detail {

void setNoteBlocks(Component& block, std::optional<ComponentList>& field, const Value& value) {
    static const descriptor_detail::ChildKind blocks{
        .listType = u"List<NoteBlock>"_s, .elementType = u"NoteBlock"_s, .accepts = [](const Component& c) {
            return dynamic_cast<const NoteBlockBase*>(&c) != nullptr;
        }};
    descriptor_detail::setChildren(block, note_keys::outlineBlock, field, value, blocks);
}

// The search starts at the parent, so a note does not count itself. Unset totals start from 0: a
// first block with a text length of 12 gives blockNumber 1 and wordsNumber 12.
void countIntoNote(Component& block, std::optional<int> textLength) {
    NoteTBlock* note = enclosingNote(block.parent.lock().get());
    if (!note) return;
    note->blockNumber = note->blockNumber.value_or(0) + 1;
    if (textLength) note->wordsNumber = note->wordsNumber.value_or(0) + *textLength;
}

kit::WidgetRef blockView(Component& block, const kit::KeyRef& key) {
    return kit::make<ComponentView>({.key = key, .component = block.weak_from_this()});
}

// While the block has sub-blocks, a sole content child is refused, but one of two may go; a child
// from another slot is not held back.
QString refuseLastChild(Component& block, Component* child, const QString& refusal) {
    if (!child || child->parentKey != note_keys::children) return {};
    const ComponentList* children = block.slotList(note_keys::children);
    if (!children || children->size() != 1) return {};
    auto* self = asNoteBlock(&block);
    return self && self->hasOutlineBlock() ? refusal : QString();
}

void removeWhenEmpty(Component& block) {
    // Holds the block alive to the end of the function, so that it outlives its own removal.
    auto keep = block.shared_from_this();
    block.update();
    const ComponentList* children = block.slotList(note_keys::children);
    auto* self = asNoteBlock(&block);
    if ((children && !children->empty()) || (self && self->hasOutlineBlock())) return;
    // The parent and the app are looked up while the block is still in place, before its removal.
    auto parent = block.parent.lock();
    AppT* app = componentGetApp(&block);
    delComponent(app, &block);
    if (parent) parent->update();
}

} // namespace note_detail
