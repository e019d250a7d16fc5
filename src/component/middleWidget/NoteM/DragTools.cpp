#include "component/middleWidget/NoteM/DragTools.h"

#include "component/widget/NoteT/NoteBlock.h"
#include "engine/ComponentTree.h"
#include "kit/navigation/Overlay.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Layout.h"

#include <QtCore/QDebug>

#include <cmath>
#include <map>

using namespace Qt::Literals::StringLiterals;

std::weak_ptr<Component> NoteDragState::dragBlock;
std::weak_ptr<Component> NoteDragState::dropTarget;
std::optional<bool> NoteDragState::dropAbove;
std::optional<kit::Offset> DragTools::showOffset;

namespace {

std::map<QString, std::vector<std::weak_ptr<kit::OverlayEntry>>>& dragToolsEntries() {
    static std::map<QString, std::vector<std::weak_ptr<kit::OverlayEntry>>> entries;
    return entries;
}

const QString kDragToolsLineKey = u"dragToolsDragInserLine"_s;
const QString kDragToolsCancelKey = u"dragToolsCacel"_s;

void removeDragToolsEntries(const QString& key) {
    auto& entries = dragToolsEntries()[key];
    for (const auto& weak : entries)
        if (auto entry = weak.lock()) entry->remove();
    entries.clear();
}

// The entry stays alive as long as its overlay holds it.
void dragToolsShowLine(kit::BuildContext* context, kit::Offset at, double width) {
    kit::OverlayState* overlay = context ? kit::Overlay::maybeOf(*context, true) : nullptr;
    if (!overlay) return;
    auto entry = kit::OverlayEntry::create({.builder = [at, width](kit::BuildContext&) {
        return kit::make<kit::Stack>(
            {.children = {kit::make<kit::Positioned>(
                 {.left = at.dx,
                  .top = at.dy,
                  .child = kit::make<kit::IgnorePointer>(
                      {.child = kit::make<kit::Container>(
                           {.width = width,
                            .height = 5,
                            .decoration = kit::BoxDecoration{.color = kit::Color(0xFFFF5252),
                                                             .borderRadius = kit::BorderRadius::circular(10)}})})})}});
    }});
    overlay->insert(entry);
    dragToolsEntries()[kDragToolsLineKey].push_back(entry);
}

// The dragged block itself or a block anywhere below it.
bool dragToolsInsideDragged(Component* block, Component* dragged) {
    for (Component* c = block; c; c = c->parent.lock().get())
        if (c == dragged) return true;
    return false;
}

QString dragToolsBlockLabel(Component* block) {
    return block->componentName + u" "_s + componentGetShowName(block);
}

} // namespace

void DragTools::showDragInserLine(Component* block, kit::RenderBox* box, kit::Offset local,
                                  kit::BuildContext* context) {
    auto dragged = NoteDragState::dragBlock.lock();
    if (!dragged || !block || !box) return;
    const kit::Size size = box->size();
    const kit::Offset topLeft = box->localToGlobal({0, 0});
    kit::Offset position;
    if (std::isnan(local.dy) || local.dy > size.height / 2) {
        position = {topLeft.dx, topLeft.dy + size.height};
        NoteDragState::dropAbove = false;
        NoteDragState::dropTarget = block->weak_from_this();
        // Block ids only: the log must not carry what the user wrote.
        qInfo().noquote() << u"拖到["_s + dragToolsBlockLabel(block) + u"]的下部"_s;
        if (auto* nb = asNoteBlock(block); nb && nb->hasOutlineBlock() && nb->isExpand) {
            removeInserLine();
            NoteDragState::dropTarget.reset();
            return;
        }
    } else {
        position = topLeft;
        NoteDragState::dropAbove = true;
        NoteDragState::dropTarget = block->weak_from_this();
        qInfo().noquote() << u"拖到["_s + dragToolsBlockLabel(block) + u"]的上部"_s;
    }
    if (dragToolsInsideDragged(block, dragged.get())) {
        removeInserLine();
        NoteDragState::dropTarget.reset();
        return;
    }
    if (showOffset && *showOffset == position) return;
    removeInserLine();
    showOffset = position;
    dragToolsShowLine(context, position, size.width);
}

void DragTools::removeInserLine() {
    showOffset.reset();
    removeDragToolsEntries(kDragToolsLineKey);
}

void DragTools::removeCacel() {
    removeDragToolsEntries(kDragToolsCancelKey);
}
