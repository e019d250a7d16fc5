#pragma once

#include "kit/painting/Geometry.h"

#include <QtCore/QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kit {

class RenderObject;

// What a widget tells assistive technology about itself.
struct SemanticsProperties {
    std::optional<QString> label{};
    std::optional<QString> value{};
    std::optional<QString> hint{};
    std::optional<bool> button{};
    std::optional<bool> link{};
    std::optional<bool> header{};
    std::optional<bool> image{};
    std::optional<bool> textField{};
    std::optional<bool> checked{};
    std::optional<bool> toggled{};
    std::optional<bool> selected{};
    std::optional<bool> enabled{};
    std::optional<bool> obscured{};
    // Left out of the tree with everything below it.
    std::optional<bool> hidden{};
    std::function<void()> onTap{};
    std::function<void()> onLongPress{};
    std::function<void()> onIncrease{};
    std::function<void()> onDecrease{};
};

// One render object's part in the tree: its properties and how it groups what lies below.
struct SemanticsConfiguration {
    SemanticsProperties properties{};
    // A node of its own even without a label or an action.
    bool container = false;
    // Descendants add their labels and actions to this node instead of making nodes.
    bool mergeDescendants = false;
    // Descendants are left out.
    bool excludeDescendants = false;
};

// Render objects that add to the semantics tree.
class SemanticsAnnotator {
public:
    virtual ~SemanticsAnnotator() = default;
    virtual void describeSemantics(SemanticsConfiguration& config) const = 0;
};

enum class SemanticsRole { none, button, link, header, image, textField, checkBox, toggle, staticText, group };
enum class SemanticsAction { tap, longPress, increase, decrease };

struct SemanticsNode {
    int id = 0;
    Rect rect{}; // in view coordinates
    QString label{};
    QString value{};
    QString hint{};
    SemanticsRole role = SemanticsRole::none;
    std::optional<bool> checked{};
    bool selected = false;
    bool enabled = true;
    bool obscured = false;
    std::vector<SemanticsAction> actions{};
    std::vector<SemanticsNode> children{};
    bool hasAction(SemanticsAction a) const;
};

// The semantics of one render tree, rebuilt on request; a node keeps its id while its render object lives.
class SemanticsTree {
public:
    void rebuild(const RenderObject* root);
    const SemanticsNode& root() const { return root_; }
    const SemanticsNode* find(int id) const;
    // The first node (depth first) whose label is `label`.
    const SemanticsNode* findByLabel(const QString& label) const;
    const SemanticsNode* parentOf(int id) const;
    bool performAction(int id, SemanticsAction action);

private:
    struct Handlers {
        std::function<void()> onTap, onLongPress, onIncrease, onDecrease;
    };
    void walk(const RenderObject* object, SemanticsNode& parent, Handlers* mergeInto);
    int idFor(const RenderObject* object);

    SemanticsNode root_{};
    std::map<int, Handlers> handlers_{};
    std::map<const RenderObject*, int> ids_{};
    std::map<const RenderObject*, int> seen_{};
    int nextId_ = 1;
};

} // namespace kit
