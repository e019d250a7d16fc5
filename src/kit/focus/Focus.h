#pragma once

#include "kit/foundation/Listenable.h"
#include "kit/rendering/Events.h"

#include <functional>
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

    bool hasPrimaryFocus() const;
    // True when this node or a node inside it has the focus.
    bool hasFocus() const;
    // Takes the focus; a scope passes it on to the node inside it that had it last.
    void requestFocus();
    // Gives the focus up to the enclosing scope, or to no one when there is none.
    void unfocus();
    virtual bool isScope() const { return false; }
    // The nearest scope above this node.
    FocusScopeNode* enclosingScope() const;
    bool isInside(const FocusNode& ancestor) const;
    FocusNode* parent() const { return parent_; }
    FocusManager* manager() const { return manager_; }

private:
    friend class FocusManager;
    FocusManager* manager_ = nullptr;
    FocusNode* parent_ = nullptr;
};

// A group of nodes that Tab and Shift+Tab keep the focus within, such as a dialog's fields; it remembers which of
// them had the focus.
class FocusScopeNode : public FocusNode {
public:
    bool isScope() const override { return true; }
    FocusNode* focusedChild() const { return focusedChild_; }

private:
    friend class FocusManager;
    friend class FocusNode;
    FocusNode* focusedChild_ = nullptr;
};

// The focus of one view: delivers its key events to the focused node and its ancestors, and moves the focus
// with Tab and Shift+Tab in the order the nodes were attached, within the scope that holds the focus.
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
    bool nextFocus() { return moveFocus(1); }
    bool previousFocus() { return moveFocus(-1); }
    bool handleKeyEvent(const KeyEvent& event);

private:
    bool moveFocus(int step);

    ViewBinding& binding_;
    int keyHandler_ = 0;
    std::vector<FocusNode*> nodes_{};
    FocusNode* primary_ = nullptr;
};

} // namespace kit
