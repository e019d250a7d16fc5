#pragma once
// The tree of script variable blocks. A block holds variables and nested blocks in order; a name is found from a
// position outwards, so a nested block sees only what its ancestors held before it. Children keep their parent
// alive (a function keeps the blocks it was created in); a parent refers to its nested blocks without owning
// them, and a nested block leaves its parent's items when it goes.
#include "base/Value.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class ListVariableStack;

// One variable.
struct VariableStack {
    QString key;
    base::Value value;
};

class ListVariableStack : public std::enable_shared_from_this<ListVariableStack> {
public:
    // A variable when block is null, else a nested block.
    struct Item {
        VariableStack variable;
        ListVariableStack* block = nullptr;
    };

    ListVariableStack(QString name, bool flag, bool isTopFunction = false,
                      std::shared_ptr<ListVariableStack> parent = nullptr);
    ListVariableStack(const ListVariableStack&) = delete;
    ListVariableStack& operator=(const ListVariableStack&) = delete;
    ~ListVariableStack();

    const QString& name() const noexcept { return name_; }
    bool flag() const noexcept { return flag_; }
    bool isTopFunction() const noexcept { return isTopFunction_; }
    bool ended() const noexcept { return exeEnd_; }
    const std::shared_ptr<ListVariableStack>& parent() const noexcept { return parent_; }
    const std::vector<Item>& items() const noexcept { return items_; }
    std::size_t length() const noexcept { return items_.size(); }

    std::shared_ptr<ListVariableStack> pushBlock(QString name, bool isTopFunction = false);
    VariableStack* pushVariable(QString name, base::Value value);
    // The visible variable of that name, or null. Valid until the tree changes.
    VariableStack* findVariable(QStringView name, const ListVariableStack* from = nullptr);
    // Ends the block; yields the block in which evaluation goes on.
    std::shared_ptr<ListVariableStack> exeEnd();
    void remove(ListVariableStack* child);
    // Drops every item, so that values that hold functions of this tree no longer keep it alive.
    void clear();
    QString toString() const;

private:
    QString name_;
    bool flag_;
    bool isTopFunction_;
    bool exeEnd_ = false;
    // Whether the parent's items still list this block: a block ended empty has already left them.
    bool listed_ = true;
    std::shared_ptr<ListVariableStack> parent_;
    std::vector<Item> items_;
};

using BlockRef = std::shared_ptr<ListVariableStack>;
