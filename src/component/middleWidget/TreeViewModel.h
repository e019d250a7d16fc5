#pragma once
// The state of the tree view without its drawing: nodes placed from a flat list of records, their flags, the
// visible rows, and what taps do to them.
#include "base/Value.h"

#include <memory>
#include <vector>

namespace tree_view {

// Option bits of the tree view.
inline constexpr std::int64_t startExpanded = 0x01;
inline constexpr std::int64_t multiSelect = 0x02;
inline constexpr std::int64_t leavesOnly = 0x04;
inline constexpr std::int64_t boxesRight = 0x08;
inline constexpr std::int64_t withCheckbox = 0x10;
inline constexpr std::int64_t checkDown = 0x20;
inline constexpr std::int64_t checkUp = 0x40;

// State bits of a node.
inline constexpr int expanded = 1;
inline constexpr int selected = 2;
inline constexpr int hasChildren = 4;

enum CheckState { unchecked = 0, checked = 1, partial = 2 };

struct TreeItemFlags {
    std::int64_t dataIndex = 0;
    int state = 0;
    int check = unchecked;
};

struct TreeItemInfo {
    int level = 0;
    std::int64_t dataIndex = 0;
    std::size_t flagsIndex = 0;
    TreeItemInfo* parent = nullptr;
    std::vector<std::unique_ptr<TreeItemInfo>> children;
};

struct TreeSettings {
    base::Value listData{};
    QString idKey = QStringLiteral("id");
    QString parentKey = QStringLiteral("parent_id");
    base::Value rootValue = base::Value(std::int64_t(0));
    base::Value checkedIds{};
    std::int64_t flags = 1;
};

class TreeModel {
public:
    // Places the records; with checkUp, parents then take the state their children give.
    void build(const TreeSettings& s, bool initialParentStates);

    const std::vector<TreeItemFlags>& flags() const { return flags_; }
    const std::vector<TreeItemInfo*>& rows() const { return rows_; }
    const std::vector<std::unique_ptr<TreeItemInfo>>& top() const { return top_; }
    TreeItemFlags& flagsOf(const TreeItemInfo& n) { return flags_[n.flagsIndex]; }
    const TreeItemFlags& flagsOf(const TreeItemInfo& n) const { return flags_[n.flagsIndex]; }

    // A row tap; false when nothing changed (the selected row of single selection).
    bool select(TreeItemInfo& n, std::int64_t optionBits);
    void toggleExpanded(TreeItemInfo& n);
    void toggleCheck(TreeItemInfo& n, std::int64_t optionBits);

    // The ids of the selected (or checked and partially checked) nodes, in placement order.
    base::Value selectedIds(const base::Value& listData, const QString& idKey, std::int64_t optionBits) const;
    base::Value checkedIds(const base::Value& listData, const QString& idKey, std::int64_t optionBits) const;

    // What the tree was placed from: the ids and parent values of the records under the keys and root then.
    // A different shape needs the tree placed again.
    static std::vector<base::Value> shapeOf(const TreeSettings& s);
    const std::vector<base::Value>& shape() const { return shape_; }

private:
    void place(const base::List& list, const TreeSettings& s, const base::Value& parentValue, int level,
               TreeItemInfo* p, std::vector<const base::Map*>& path);
    void rebuildRows();
    void appendRows(const std::vector<std::unique_ptr<TreeItemInfo>>& nodes);
    void recomputeAncestors(TreeItemInfo& n);
    void initParentStates(TreeItemInfo& n);
    base::Value idsWhere(const base::Value& listData, const QString& idKey, std::int64_t optionBits,
                         bool (*pick)(const TreeItemFlags&)) const;

    std::vector<TreeItemFlags> flags_;
    std::vector<std::unique_ptr<TreeItemInfo>> top_;
    std::vector<TreeItemInfo*> rows_;
    std::vector<base::Value> shape_;
    std::int64_t lastTapped_ = -1;
};

} // namespace tree_view
