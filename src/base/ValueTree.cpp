#include "base/ValueTree.h"

#include <unordered_map>
#include <vector>

namespace base {

namespace {

class TreeCopier {
public:
    explicit TreeCopier(const CopyTreeRules& rules)
        : rules_(rules) {}

    Value copy(const Value& v) {
        Value out = copyOne(v);
        while (!open_.empty()) {
            Frame& f = open_.back();
            if (const List* from = f.from.asList()) {
                if (f.next == from->size()) {
                    close();
                    continue;
                }
                // The frame may move once the item opens a frame of its own.
                const Value& item = (*from)[f.next++];
                List* to = f.to.asList();
                to->append(copyOne(item));
                continue;
            }
            const auto& entries = f.from.asMap()->entries();
            if (f.next == static_cast<std::int64_t>(entries.size())) {
                close();
                continue;
            }
            const Map::Entry& e = entries[static_cast<std::size_t>(f.next++)];
            if (rules_.keepEntry && !rules_.keepEntry(e.value)) continue;
            Map* to = f.to.asMap();
            to->insert(e.key, copyOne(e.value), e.hash);
        }
        return out;
    }

private:
    struct Frame {
        Value from;
        Value to;
        std::int64_t next = 0;
    };

    // A value that holds no other as the rules make it, or the fresh container of a list or map, opened to be filled.
    Value copyOne(const Value& v) {
        if (!v.isList() && !v.isMap()) return rules_.leaf ? rules_.leaf(v) : v;
        const void* payload = v.isList() ? static_cast<const void*>(v.asList()) : v.asMap();
        if (const auto it = copies_.find(payload); it != copies_.end()) return it->second;
        Value to = v.isList() ? Value(makeRef<List>()) : Value(makeRef<Map>());
        if (v.isList()) to.asList()->reserve(v.asList()->size());
        copies_.emplace(payload, to);
        open_.push_back({v, to});
        return to;
    }

    void close() {
        const Value& from = open_.back().from;
        copies_.erase(from.isList() ? static_cast<const void*>(from.asList()) : from.asMap());
        open_.pop_back();
    }

    const CopyTreeRules& rules_;
    std::vector<Frame> open_;
    // The copies of the containers being filled, by the container they copy.
    std::unordered_map<const void*, Value> copies_;
};

} // namespace

Value copyTree(const Value& v, const CopyTreeRules& rules) {
    return TreeCopier(rules).copy(v);
}

} // namespace base
