#include "script/eval/ListVariableStack.h"

#include "base/TextForm.h"
#include "script/eval/Code.h"
#include "script/eval/Eval.h"

#include <QtCore/QStringList>

void script_eval::markHeldFirst(Symbol symbol) {
    if (symbol >= tHeldNames.size()) tHeldNames.resize(std::size_t(symbol) + 64);
    tHeldNames[symbol] = 1;
}

namespace {
// Item lists of blocks gone, emptied, for the blocks to come: a loop body's block comes anew on every pass.
constexpr std::size_t kSpareLists = 32;
constexpr std::size_t kSpareCapacity = 16;
using ItemList = std::vector<ListVariableStack::Item>;
// Made at first use and never destroyed: blocks can go after the thread's own objects at exit.
thread_local std::vector<ItemList>* tSpareItems = nullptr;

std::vector<ItemList>& spareItems() {
    if (!tSpareItems) tSpareItems = new std::vector<ItemList>();
    return *tSpareItems;
}

// The block that left its parent's items last, as the parent's last item, and the shape before and after: when it
// goes with the shape still the one after, lookups from any block left find what they found before it left.
const ListVariableStack* tLeftBlock = nullptr;
std::uint64_t tLeftBefore = 0;
std::uint64_t tLeftAfter = 0;
// The block that went so last, and its parent: a block made at its address in that parent finds what it found.
const void* tGoneBlock = nullptr;
const void* tGoneParent = nullptr;

// Variables that go: lookups of their names that found them find them no longer.
void variablesGo(const std::vector<ListVariableStack::Item>& items) {
    for (const auto& item : items)
        if (!item.block) script_eval::symbolChanged(item.variable.symbol);
}

// A push that moves the items to a larger list moves every variable among them.
void beforePush(const std::vector<ListVariableStack::Item>& items) {
    if (items.size() == items.capacity()) script_eval::shapeChanged();
}
} // namespace

ListVariableStack::ListVariableStack(QString name, bool flag, bool isTopFunction, BlockRef parent)
    : name_(std::move(name))
    , flag_(flag)
    , isTopFunction_(isTopFunction)
    , parent_(std::move(parent)) {
    ++script_eval::blockEpoch;
    if (this != tGoneBlock || !parent_ || parent_.get() != tGoneParent || flag_) script_eval::shapeChanged();
    tGoneBlock = nullptr;
    if (tSpareItems && !tSpareItems->empty()) {
        items_ = std::move(tSpareItems->back());
        tSpareItems->pop_back();
    }
}

ListVariableStack::~ListVariableStack() {
    ++script_eval::blockEpoch;
    // Left just now and nothing else since: no block left can look up from it or through it any more.
    const bool leftAtOnce = tLeftBlock == this && script_eval::shapeEpoch == tLeftAfter && !listed_;
    if (tLeftBlock == this) tLeftBlock = nullptr;
    if (leftAtOnce) {
        script_eval::shapeAlias = tLeftBefore;
        tGoneBlock = this;
        tGoneParent = parent_.get();
    } else {
        tGoneBlock = nullptr;
    }
    if (parent_ && listed_) parent_->remove(this);
    variablesGo(items_);
    items_.clear();
    if (items_.capacity() && items_.capacity() <= kSpareCapacity && spareItems().size() < kSpareLists)
        spareItems().push_back(std::move(items_));
}

void* ListVariableStack::operator new(std::size_t n) {
    return script_eval::FramePool::allocate(n);
}

void ListVariableStack::operator delete(void* p, std::size_t n) noexcept {
    script_eval::FramePool::release(p, n);
}

BlockRef ListVariableStack::makeTop(QString name) {
    return base::makeLocalShared<ListVariableStack>(std::move(name), true);
}

BlockRef ListVariableStack::pushBlock(QString name, bool isTopFunction) {
    ++script_eval::blockEpoch;
    beforePush(items_);
    BlockRef child(new ListVariableStack(std::move(name), false, isTopFunction, shared_from_this()));
    items_.push_back(Item{{}, child.get()});
    return child;
}

VariableStack* ListVariableStack::pushVariable(QStringView name, base::Value value) {
    return pushVariable(script_eval::internName(name), std::move(value));
}

VariableStack* ListVariableStack::pushVariable(script_eval::Symbol symbol, base::Value value) {
    ++script_eval::blockEpoch;
    beforePush(items_);
    script_eval::symbolChanged(symbol);
    script_eval::markHeld(symbol);
    mask_ |= maskBit(symbol);
    items_.push_back(Item{{std::move(value), symbol}, nullptr});
    return &items_.back().variable;
}

VariableStack* ListVariableStack::findVariable(QStringView name, const ListVariableStack* from) {
    const script_eval::Symbol symbol = script_eval::findName(name);
    return symbol ? findVariable(symbol, from) : nullptr;
}

VariableStack* ListVariableStack::findVariable(script_eval::Symbol symbol, const ListVariableStack* from) {
    const std::uint64_t bit = maskBit(symbol);
    ListVariableStack* block = this;
    while (block) {
        auto& items = block->items_;
        if (block->mask_ & bit) {
            std::ptrdiff_t start = static_cast<std::ptrdiff_t>(items.size()) - 1;
            if (!block->flag_ && from) {
                while (start >= 0 && items[static_cast<std::size_t>(start)].block != from)
                    --start;
            }
            for (std::ptrdiff_t i = start; i >= 0; --i) {
                Item& item = items[static_cast<std::size_t>(i)];
                if (!item.block && item.variable.symbol == symbol) return &item.variable;
            }
        }
        from = block;
        block = block->parent_.get();
    }
    return nullptr;
}

bool ListVariableStack::placeOf(const VariableStack* var, std::uint32_t& hops, std::uint32_t& index) const noexcept {
    hops = 0;
    for (const ListVariableStack* block = this; block; block = block->parent_.get(), ++hops) {
        const auto& items = block->items_;
        for (std::size_t i = items.size(); i-- > 0;)
            if (&items[i].variable == var) {
                index = static_cast<std::uint32_t>(i);
                return !items[i].block;
            }
    }
    return false;
}

VariableStack* ListVariableStack::variableAt(script_eval::Symbol symbol, std::uint32_t hops,
                                             std::uint32_t index) noexcept {
    // The blocks on the way hold no variable of the name, as their masks tell.
    const std::uint64_t bit = maskBit(symbol);
    ListVariableStack* block = this;
    const ListVariableStack* child = nullptr;
    for (std::uint32_t i = 0; i < hops; ++i) {
        if (block->mask_ & bit) return nullptr;
        child = block;
        block = block->parent_.get();
        if (!block) return nullptr;
    }
    auto& items = block->items_;
    std::size_t end = items.size();
    if (index >= end) return nullptr;
    Item& found = items[index];
    if (found.block || found.variable.symbol != symbol) return nullptr;
    // A block that is not top-level shows what it held before the child the lookup came through: here its last.
    if (!block->flag_ && child) {
        if (items[end - 1].block != child) return nullptr;
        --end;
    }
    // Nothing after it of the name, where the lookup would have found that first.
    for (std::size_t i = index + 1; i < end; ++i)
        if (!items[i].block && items[i].variable.symbol == symbol) return nullptr;
    return index < end ? &found.variable : nullptr;
}

BlockRef ListVariableStack::exeEnd() {
    // The caller holds this block; its parent lives through this block's reference.
    ++script_eval::blockEpoch;
    exeEnd_ = true;
    if (!items_.empty()) popEndedItems();
    if (items_.empty()) {
        mask_ = 0;
        if (parent_ && !isTopFunction_) {
            ListVariableStack* parent = parent_.get();
            // A function's outer block left its parent's items at its first call's end: no search for it again.
            if (listed_) {
                const bool last = parent->items_.back().block == this;
                const std::uint64_t before = script_eval::shapeEpoch;
                parent->remove(this);
                // Its last item went, and no other moved: undone for lookups if this goes before anything changes.
                tLeftBlock = last ? this : nullptr;
                tLeftBefore = before;
                tLeftAfter = script_eval::shapeEpoch;
            }
            if (parent->exeEnd_) return parent->exeEnd();
        }
    }
    if (isTopFunction_) {
        exeEnd_ = false;
        return shared_from_this();
    }
    ListVariableStack* block = this;
    while (block->exeEnd_ && block->parent_)
        block = block->parent_.get();
    return block->shared_from_this();
}

void ListVariableStack::popEndedItems() {
    while (!items_.empty()) {
        const Item& last = items_.back();
        if (last.block && !(last.block->items_.empty() && last.block->exeEnd_)) break;
        if (last.block) {
            // An ended block that something still holds: lookups through it no longer find what this one holds.
            last.block->listed_ = false;
            script_eval::shapeChanged();
        } else {
            script_eval::symbolChanged(last.variable.symbol);
        }
        items_.pop_back();
    }
}

bool ListVariableStack::emptyForNextPass() {
    if (localUseCount() != 1 || exeEnd_ || !lastOfParent()) return false;
    for (const Item& item : items_)
        if (item.block) return false;
    ++script_eval::blockEpoch;
    // Last to first, as an ending lets them go.
    while (!items_.empty()) {
        script_eval::symbolChanged(items_.back().variable.symbol);
        items_.pop_back();
    }
    mask_ = 0;
    return true;
}

bool ListVariableStack::readyForNextPass() const noexcept {
    return items_.empty() && !exeEnd_ && lastOfParent();
}

bool ListVariableStack::lastOfParent() const noexcept {
    if (!parent_ || !listed_) return false;
    const auto& siblings = parent_->items_;
    return !siblings.empty() && siblings.back().block == this;
}

void ListVariableStack::remove(ListVariableStack* child) {
    ++script_eval::blockEpoch;
    script_eval::shapeChanged();
    for (auto i = items_.size(); i-- > 0;) {
        if (items_[i].block == child) {
            child->listed_ = false;
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void ListVariableStack::clear() {
    ++script_eval::blockEpoch;
    script_eval::shapeChanged();
    std::vector<BlockRef> nested;
    for (const Item& item : items_)
        if (item.block) nested.push_back(item.block->shared_from_this());
    std::vector<Item> items;
    items.swap(items_);
    mask_ = 0;
    for (const auto& block : nested)
        block->clear();
}

QString ListVariableStack::toString() const {
    QStringList parts;
    for (const Item& item : items_)
        parts << (item.block ? item.block->toString()
                             : item.variable.key() + u':' + base::textForm(item.variable.value));
    return u'[' + name_ + QStringLiteral(":[[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]]]");
}
