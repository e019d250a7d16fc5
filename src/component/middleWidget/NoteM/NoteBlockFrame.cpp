/*
 * Wraps a note block's view in its frame and carries out what the user does there: select by
 * press, fold sub-blocks, and move a block by dropping it on another. Press handling runs from
 * framePressed to frameReleased, which posts the selection to the clock instead of making it
 * inside the pointer event. Dragging passes its state through NoteDragState: the handle sets the
 * dragged block, the drop target sets the target, and noteBlockDrop reads both, so it must run
 * before either is reset. Callbacks hold blocks weakly and lock them again when they run.
 */
#include "component/middleWidget/NoteM/NoteBlockFrame.h"

#include "component/middleWidget/NoteM/BlockContainer.h"
#include "component/middleWidget/NoteM/DragTools.h"
#include "component/widget/NoteT/NoteBlock.h"
#include "component/widget/NoteT/NoteT.h"
#include "component/widget/NoteT/RichFieldT.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"
#include "kit/focus/Focus.h"
#include "kit/material/Buttons.h"
#include "kit/material/Material.h"
#include "kit/widgets/AnimatedSwitcher.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/DragAndDrop.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Icon.h"

#include "base/Clock.h"

#include <QtCore/QDebug>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// Half of the minimum, so that `now - lastPointerDownTime` cannot overflow for a present-day clock
// value, while the difference still far exceeds the press interval. The first press is therefore
// recorded.
std::int64_t NoteFrameStatics::lastPointerDownTime = std::numeric_limits<std::int64_t>::min() / 2;

namespace {

constexpr char32_t kDragHandleIcon = 0xe945;    // drag_indicator
constexpr char32_t kEmptyCheckBoxIcon = 0xe835; // check_box_outline_blank
constexpr char32_t kChevronDownIcon = 0xe313;   // keyboard_arrow_down
constexpr char32_t kChevronUpIcon = 0xe316;     // keyboard_arrow_up

// The press handler is empty: the button gives only the look, and a drag comes from the Draggable
// that frameDragHandle puts around it.
kit::WidgetRef frameIconButton(char32_t icon) {
    return kit::make<kit::SizedBox>(
        {.width = 20,
         .height = 20,
         .child = kit::make<kit::IconButton>({.iconSize = 20,
                                              .padding = kit::EdgeInsets::zero(),
                                              .splashRadius = 2,
                                              .onPressed = [] {},
                                              .icon = kit::make<kit::Icon>({.icon = kit::IconData::material(icon)})})});
}

// Null when the key is not a global key, when nothing is mounted under it, or when its render
// object is no box. Callers have to handle null, since a row can be gone while a drag still runs.
kit::RenderBox* frameRowBoxOf(const kit::KeyRef& key) {
    auto* global = dynamic_cast<const kit::GlobalKeyBase*>(key.get());
    kit::BuildContext* context = global ? global->currentContext() : nullptr;
    return context ? dynamic_cast<kit::RenderBox*>(context->findRenderObject()) : nullptr;
}

// The drag data must hold exactly a `std::weak_ptr<Component>`, the type frameDragHandle passes
// in. The pointer form of any_cast gives null for other types instead of throwing, so foreign
// data, an expired block and a component that is no note block all come out as null.
std::shared_ptr<Component> frameDraggedBlock(const std::any& data) {
    const auto* weak = std::any_cast<std::weak_ptr<Component>>(&data);
    auto c = weak ? weak->lock() : nullptr;
    return c && asNoteBlock(c.get()) ? c : nullptr;
}

// The frame of a detached copy of the block, serialised inside a note of its own.
} // namespace

// The block goes into a temporary note so that the JSON can be parsed back as a NoteTBlock, whose
// first child is then the copy. The view under the pointer is thus built from separate objects,
// not from the block still shown in the page. An empty box results when parsing gives no note or a
// note without children.
kit::WidgetRef noteBlockDragPreview(Component& block, double width) {
    auto note = std::make_shared<NoteTBlock>();
    note->children = ComponentList{block.shared_from_this()};
    const base::Value json = note->toJson();
    auto copy = std::dynamic_pointer_cast<NoteTBlock>(Component::parseJson(nullptr, json, nullptr, {}));
    if (!copy || !copy->children || copy->children->empty()) return kit::make<kit::SizedBox>();
    // The view keeps the copy alive while the drag shows it.
    auto first = copy->children->front();
    // Both pointers are captured: a component refers to its parent only weakly, so `first` alone
    // would not keep the temporary note alive.
    kit::WidgetRef content =
        kit::make<kit::Builder>({.builder = [copy, first](kit::BuildContext&) { return first->build(); }});
    return kit::make<kit::Opacity>(
        {.opacity = 0.6,
         .child = kit::make<kit::SizedBox>(
             {.width = width,
              .child = kit::make<kit::IntrinsicHeight>(
                  {.child = kit::make<kit::Material>(
                       {.animationDuration = std::chrono::milliseconds(200), .child = content})})})});
}

namespace {

// Frames nest, so one press can reach several of them. The time stamp is shared by all blocks, and
// the first frame to handle the press wins: if it records at 1,000,000 µs, another frame called at
// 1,000,050 sees a difference of 50 and leaves its block untouched. From 1,200,000 on, a press
// counts again. The interval also swallows a quick second press.
void framePressed(const std::weak_ptr<Component>& weak, const kit::PointerEvent& e) {
    auto c = weak.lock();
    auto* block = c ? asNoteBlock(c.get()) : nullptr;
    if (!block) return;
    const std::int64_t now = base::currentClock().nowUs();
    if (now - NoteFrameStatics::lastPointerDownTime < NoteFrameStatics::kPressIntervalUs) return;
    NoteFrameStatics::lastPointerDownTime = now;
    block->lastPointerDown = e.position;
}

// Acts only for a block that has a recorded press position, so a frame that lost the press to
// another one, and has no position stored, ignores the release.
void frameReleased(const std::weak_ptr<Component>& weak, const kit::PointerEvent& e) {
    auto c = weak.lock();
    auto* block = c ? asNoteBlock(c.get()) : nullptr;
    if (!block || !block->lastPointerDown) return;
    const kit::Offset down = *block->lastPointerDown;
    const kit::Offset up = e.position;
    // Posted so that the release is fully handled first and the focus state read below is settled.
    // The block may disappear in between, hence the weak pointer and the second lock.
    base::currentClock().post([weak, down, up] {
        auto c = weak.lock();
        if (!c) return;
        // A rich-text block is selected when its field holds the focus by now, however far the
        // pointer moved, so selecting text by dragging also selects the block. Without focus
        // nothing happens.
        if (auto* rich = dynamic_cast<RichFieldTBlock*>(c.get())) {
            if (rich->focusNode->hasFocus()) noteBlockSelect(rich);
            return;
        }
        // Other blocks need a tap, measured as the straight distance: a move of (2, 2) is about
        // 2.83 and selects, a move of (3, 1) is about 3.16 and does not.
        if (std::hypot(up.dx - down.dx, up.dy - down.dy) <= NoteFrameStatics::kTapSlop) noteBlockSelect(c.get());
    });
}

// Clears the recorded position, so that a later release is not measured against a press that was
// cancelled.
void frameCancelled(const std::weak_ptr<Component>& weak) {
    auto c = weak.lock();
    if (auto* block = c ? asNoteBlock(c.get()) : nullptr) block->lastPointerDown.reset();
}

// The block's own view, hit over its whole area.
kit::WidgetRef framePressListener(const std::weak_ptr<Component>& weak, kit::WidgetRef content) {
    return kit::make<kit::Listener>({.behavior = kit::HitTestBehavior::opaque,
                                     .onPointerDown = [weak](const kit::PointerEvent& e) { framePressed(weak, e); },
                                     .onPointerUp = [weak](const kit::PointerEvent& e) { frameReleased(weak, e); },
                                     .onPointerCancel = [weak](const kit::PointerEvent&) { frameCancelled(weak); },
                                     .child = std::move(content)});
}

// Connects one frame to the drag state. Accepting the data names this block as the target, each
// move redraws the insertion line, and leaving removes the line and forgets the target. The drop
// itself takes no argument, because noteBlockDrop finds both blocks in NoteDragState.
kit::WidgetRef frameDropTarget(const std::weak_ptr<Component>& weak, const kit::KeyRef& rowKey,
                               kit::WidgetRef content) {
    return kit::make<kit::DragTarget>({.builder = [content](kit::BuildContext&, const std::vector<std::any>&,
                                                            const std::vector<std::any>&) { return content; },
                                       .onWillAccept =
                                           [weak](const std::any& data) {
                                               // Data that is refused must leave dropTarget as it
                                               // is, so the check comes before the assignment.
                                               if (!frameDraggedBlock(data)) return false;
                                               NoteDragState::dropTarget = weak;
                                               return true;
                                           },
                                       .onAccept = [](const std::any&) { noteBlockDrop(); },
                                       .onMove =
                                           [weak, rowKey](const kit::DragTargetDetails& details) {
                                               auto c = weak.lock();
                                               if (!c) return;
                                               kit::RenderBox* box = frameRowBoxOf(rowKey);
                                               if (!box) {
                                                   qInfo().noquote() << u"box 获取为空"_s;
                                                   return;
                                               }
                                               // The offset is global and is converted to the
                                               // coordinates of the keyed row. That row covers the
                                               // block's own line without its sub-blocks, so the
                                               // position is judged against the block alone.
                                               DragTools::showDragInserLine(c.get(), box,
                                                                            box->globalToLocal(details.offset));
                                           },
                                       .onLeave =
                                           [](const std::any&) {
                                               DragTools::removeInserLine();
                                               NoteDragState::dropTarget.reset();
                                           },
                                       .hitTestBehavior = kit::HitTestBehavior::opaque});
}

// The feedback is a builder, so the row's width is read when the preview is built and not when the
// frame is. If the row has no render box then, 300 is used; if the block is gone, an empty box is
// shown.
kit::WidgetRef frameDragHandle(const std::weak_ptr<Component>& weak, const kit::KeyRef& rowKey) {
    kit::WidgetRef feedback = kit::make<kit::Builder>({.builder = [weak, rowKey](kit::BuildContext&) {
        auto c = weak.lock();
        kit::RenderBox* row = frameRowBoxOf(rowKey);
        return c ? noteBlockDragPreview(*c, row ? row->size().width : 300) : kit::make<kit::SizedBox>();
    }});
    return kit::make<kit::Draggable>({.child = frameIconButton(kDragHandleIcon),
                                      .feedback = feedback,
                                      .data = weak,
                                      .dragAnchor = kit::DragAnchor::pointer,
                                      .onDragStarted =
                                          [weak] {
                                              // noteBlockDrop moves this block; the `data` above
                                              // only lets a target decide whether it accepts the
                                              // drag.
                                              NoteDragState::dragBlock = weak;
                                              auto c = weak.lock();
                                              qInfo().noquote() << u"已经进入拖拽,被拖拽的目标:"_s
                                                                << (c ? componentGetShowName(c.get()) : QString());
                                          },
                                      .onDragEnd =
                                          [](const kit::DraggableDetails&) {
                                              // Cleans up however the drag ended. The drop locks
                                              // dragBlock, so it has to be handled before this
                                              // reset.
                                              DragTools::removeInserLine();
                                              DragTools::removeCacel();
                                              NoteDragState::dragBlock.reset();
                                          }});
}

// `expanded` is the state at build time and picks the icon: the down chevron when open, the up
// chevron given a quarter turn when folded. The handler flips the block's current flag instead,
// then updates the block so that noteBlockFrame adds or leaves out the sub-block column.
kit::WidgetRef frameExpandToggle(const std::weak_ptr<Component>& weak, bool expanded) {
    auto chevron = [](char32_t icon) {
        return kit::make<kit::Icon>({.icon = kit::IconData::material(icon), .size = 18});
    };
    return kit::make<kit::SizedBox>(
        {.width = 20,
         .height = 20,
         .child = kit::make<kit::TextButton>(
             {.style =
                  kit::ButtonLook{.elevation = 0, .padding = kit::EdgeInsets::zero(), .minimumSize = kit::Size{20, 20}}
                      .toStyle(),
              .onPressed =
                  [weak] {
                      auto c = weak.lock();
                      auto* block = c ? asNoteBlock(c.get()) : nullptr;
                      if (!block) return;
                      block->isExpand = !block->isExpand;
                      c->update();
                  },
              .child = kit::make<kit::AnimatedCrossFade>(
                  {.firstChild = chevron(kChevronDownIcon),
                   .secondChild = kit::make<kit::RotatedBox>({.quarterTurns = 1, .child = chevron(kChevronUpIcon)}),
                   .crossFadeState = expanded ? kit::CrossFadeState::showFirst : kit::CrossFadeState::showSecond,
                   .duration = std::chrono::milliseconds(200)})})});
}

} // namespace

// The new application is registered before it is returned, so later calls find the same one. Its
// page list is set but empty, which differs from an unset list.
AppT* noteAppNoteEdit() {
    if (!app_note_edit()) {
        auto app = std::make_shared<AppT>();
        app->pageList = ComponentList{};
        setAppNoteEdit(app);
    }
    return app_note_edit();
}

// Unset and empty lists both give the placeholder. Null entries are skipped, so the views can be
// fewer than the children and their indices need not match.
std::vector<kit::WidgetRef> noteChildViews(Component& block, const std::optional<ComponentList>& children) {
    if (!children || children->empty()) return editTipsWidgetList(&block);
    std::vector<kit::WidgetRef> views;
    views.reserve(children->size());
    for (const auto& child : *children)
        if (child) views.push_back(child->builder());
    return views;
}

// A component without an application is ignored, leaving the present selection alone. The
// selection is held weakly and does not keep a component alive. The tree list and the
// configuration are refreshed last, once the new selection is in place.
void noteComponentSelect(Component* component) {
    AppT* app = componentGetApp(component);
    if (!app) return;
    app->selectComponent.clear();
    app->selectComponent.push_back(component->weak_from_this());
    updateTreeList();
    updateConfig();
}

void noteBlockSelect(Component* block) {
    noteComponentSelect(block);
    if (auto* rich = dynamic_cast<RichFieldTBlock*>(block)) {
        std::weak_ptr<Component> weak = rich->weak_from_this();
        // The focus is requested later, after the refresh above has been started, and only if the
        // field has not gained it meanwhile. The block is locked again because it can be removed
        // before the call runs.
        base::currentClock().post([weak] {
            auto c = weak.lock();
            auto* r = dynamic_cast<RichFieldTBlock*>(c.get());
            if (r && !r->focusNode->hasFocus()) r->requestFocus();
        });
        return;
    }
    // Looking up the focus manager needs a mounted context. A block that is not on screen is still
    // selected, but the focus stays where it is.
    if (block->context && block->context->mounted())
        if (kit::FocusManager* focus = kit::FocusManagerScope::maybeOf(*block->context))
            if (kit::FocusNode* primary = focus->primaryFocus()) primary->unfocus();
}

// Builds the frame from the inside out: content, press listener, BlockContainer, then the row and,
// below it, the sub-blocks. `block.rowKey` goes on the row because the drop target and the drag
// preview find its box through that key; moving the key to another widget would change what they
// measure.
kit::WidgetRef noteBlockFrame(NoteBlockBase& block, kit::WidgetRef content) {
    Component& component = block.blockComponent();
    const std::weak_ptr<Component> weak = component.weak_from_this();
    // The note itself is the root of its blocks. It gets no drop target and no leading controls,
    // so nothing can be dropped beside it.
    const bool root = dynamic_cast<NoteTBlock*>(&component) != nullptr;
    kit::WidgetRef inner = kit::make<BlockContainer>({.child = framePressListener(weak, std::move(content))});

    kit::WidgetList row;
    if (root) {
        row.push_back(kit::make<kit::Expanded>({.child = inner}));
    } else {
        // Built hidden: no drag starts from a frame, but frames take blocks dragged onto them.
        row.push_back(kit::make<kit::Visibility>({.visible = false, .child = frameDragHandle(weak, block.rowKey)}));
        row.push_back(kit::make<kit::Visibility>({.visible = false, .child = frameIconButton(kEmptyCheckBoxIcon)}));
        row.push_back(kit::make<kit::Expanded>({.child = frameDropTarget(weak, block.rowKey, inner)}));
    }
    // Added for the root as well, and kept while folded, since it is the way to unfold again.
    if (block.hasOutlineBlock()) row.push_back(frameExpandToggle(weak, block.isExpand));

    kit::WidgetList column{kit::make<kit::Row>(
        {.key = block.rowKey, .crossAxisAlignment = kit::CrossAxisAlignment::center, .children = std::move(row)})};
    // hasOutlineBlock() is tested before outlineBlock is dereferenced. While folded, the
    // sub-blocks are not built at all, as opposed to being built and hidden.
    if (block.isExpand && block.hasOutlineBlock()) {
        kit::WidgetList subBlocks;
        for (const auto& sub : *block.outlineBlock)
            if (sub) subBlocks.push_back(sub->builder());
        column.push_back(kit::make<kit::Container>(
            {.margin = kit::EdgeInsets::only(2),
             .padding = kit::EdgeInsets::only(14),
             .decoration =
                 kit::BoxDecoration{.border = kit::Border{.left = kit::BorderSide{kit::Color(0xFF9E9E9E), 0.5}}},
             .child = kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                              .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                              .children = std::move(subBlocks)})}));
    }
    return kit::make<kit::Container>(
        {.decoration = kit::BoxDecoration{.color = kit::Color(0), .borderRadius = kit::BorderRadius::circular(10)},
         .child = kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                          .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                          .children = std::move(column)})});
}

// Works out the index in the target's parent and hands the move to addComponent. Without a live
// target, a live dragged block, or a parent and parent key of the target, it returns false and
// changes nothing. An unset dropAbove counts as below.
bool noteBlockDrop() {
    auto target = NoteDragState::dropTarget.lock();
    auto dragged = NoteDragState::dragBlock.lock();
    qInfo().noquote() << u"拖拽被接收：目标 "_s << (target ? componentGetShowName(target.get()) : u"null"_s)
                      << u" 上部 "_s << NoteDragState::dropAbove.value_or(false);
    if (!target || !dragged) return false;
    auto oldParent = dragged->parent.lock();
    auto newParent = target->parent.lock();
    if (!newParent || !target->parentKey) return false;
    const int i = getChildIndex(target.get());
    qInfo().noquote() << u"插入索引a "_s << i;
    int n = NoteDragState::dropAbove.value_or(false) ? i : i + 1;
    qInfo().noquote() << u"插入索引b "_s << n;
    // The index was counted while the dragged block was still in the list. With children A, B, C,
    // dropping A below C gives 2 + 1 = 3, which is past A's index 0 and becomes 2, the last place
    // once A has left. Dropping C above A gives 0, which is not past 2 and stays. Dropping a block
    // on itself yields its own index either way.
    if (newParent == oldParent && n > getChildIndex(dragged.get())) n -= 1;
    qInfo().noquote() << u"插入索引c "_s << n;
    // The blocks stay registered with their own application, never with the editor's.
    addComponent(componentGetApp(dragged.get()), newParent.get(), *target->parentKey, dragged, n);
    // The old parent was locked before the move and is null for a block that had none. It needs
    // its own update, as it loses a child when the parents differ.
    if (oldParent) oldParent->update();
    newParent->update();
    return true;
}
