/*
 * Places a flat list of records as a tree and keeps each node's expansion, selection and check
 * state. Placing matches parent values against ids recursively, gives each node an entry in one
 * shared flag list, and ends by flattening the expanded part into the visible rows. Taps then
 * change flags through the node's index, and expansion flattens the rows again. Results are
 * collected by walking the flag list and reading the ids from the records at the stored positions.
 */
#include "component/middleWidget/TreeViewModel.h"

#include <algorithm>

using base::Value;

namespace tree_view {

namespace {

const base::List* recordsOf(const Value& listData) {
    return listData.asList();
}

Value recordValue(const Value& record, const QString& key) {
    const base::Map* m = record.asMap();
    return m ? m->value(key) : Value();
}

// Anything that is not a list holds nothing, so absent checked ids leave the nodes unchecked.
bool listHolds(const Value& list, const Value& v) {
    if (const base::List* l = list.asList())
        for (std::int64_t i = 0; i < l->size(); ++i)
            if ((*l)[i] == v) return true;
    return false;
}

} // namespace

// Holds three values for keys and root plus two for each record, so two records give seven.
// Checked ids and option bits are left out, so a change in them alone does not place the tree
// again.
std::vector<Value> TreeModel::shapeOf(const TreeSettings& s) {
    std::vector<Value> out{Value(s.idKey), Value(s.parentKey), s.rootValue};
    if (const base::List* list = recordsOf(s.listData))
        for (std::int64_t i = 0; i < list->size(); ++i) {
            out.push_back(recordValue((*list)[i], s.idKey));
            out.push_back(recordValue((*list)[i], s.parentKey));
        }
    return out;
}

void TreeModel::build(const TreeSettings& s, bool initialParentStates) {
    flags_.clear();
    // This destroys the nodes, and `rows_` points at freed memory until the rows are rebuilt at
    // the end.
    top_.clear();
    // A new tree has nothing selected: the position tapped in the old one must not block a tap in it.
    lastTapped_ = -1;
    shape_ = shapeOf(s);
    if (const base::List* list = recordsOf(s.listData)) {
        std::vector<const base::Map*> path;
        place(*list, s, s.rootValue, 0, nullptr, path);
    }
    if (initialParentStates && (s.flags & checkUp))
        for (auto& n : top_)
            initParentStates(*n);
    rebuildRows();
}

// Scans the whole list for each node placed, looking for records whose parent value equals that
// node's id. With root 0, the record with id 1 and parent 0 lands on level 0, and the one with id
// 2 and parent 1 below it on level 1. A record whose parent is never reached gets no node.
void TreeModel::place(const base::List& list, const TreeSettings& s, const Value& parentValue, int level,
                      TreeItemInfo* p, std::vector<const base::Map*>& path) {
    for (std::int64_t i = 0; i < list.size(); ++i) {
        const Value& record = list[i];
        const base::Map* m = record.asMap();
        if (!m || !(m->value(s.parentKey) == parentValue)) continue;
        // A record that is its own ancestor would be placed without end: it stops at its first placing.
        if (std::find(path.begin(), path.end(), m) != path.end()) continue;
        const Value id = m->value(s.idKey);
        // The entry is added before the descent, so flags stand in placement order with a parent
        // ahead of its children.
        flags_.push_back({i, 0, unchecked});
        // An index is kept instead of a reference because the recursion appends to `flags_` and
        // may move its storage.
        const std::size_t k = flags_.size() - 1;
        auto node = std::make_unique<TreeItemInfo>();
        node->level = level;
        node->dataIndex = i;
        node->flagsIndex = k;
        node->parent = p;
        path.push_back(m);
        // The children store the node's address now; it stays valid when the owning pointer is
        // moved into its list below.
        place(list, s, id, level + 1, node.get(), path);
        path.pop_back();
        if (listHolds(s.checkedIds, id)) flags_[k].check = checked;
        // Whether a node has children is known only after the descent, and only such nodes are
        // marked expanded.
        if (!node->children.empty()) {
            flags_[k].state |= hasChildren;
            if (s.flags & startExpanded) flags_[k].state |= expanded;
        }
        if (p)
            p->children.push_back(std::move(node));
        else
            top_.push_back(std::move(node));
    }
}

void TreeModel::rebuildRows() {
    rows_.clear();
    appendRows(top_);
}

void TreeModel::appendRows(const std::vector<std::unique_ptr<TreeItemInfo>>& nodes) {
    for (const auto& n : nodes) {
        rows_.push_back(n.get());
        // Children of a collapsed node are skipped but keep their own bits, so opening it again
        // restores the nested expansion.
        if (flags_[n->flagsIndex].state & expanded) appendRows(n->children);
    }
}

bool TreeModel::select(TreeItemInfo& n, std::int64_t optionBits) {
    if (!(optionBits & multiSelect)) {
        if (static_cast<std::int64_t>(n.flagsIndex) == lastTapped_) return false;
        lastTapped_ = static_cast<std::int64_t>(n.flagsIndex);
        for (auto& f : flags_)
            f.state &= ~selected;
    }
    // In single selection all bits were just cleared, so this sets the node's bit; in multiple
    // selection it switches it on or off.
    flagsOf(n).state ^= selected;
    return true;
}

void TreeModel::toggleExpanded(TreeItemInfo& n) {
    flagsOf(n).state ^= expanded;
    rebuildRows();
}

namespace {
void setSubtree(TreeModel& m, TreeItemInfo& n, int state) {
    for (auto& c : n.children) {
        m.flagsOf(*c).check = state;
        setSubtree(m, *c, state);
    }
}
} // namespace

void TreeModel::recomputeAncestors(TreeItemInfo& n) {
    // Goes upward because each parent reads only its direct children, which must be settled first.
    // With one child checked and one unchecked, `full` and `any` are both 1 of 2 and the parent
    // becomes partial; a partial child counts in `any` alone.
    for (TreeItemInfo* p = n.parent; p; p = p->parent) {
        std::size_t full = 0, any = 0;
        for (const auto& c : p->children) {
            const int st = flagsOf(*c).check;
            if (st == checked) ++full;
            if (st != unchecked) ++any;
        }
        flagsOf(*p).check = full == p->children.size() ? checked : any == 0 ? unchecked : partial;
    }
}

// Starts from the leaves, so a parent's check from the given ids is replaced by what its children
// give. The last leaf below a parent leaves it with the final state.
void TreeModel::initParentStates(TreeItemInfo& n) {
    if (n.children.empty()) {
        recomputeAncestors(n);
        return;
    }
    for (auto& c : n.children)
        initParentStates(*c);
}

void TreeModel::toggleCheck(TreeItemInfo& n, std::int64_t optionBits) {
    TreeItemFlags& f = flagsOf(n);
    // A partial node becomes checked, as an unchecked one does.
    f.check = f.check == checked ? unchecked : checked;
    if (optionBits & checkDown) setSubtree(*this, n, f.check);
    if (optionBits & checkUp) recomputeAncestors(n);
    rebuildRows();
}

Value TreeModel::idsWhere(const Value& listData, const QString& idKey, std::int64_t optionBits,
                          bool (*pick)(const TreeItemFlags&)) const {
    auto out = base::Ref<base::List>(new base::List);
    const base::List* list = recordsOf(listData);
    for (const auto& f : flags_) {
        if (!pick(f)) continue;
        if ((optionBits & leavesOnly) && (f.state & hasChildren)) continue;
        // An index past the current list adds an empty value, so the result still has one entry
        // for each picked node.
        out->append(list && f.dataIndex < list->size() ? recordValue((*list)[f.dataIndex], idKey) : Value());
    }
    return Value(out);
}

Value TreeModel::selectedIds(const Value& listData, const QString& idKey, std::int64_t optionBits) const {
    return idsWhere(listData, idKey, optionBits, [](const TreeItemFlags& f) { return (f.state & selected) != 0; });
}

Value TreeModel::checkedIds(const Value& listData, const QString& idKey, std::int64_t optionBits) const {
    return idsWhere(listData, idKey, optionBits, [](const TreeItemFlags& f) { return f.check != unchecked; });
}

} // namespace tree_view
