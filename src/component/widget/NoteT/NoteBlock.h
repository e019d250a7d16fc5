#pragma once
// The layer that makes the seven note descriptors note blocks: every block holds sub-blocks under "outlineBlock"
// with an expansion flag, counts itself into its note while the note is written, keeps the view of its first
// builder() call, and answers the note editor's removal rules.
#include "engine/Descriptor.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

class NoteTBlock;

namespace note_keys {
inline const QString outlineBlock = QStringLiteral("outlineBlock");
inline const QString children = QStringLiteral("children");
} // namespace note_keys

class NoteBlockBase {
public:
    virtual ~NoteBlockBase() = default;

    bool isExpand = true;
    kit::Color highlightColor{0};
    kit::KeyRef blockKey = kit::uniqueKey();
    // The key of the frame's row, whose box places the insertion line.
    kit::KeyRef rowKey = kit::GlobalKey<>::create();
    // Sub-blocks in display order; every element is a note block.
    std::optional<ComponentList> outlineBlock;
    kit::WidgetRef cachedView;
    // Global position of the last press the block frame recorded on this block.
    std::optional<kit::Offset> lastPointerDown;

    bool hasOutlineBlock() const { return outlineBlock && !outlineBlock->empty(); }
    virtual Component& blockComponent() = 0;
    // Whether the kind has a content slot of its own ("children").
    virtual bool hasChildAndNotOutlineBlock() const = 0;
};

// The block of a component, or null for any other component.
NoteBlockBase* asNoteBlock(Component* component);
// The nearest note root at or above the component, climbing its parents.
NoteTBlock* enclosingNote(Component* component);

namespace note_detail {
// Stores a list of note blocks into the sub-blocks of `block` through the checked slot path.
void setNoteBlocks(Component& block, std::optional<ComponentList>& field, const base::Value& value);
// Counts a block (and its text length) into the note that holds it; a block outside any note counts nowhere.
void countIntoNote(Component& block, std::optional<int> textLength);
// The removal rule of the list, to-do and quote blocks: "" allows.
QString refuseLastChild(Component& block, Component* child, const QString& refusal);
// A container emptied of its content and without sub-blocks removes itself.
void removeWhenEmpty(Component& block);
// The block's status-stream view under its key.
kit::WidgetRef blockView(Component& block, const kit::KeyRef& key);
} // namespace note_detail

template <typename Self> class NoteBlock : public Descriptor<Self>, public NoteBlockBase {
public:
    using Descriptor<Self>::Descriptor;

    Component& blockComponent() override { return *this; }

    // "outlineBlock" goes last in every kind's table, also in the tables of the slots.
    static KeyTable<Self> withOutline(KeyTable<Self>&& table) {
        return std::move(table).listSlot(note_keys::outlineBlock, &Self::outlineBlock,
                                         key_flag::standard | key_flag::emptyAsNull);
    }

    QString defaultChildKey() const override {
        const QString own = Component::defaultChildKey();
        return own.isEmpty() ? note_keys::outlineBlock : own;
    }

    bool hasChildAndNotOutlineBlock() const override {
        for (const auto& [key, type] : this->getKeyValueType(ComponentKeyType::widget))
            if (key != note_keys::outlineBlock) return true;
        return false;
    }

    // Sub-blocks are set without a rebuild, unlike every other key.
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override {
        if (key == note_keys::outlineBlock) {
            note_detail::setNoteBlocks(*this, outlineBlock, value);
            return;
        }
        Descriptor<Self>::setValue(key, value, trigger);
    }

    base::Value toJson() const override {
        auto& self = const_cast<Self&>(static_cast<const Self&>(*this));
        note_detail::countIntoNote(self, self.countedTextLength());
        return Descriptor<Self>::toJson();
    }

    // The text length a block adds to its note's word count; none for blocks without text.
    std::optional<int> countedTextLength() const { return std::nullopt; }

    QString canChildBeRemoved(Component* child) override {
        const QString refusal = Self::lastChildRefusal();
        return refusal.isEmpty() ? QString() : note_detail::refuseLastChild(*this, child, refusal);
    }

    void childRemoved() override {
        if (Self::lastChildRefusal().isEmpty()) return this->update();
        note_detail::removeWhenEmpty(*this);
    }

    // Kinds whose last child may not go while they have sub-blocks name the refusal.
    static QString lastChildRefusal() { return {}; }

    // The same view for every call, so that a block does not rebuild with its parent.
    kit::WidgetRef builder() override {
        if (!cachedView) cachedView = note_detail::blockView(*this, blockKey);
        return cachedView;
    }
};
