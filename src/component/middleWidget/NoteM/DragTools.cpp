/*
 * Turns a pointer position over a block's row into a drop target and draws the matching insertion
 * line. The drag state and the line's position are static, so there is one drag and one recorded
 * line position for the whole program. showDragInserLine records the target first, then withdraws
 * it if the place is refused, and redraws only when the position changes. The line lives in the
 * toast layer and is closed through its group key.
 */
#include "component/middleWidget/NoteM/DragTools.h"

#include "component/middleWidget/NoteM/RichEditingController.h"
#include "component/widget/NoteT/NoteBlock.h"
#include "component/widget/NoteT/RichFieldT.h"
#include "engine/VarnToast.h"
#include "kit/popup/AttachedLayout.h"
#include "kit/popup/ToastService.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Layout.h"

#include <QtCore/QDebug>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

std::weak_ptr<Component> NoteDragState::dragBlock;
std::weak_ptr<Component> NoteDragState::dropTarget;
std::optional<bool> NoteDragState::dropAbove;
std::optional<kit::Offset> DragTools::showOffset;

namespace {

const QString kDragToolsLineKey = u"dragToolsDragInserLine"_s;
const QString kDragToolsCancelKey = u"dragToolsCacel"_s;

// A bar that ignores the pointer, as wide as the block's row.
kit::WidgetRef dragToolsLine(double width) {
    return kit::make<kit::IgnorePointer>(
        {.child = kit::make<kit::Container>(
             {.width = width,
              .height = 5,
              .decoration = kit::BoxDecoration{.color = kit::Color(0xFFFF5252),
                                               .borderRadius = kit::BorderRadius::circular(10)}})});
}

// The dragged block itself or a block anywhere below it.
bool dragToolsInsideDragged(Component* block, Component* dragged) {
    // Climbs from the block through its parents; reaching the top without meeting the dragged
    // block means the drop is outside it.
    for (Component* c = block; c; c = c->parent.lock().get())
        if (c == dragged) return true;
    return false;
}

// The block's display name and, for a paragraph, the text it holds now.
QString dragToolsBlockLabel(Component* block) {
    const auto* rich = dynamic_cast<RichFieldTBlock*>(block);
    return block->componentName + u" "_s + (rich && rich->controller ? rich->controller->text() : QString());
}

} // namespace

void DragTools::showDragInserLine(Component* block, kit::RenderBox* box, kit::Offset local) {
    auto dragged = NoteDragState::dragBlock.lock();
    if (!dragged || !block || !box) return;
    const kit::Size size = box->size();
    const kit::Offset topLeft = box->localToGlobal({0, 0});
    kit::Offset position;
    // For a row 40 high whose top is at 100, a local dy of 25 puts the line at 140, below the
    // block; exactly 20 still counts as above and gives 100. NaN counts as below.
    if (std::isnan(local.dy) || local.dy > size.height / 2) {
        position = {topLeft.dx, topLeft.dy + size.height};
        NoteDragState::dropAbove = false;
        NoteDragState::dropTarget = block->weak_from_this();
        qInfo().noquote() << u"拖到["_s + dragToolsBlockLabel(block) + u"]的下部"_s;
        if (auto* nb = asNoteBlock(block); nb && nb->hasOutlineBlock() && nb->isExpand) {
            removeInserLine();
            NoteDragState::dropTarget.reset();
            // A refusal clears dropTarget but leaves dropAbove set, so dropAbove means something
            // only while dropTarget is alive.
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
    // The target may have changed although the line has not: the bottom of one row and the top of
    // the next can be the same point. That is why the state is written before this return.
    if (showOffset && *showOffset == position) return;
    // Must come before the assignment below, since it resets showOffset.
    removeInserLine();
    showOffset = position;
    // Copied so that the builder does not depend on the box when it runs.
    const double width = size.width;
    showAttachedWidget([width] { return dragToolsLine(width); }, position);
}

std::function<void()> DragTools::showAttachedWidget(std::function<kit::WidgetRef()> builder, kit::Offset at) {
    // The toast layer's "right" extent starts the view at the point and turns it back only where there is no room.
    return VarnToast::showAttachedAt([builder = std::move(builder)](const VarnToast::CloseFunc&) { return builder(); },
                                     at,
                                     {.groupKey = kDragToolsLineKey,
                                      .preferDirection = kit::PreferDirection::bottomRight,
                                      .closeOnClick = true,
                                      .keptAcrossPages = false});
}

void DragTools::removeInserLine() {
    // Forgetting the position lets the next call draw again at the same point. The drop target is
    // left alone.
    showOffset.reset();
    kit::ToastService::instance().closeGroup(kDragToolsLineKey);
}

void DragTools::removeCacel() {
    kit::ToastService::instance().closeGroup(kDragToolsCancelKey);
}
