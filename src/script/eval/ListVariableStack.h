#pragma once
// The tree of script variable blocks. A block holds variables and nested blocks in order; a name is found from a
// position outwards, so a nested block sees only what its ancestors held before it. Children keep their parent
// alive (a function keeps the blocks it was created in); a parent refers to its nested blocks without owning
// them, and a nested block leaves its parent's items when it goes. Blocks belong to the thread that runs scripts.
#include "base/LocalShared.h"
#include "base/Value.h"
#include "script/eval/Symbols.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

class ListVariableStack;
using BlockRef = base::LocalShared<ListVariableStack>;

namespace script_eval {
// Each name that any block has ever held as a variable, by its number: a name never held finds no variable
// anywhere, so its read goes to the run-time table without a search. Set only, never cleared; one thread.
inline std::vector<std::uint8_t> tHeldNames;

inline bool everHeld(Symbol symbol) noexcept {
    return symbol < tHeldNames.size() && tHeldNames[symbol];
}

void markHeldFirst(Symbol symbol);

inline void markHeld(Symbol symbol) {
    if (!everHeld(symbol)) [[unlikely]]
        markHeldFirst(symbol);
}
} // namespace script_eval

// One variable, named by its interned number.
struct VariableStack {
    base::Value value;
    script_eval::Symbol symbol = 0;

    QString key() const { return script_eval::nameOf(symbol); }
};

class ListVariableStack : public base::EnableLocalShared<ListVariableStack> {
public:
    // A variable when block is null, else a nested block.
    struct Item {
        VariableStack variable;
        ListVariableStack* block = nullptr;
    };

    ListVariableStack(QString name, bool flag, bool isTopFunction = false, BlockRef parent = nullptr);
    ListVariableStack(const ListVariableStack&) = delete;
    ListVariableStack& operator=(const ListVariableStack&) = delete;
    ~ListVariableStack() override;
    // Blocks come and go with every call: their memory is pooled.
    static void* operator new(std::size_t n);
    static void operator delete(void* p, std::size_t n) noexcept;

    // A top-level block of a script (the flag makes a name visible from any nested block, however late declared).
    static BlockRef makeTop(QString name);

    const QString& name() const noexcept { return name_; }
    bool flag() const noexcept { return flag_; }
    bool isTopFunction() const noexcept { return isTopFunction_; }
    bool ended() const noexcept { return exeEnd_; }
    // Whether its parent's items list it (a block without a parent counts as listed).
    bool listed() const noexcept { return listed_; }
    const BlockRef& parent() const noexcept { return parent_; }
    const std::vector<Item>& items() const noexcept { return items_; }
    std::size_t length() const noexcept { return items_.size(); }
    // What a lookup of the name from here finds first when this block is its parent's last item and holds no
    // variable of the name: the variable `offset` items before it, if it has the name and none between does (a
    // parameter of the call whose body this is). Else null.
    VariableStack* nearVariable(script_eval::Symbol symbol, std::size_t offset) const noexcept {
        if (!parent_ || (mask_ & maskBit(symbol))) return nullptr;
        auto& items = parent_->items_;
        const std::size_t n = items.size();
        if (n <= offset || items[n - 1].block != this) return nullptr;
        Item& found = items[n - 1 - offset];
        if (found.block || found.variable.symbol != symbol) return nullptr;
        for (std::size_t j = n - offset; j + 1 < n; ++j)
            if (!items[j].block && items[j].variable.symbol == symbol) return nullptr;
        return &found.variable;
    }
    // The offset at which nearVariable finds `var` from here, 0 when it does not.
    std::size_t nearOffset(const VariableStack* var) const noexcept {
        if (!parent_ || !var) return 0;
        const auto& items = parent_->items_;
        for (std::size_t offset = 1; offset <= kNearItems && offset < items.size(); ++offset)
            if (&items[items.size() - 1 - offset].variable == var)
                return nearVariable(var->symbol, offset) == var ? offset : 0;
        return 0;
    }

    // Where a variable found from here stands: `hops` blocks up, at `index` of that block's items; false when it
    // stands in none of them.
    bool placeOf(const VariableStack* var, std::uint32_t& hops, std::uint32_t& index) const noexcept;
    // The variable at such a place when a lookup of the name from here would find it there, else null: what a
    // lookup found before, checked without a search while the blocks on the way keep their shape.
    VariableStack* variableAt(script_eval::Symbol symbol, std::uint32_t hops, std::uint32_t index) noexcept;

    BlockRef pushBlock(QString name, bool isTopFunction = false);
    VariableStack* pushVariable(QStringView name, base::Value value);
    VariableStack* pushVariable(script_eval::Symbol symbol, base::Value value);
    // The visible variable of that name, or null. Valid until the tree changes.
    VariableStack* findVariable(QStringView name, const ListVariableStack* from = nullptr);
    VariableStack* findVariable(script_eval::Symbol symbol, const ListVariableStack* from = nullptr);
    // Ends the block; yields the block in which evaluation goes on.
    BlockRef exeEnd();
    // A loop body's block at the end of a pass, when only its runner holds it, it holds variables alone and it is
    // its parent's last item: its variables go, and it stays there empty for the next pass, which a block made anew
    // would find just so. False, changing nothing, when it cannot.
    bool emptyForNextPass();
    // Whether such a block still stands so, empty and its parent's last item, for the next pass to run in.
    bool readyForNextPass() const noexcept;
    void remove(ListVariableStack* child);
    // Drops every item, so that values that hold functions of this tree no longer keep it alive.
    void clear();
    QString toString() const;

private:
    static constexpr std::size_t kNearItems = 4;
    // Listed, as its parent's last item.
    bool lastOfParent() const noexcept;
    // An ending's part: the variables and ended, emptied blocks at the end of the items go, last first. Apart, so
    // that the ending of an empty block, as a call's without a block of its own, stays short.
    [[gnu::noinline]] void popEndedItems();
    static std::uint64_t maskBit(script_eval::Symbol symbol) noexcept { return std::uint64_t(1) << (symbol & 63); }

    QString name_;
    bool flag_;
    bool isTopFunction_;
    bool exeEnd_ = false;
    // Whether the parent's items still list this block: a block ended empty has already left them.
    bool listed_ = true;
    BlockRef parent_;
    std::vector<Item> items_;
    // A bit for each symbol (modulo 64) that a variable of this block may have: lookups skip a block whose mask
    // lacks the name's bit. Cleared when the block empties.
    std::uint64_t mask_ = 0;
};
