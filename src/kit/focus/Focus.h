#pragma once

#include "kit/foundation/Listenable.h"
#include "kit/painting/Geometry.h"
#include "kit/rendering/Events.h"

#include <functional>
#include <optional>
#include <vector>

namespace kit {

class ViewBinding;
class FocusManager;
class FocusScopeNode;

// Something that can hold the keyboard focus; listeners hear when it gains or loses it.
class FocusNode : public ChangeNotifier {
public:
    FocusNode() = default;
    ~FocusNode() override;
    FocusNode(const FocusNode&) = delete;
    FocusNode& operator=(const FocusNode&) = delete;

    // Handles a key event while this node or one inside it has the focus; true when it consumed the event.
    std::function<bool(const KeyEvent&)> onKeyEvent;
    bool canRequestFocus = true;
    bool skipTraversal = false;
    // Where the node lies in view coordinates, or nothing while it is not shown; traversal goes in reading order
    // of these boxes and leaves out nodes without one.
    std::function<std::optional<Rect>()> rectOf{};
    // The scroll views that hold the node, the outermost first. The nodes of a scroll view take the view's place in
    // reading order together, in their own order inside it, so that those laid out ahead of its visible part (above
    // or below it) come neither before what lies above the view nor after what lies below it. A traversal group (the
    // stops of one control) stands in this list as a view that does not scroll: its nodes are gone through together
    // at its place too.
    struct ScrollView {
        const void* id = nullptr;
        Rect rect{};
        // For a lazy view, which builds only the rows near what it shows: jumps to its first part in reading order
        // (its last with `end`); false when it is there already.
        std::function<bool(bool end)> jumpToEdge{};
        // A group whose stops Tab visits as one (a calendar's days): at the one that holds the focus or held it
        // last, else at its first; the arrow keys move among all of them.
        bool oneStop = false;
    };
    std::function<std::vector<ScrollView>()> scrollViewsOf{};
    // Runs when Tab or an arrow key brought the focus here (to reveal the node in its scroll views).
    std::function<void()> onTraversedTo{};
    // Asked at each traversal when set: a node that answers false is no stop for now (a scroll view with nothing
    // to scroll, or with stops of its own inside).
    std::function<bool()> traversable{};
    // Asked at each traversal when set: true while something drawn over the node takes every pointer that would
    // reach it, so that the keyboard does not reach what the mouse cannot.
    std::function<bool()> covered{};

    bool hasPrimaryFocus() const;
    // True when this node or a node inside it has the focus.
    bool hasFocus() const;
    // Takes the focus; a scope passes it on to the node inside it that had it last.
    void requestFocus();
    // Takes the focus when nothing in its scope holds it yet. While the focus is elsewhere (on the page a new route
    // came from) the scope keeps this node as the one its focus goes to.
    void autofocus();
    // Gives the focus up to the enclosing scope, or to no one when there is none.
    void unfocus();
    virtual bool isScope() const { return false; }
    // The nearest scope above this node.
    FocusScopeNode* enclosingScope() const;
    bool isInside(const FocusNode& ancestor) const;
    FocusNode* parent() const { return parent_; }
    FocusManager* manager() const { return manager_; }
    // Rises with each node a view takes in for the first time.
    unsigned long serial() const { return serial_; }

private:
    friend class FocusManager;
    FocusManager* manager_ = nullptr;
    FocusNode* parent_ = nullptr;
    // When the node first came into a view: the newest modal scope is the one on top.
    unsigned long serial_ = 0;
};

// A group of nodes that Tab and Shift+Tab keep the focus within, such as a dialog's fields; it remembers which of
// them had the focus.
class FocusScopeNode : public FocusNode {
public:
    bool isScope() const override { return true; }
    FocusNode* focusedChild() const { return focusedChild_; }
    // A modal scope (a dialog, a sheet, a page over the one below) holds the focus while it is the newest modal
    // scope of its view: nothing outside it takes the focus or a key.
    bool modal() const { return modal_; }
    void setModal(bool modal);
    // When the focus lies inside, gives it back to the node outside that had it last (the scope is closing).
    void returnFocus();

private:
    friend class FocusManager;
    friend class FocusNode;
    FocusNode* focusedChild_ = nullptr;
    bool modal_ = false;
};

// The focus of one view: delivers its key events to the focused node and its ancestors, moves the focus with Tab
// and Shift+Tab in reading order (rows top to bottom, each left to right) and with the arrow keys to the nearest
// node that way, within the scope that holds the focus, and keeps both inside the newest modal scope.
class FocusManager {
public:
    explicit FocusManager(ViewBinding& binding);
    ~FocusManager();
    FocusManager(const FocusManager&) = delete;
    FocusManager& operator=(const FocusManager&) = delete;

    void attach(FocusNode& node, FocusNode* parent = nullptr);
    void detach(FocusNode& node);
    FocusNode* primaryFocus() const { return primary_; }
    void setPrimaryFocus(FocusNode* node);
    // Every node attached to the view, in the order they came.
    const std::vector<FocusNode*>& nodes() const { return nodes_; }
    bool nextFocus() { return moveFocus(1); }
    bool previousFocus() { return moveFocus(-1); }
    // Moves to the nearest traversable node whose box lies that way (dx, dy of -1, 0 or 1).
    bool moveFocusInDirection(int dx, int dy);
    bool handleKeyEvent(const KeyEvent& event);
    // The newest modal scope, or null.
    FocusScopeNode* modalScope() const;

private:
    friend class FocusScopeNode;
    bool moveFocus(int step);
    // The traversable nodes of the focus's scope in reading order.
    std::vector<std::pair<FocusNode*, Rect>> traversalOrder() const;
    // The same with each group that is one stop for Tab standing as its one node.
    std::vector<std::pair<FocusNode*, Rect>> tabOrder() const;
    // Where Tab (or Shift+Tab, `step` -1) lands when `target` enters lazy scroll views: their first (last) stop once
    // they are at their start (end), since the rows built for another part of them need not include it.
    FocusNode* enterLazyViews(FocusNode* target, int step, bool wrapped);
    // Takes the focus into the modal scope when it lies outside.
    void keepInsideModal();
    // Gives the focus to the node that had it most recently outside `leaving` (which is going or closing).
    void restoreFocusOutside(const FocusNode& leaving);

    ViewBinding& binding_;
    int keyHandler_ = 0;
    std::vector<FocusNode*> nodes_{};
    FocusNode* primary_ = nullptr;
    // Nodes that held the focus before, the latest last.
    std::vector<FocusNode*> history_{};
    unsigned long nextSerial_ = 1;
};

} // namespace kit
