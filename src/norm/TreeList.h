#pragma once
// An indented tree of a nested value whose nodes open and close one by one, with connector lines and two scroll
// bars of its own. Subclasses say what a node's children are and how its row looks. Make it with make_shared:
// the views it builds keep it alive.
#include "base/Value.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class ScrollController;
}
class ScrollbarNormState;

// One node: its key (a map key, a list index in decimal, or the root key), its value, the expansion key of its
// parent (empty for the root) and the marks a subclass attaches.
struct TreeData {
    QString key{};
    base::Value value{};
    QString path{};
    std::optional<std::map<QString, bool>> extra{};
};

class TreeList : public std::enable_shared_from_this<TreeList> {
public:
    TreeList(base::Value data, bool expandedByDefault, QString rootKey);
    virtual ~TreeList();
    TreeList(const TreeList&) = delete;
    TreeList& operator=(const TreeList&) = delete;

    static constexpr std::uint32_t kConnectorColor = 0x1F000000;

    // The whole view.
    kit::WidgetRef build();
    // One node's block: its row and, when open, the blocks of its children; it rebuilds alone when toggled.
    kit::WidgetRef buildNode(const TreeData& item, bool first = true, bool last = false);
    // Whether the node (or the node of `completePath`) is open.
    bool isExpansion(const TreeData& item) const;
    bool isExpansion(const QString& completePath) const;
    // Records the node as open or closed and refreshes the scroll bars a little later.
    void expansion(bool open, const TreeData& item);
    kit::WidgetRef expandWidget(bool open) const;

    // The node's expansion key: its path, a dash and its key. Dashes and backslashes inside keys are escaped, so
    // that a key holding a dash never names another node.
    static QString expansionKey(const TreeData& item);

    virtual std::vector<TreeData> children(const TreeData& item) = 0;
    virtual bool hasChildren(const TreeData& item) = 0;
    virtual kit::WidgetRef buildKeyValue(const TreeData& item) = 0;

    const base::Value data;
    const bool expandedByDefault;
    const QString rootKey;
    QHash<QString, bool> expansionMap{};
    const std::shared_ptr<kit::ScrollController> horizontalController;
    const std::shared_ptr<kit::ScrollController> verticalController;
    const std::shared_ptr<const kit::GlobalKey<ScrollbarNormState>> horizontalBarKey;
    const std::shared_ptr<const kit::GlobalKey<ScrollbarNormState>> verticalBarKey;
};
