/*
 * Builds and reads the storage behind the tree: a Unit hands out nodes and slot arrays from
 * growing chunks and keeps strings, errors and depth marks beside them. Lookups run the other way,
 * from a role to a child, from a node up to its Unit, and from an offset to a line or a depth mark
 * by binary search. The name tables come from the same lists as the enums, so an enum value is the
 * index into its table.
 */
#include "script/parser/Ast.h"

#include <pthread.h>

#include <algorithm>
#include <array>

namespace dart {

namespace {

template <std::size_t N> QLatin1StringView pick(const std::array<const char*, N>& names, std::size_t i) {
    // A number past the table gives an empty view instead of a read beyond the array.
    return i < N ? QLatin1StringView(names[i]) : QLatin1StringView();
}

constexpr std::array kKindNames = {
#define DART_KIND_NAME(name) #name,
    DART_NODE_KINDS(DART_KIND_NAME)
#undef DART_KIND_NAME
};

constexpr std::array kRoleNames = {
#define DART_ROLE_NAME(name) #name,
    DART_ROLES(DART_ROLE_NAME)
#undef DART_ROLE_NAME
};

constexpr std::array kTokenTexts = {
#define DART_TOK_TEXT(name, text) text,
    DART_TOKENS(DART_TOK_TEXT)
#undef DART_TOK_TEXT
};

// stringValue() returns a reference, so its empty answer needs an object that outlives the call.
const QString kEmpty;
constexpr std::size_t kMaxStoredErrors = 1000;
constexpr std::size_t kChunk = 16 * 1024;
constexpr std::size_t kMaxChunk = 1024 * 1024;

} // namespace

QLatin1StringView kindName(Kind kind) {
    return pick(kKindNames, static_cast<std::size_t>(kind));
}
QLatin1StringView roleName(Role role) {
    return pick(kRoleNames, static_cast<std::size_t>(role));
}
QLatin1StringView tokenText(Tok tok) {
    return pick(kTokenTexts, static_cast<std::size_t>(tok));
}

const Node* Node::child(Role role) const {
    for (std::uint32_t i = 0; i < childCount; ++i)
        if (childSlots[i].role == role) return childSlots[i].node;
    return nullptr;
}

Node::Children Node::children(Role role) const {
    return {childSlots, childSlots + childCount, true, role};
}
Node::Children Node::all() const {
    return {childSlots, childSlots + childCount, false, Role::Name};
}

const QString& Node::stringValue() const {
    if ((kind == Kind::SimpleStringLiteral || kind == Kind::InterpolationString) && value.text) return *value.text;
    return kEmpty;
}

std::size_t Node::Children::size() const {
    std::size_t n = 0;
    for (auto it = begin(); it != end(); ++it)
        ++n;
    return n;
}

const Node* Node::Children::operator[](std::size_t i) const {
    for (auto it = begin(); it != end(); ++it, --i)
        if (i == 0) return *it;
    return nullptr;
}

Unit::Unit(QString source)
    : source_(std::move(source)) {
    lineStarts_.push_back(0);
    for (qsizetype i = 0; i < source_.size(); ++i)
        if (source_[i] == u'\n') lineStarts_.push_back(static_cast<std::uint32_t>(i + 1));
}
Unit::~Unit() = default;

const Unit* Unit::of(const Node* node) {
    while (node && node->parent)
        node = node->parent;
    return node && node->kind == Kind::CompilationUnit ? node->value.unit : nullptr;
}

void* Unit::allocate(std::size_t bytes, std::size_t align) {
    // Rounds up to a multiple of `align`, which must be a power of two: 13 used bytes at alignment
    // 8 give (13 + 7) & ~7 = 16.
    std::size_t at = (chunkUsed_ + align - 1) & ~(align - 1);
    if (chunks_.empty() || at + bytes > chunkSize_) {
        // chunks double up to a limit, so small scripts stay small and large ones allocate rarely
        chunkSize_ = std::max({kChunk, std::min(chunkSize_ * 2, kMaxChunk), bytes + align});
        chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(chunkSize_));
        at = 0;
    }
    chunkUsed_ = at + bytes;
    return chunks_.back().get() + at;
}

Node* Unit::newNode(Kind kind) {
    auto* node = new (allocate(sizeof(Node), alignof(Node))) Node{};
    node->kind = kind;
    node->src = source_.constData();
    return node;
}

Slot* Unit::newSlots(std::size_t count) {
    return static_cast<Slot*>(allocate(sizeof(Slot) * count, alignof(Slot)));
}

const QString* Unit::keepString(QString s) {
    return &strings_.emplace_back(std::move(s));
}

void Unit::addError(std::uint32_t offset, QString message) {
    ++errorCount_;
    if (errors_.size() < kMaxStoredErrors) errors_.push_back({offset, std::move(message)});
}

std::uintptr_t stackFloor() {
    thread_local const std::uintptr_t floor = [] {
        pthread_attr_t attr;
        void* base = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &base, &size);
            pthread_attr_destroy(&attr);
        }
        // The margin above the stack's low end is a quarter of its size, held between 64 KiB and 1
        // MiB: a stack of 8 MiB gives 1 MiB, one of 2 MiB gives 512 KiB.
        return reinterpret_cast<std::uintptr_t>(base) + std::clamp<std::size_t>(size / 4, 64 * 1024, 1024 * 1024);
    }();
    return floor;
}

void Unit::markTooDeep(std::uint32_t offset, int depth) {
    tooDeep_.push_back({offset, depth});
}

std::optional<TooDeep> Unit::tooDeepIn(std::uint32_t begin, std::uint32_t end) const {
    auto it = std::lower_bound(tooDeep_.begin(), tooDeep_.end(), TooDeep{begin, 0});
    // A mark exactly at `end` belongs to what follows the range, so it does not count.
    if (it == tooDeep_.end() || it->offset >= end) return std::nullopt;
    return *it;
}

LineColumn Unit::lineColumn(std::uint32_t offset) const {
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    auto line = static_cast<int>(it - lineStarts_.begin());
    return {line, static_cast<int>(offset - lineStarts_[line - 1]) + 1};
}

} // namespace dart
