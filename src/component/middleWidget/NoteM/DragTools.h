#pragma once
// The drag state of note blocks and the insertion line that shows where a dragged block would land.
#include "engine/KitFwd.h"
#include "kit/painting/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

class Component;
namespace kit {
class RenderBox;
} // namespace kit

// Weak: a note that closes mid-drag leaves nothing dangling.
struct NoteDragState {
    static std::weak_ptr<Component> dragBlock;
    static std::weak_ptr<Component> dropTarget;
    static std::optional<bool> dropAbove;
};

class DragTools {
public:
    // The global position of the line now shown.
    static std::optional<kit::Offset> showOffset;

    // Decides above or below `block` from the pointer's position local to its row `box` and shows the line there;
    // refuses the dragged block, blocks inside it and the space below an expanded block with sub-blocks.
    static void showDragInserLine(Component* block, kit::RenderBox* box, kit::Offset local);
    // Shows the built view with its top-left corner at the window point `at` (where there is room) in the toast
    // layer, under the line's group: clicks pass through it and close it. The result closes it.
    static std::function<void()> showAttachedWidget(std::function<kit::WidgetRef()> builder, kit::Offset at);
    static void removeInserLine();
    static void removeCacel();
};
